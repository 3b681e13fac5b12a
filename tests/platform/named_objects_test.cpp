// What every backend does with named mutexes: one exists exactly while a
// holder holds it, and the probe itself leaves nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "platform/named_mutex_holder.h"
#include "platform/named_objects.h"
#include "platform/platform.h"

#ifndef _WIN32
#include "tests/platform/temporary_directory.h"
#endif

namespace {

using Lyra::Platform::NamedMutexExists;
using Lyra::Platform::NamedMutexHolder;

class NamedMutexTest : public ::testing::Test {
protected:
    // A name no other test process uses at the same time.
    static std::string Name(const std::string& base) {
        return "Global\\lyra-test-" + base + "-" + std::to_string(Lyra::Platform::CurrentProcessId());
    }

#ifndef _WIN32
    LyraTest::TemporaryDirectory runtime;
    LyraTest::ScopedRuntimeDirectory runtimeVariable{runtime.Path().c_str()};
#endif
};

TEST_F(NamedMutexTest, ExistsWhileHeld) {
    const std::string name = Name("held");
    EXPECT_FALSE(NamedMutexExists(name.c_str()));
    {
        const auto holder = NamedMutexHolder::Hold(name.c_str());
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(NamedMutexExists(name.c_str()));
        // Looking twice changes nothing.
        EXPECT_TRUE(NamedMutexExists(name.c_str()));
        EXPECT_FALSE(NamedMutexExists(Name("other").c_str()));
    }
    EXPECT_FALSE(NamedMutexExists(name.c_str()));
    EXPECT_FALSE(NamedMutexExists(nullptr));
}

}  // namespace
