// The availability probe through its entry point: it needs no environment,
// and reads the engine's mutex before its installation key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "api/availability.h"
#include "lyra/client.h"
#include "platform/named_mutex_holder.h"
#include "tests/support/log_capture.h"

#ifndef _WIN32
#include "platform/posix/machine_registry.h"
#include "tests/platform/temporary_directory.h"
#endif

using namespace LyraTest;
using ::testing::HasSubstr;

namespace {

LY_LYRAAVAILABILITY Probe() {
    LY_LYRAAVAILABILITY availability{};
    EXPECT_EQ(lyGetLyraAvailability(&availability), LY_RESULT_OK);
    return availability;
}

constexpr const char* kNullMessage =
    "An invalid argument was passed as parameter: \"pLyraAvailability\" when calling function: "
    "\"lyGetLyraAvailability\". The argument was NULL.";

}  // namespace

TEST(Availability, NullIsReportedWithOrWithoutAnEnvironment) {
    {
        DebugOutputCapture debug;
        EXPECT_EQ(lyGetLyraAvailability(nullptr), LY_RESULT_INVALIDARGUMENT);
        EXPECT_THAT(debug.Text(), HasSubstr(kNullMessage));
    }
    ScopedEnvironment environment;
    EXPECT_EQ(lyGetLyraAvailability(nullptr), LY_RESULT_INVALIDARGUMENT);
    ASSERT_EQ(environment.log.Lines().size(), 1u);
    EXPECT_EQ(environment.log.Lines()[0].message, std::string(kNullMessage) + " @ lyGetLyraAvailability");
}

#ifdef _WIN32
// No test here holds the engine's real mutex or makes its key, so that test
// processes running side by side under one Windows never see each other.
TEST(Availability, NeitherTraceIsNotAvailable) { EXPECT_EQ(Probe(), LY_LYRAAVAILABILITY_NOTAVAILABLE); }
#else
// POSIX keeps both traces where a test can make them: the mutex in the
// runtime directory and the key below a registry root of the test's own.
class AvailabilityTraces : public ::testing::Test {
protected:
    AvailabilityTraces() : previousRoot_(Lyra::Platform::SetMachineRegistryRoot(registry_.Path())) {}
    ~AvailabilityTraces() override { Lyra::Platform::SetMachineRegistryRoot(previousRoot_); }

    void Install() { std::filesystem::create_directories(registry_.Path() + "/SOFTWARE/Varno/VarnoUpdater/QDR"); }

    TemporaryDirectory runtime_;
    ScopedRuntimeDirectory runtimeVariable_{runtime_.Path().c_str()};
    TemporaryDirectory registry_;
    const std::string previousRoot_;
};

TEST_F(AvailabilityTraces, TheMutexCountsBeforeTheKey) {
    EXPECT_EQ(Probe(), LY_LYRAAVAILABILITY_NOTAVAILABLE);
    {
        const auto running = Lyra::Platform::NamedMutexHolder::Hold(Lyra::kEngineRunningMutexName);
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(Probe(), LY_LYRAAVAILABILITY_RUNNING);
        Install();
        EXPECT_EQ(Probe(), LY_LYRAAVAILABILITY_RUNNING);
    }
    EXPECT_EQ(Probe(), LY_LYRAAVAILABILITY_NOTRUNNING);
    // A key one level short is no installation.
    std::filesystem::remove(registry_.Path() + "/SOFTWARE/Varno/VarnoUpdater/QDR");
    EXPECT_EQ(Probe(), LY_LYRAAVAILABILITY_NOTAVAILABLE);
}
#endif
