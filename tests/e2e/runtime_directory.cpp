// The test process and the simulators it starts meet in a runtime directory
// of the process's own, so that test processes run side by side. It is set
// before the first test, ahead of any library thread or simulator.
#include <gtest/gtest.h>

#include "tests/platform/temporary_directory.h"

namespace LyraTest {
namespace {

class PrivateRuntimeDirectory : public ::testing::Environment {
public:
    void SetUp() override { runtime_.emplace(directory_.Path().c_str()); }
    void TearDown() override { runtime_.reset(); }

private:
    TemporaryDirectory directory_;
    std::optional<ScopedRuntimeDirectory> runtime_;
};

[[maybe_unused]] ::testing::Environment* const kRegistered =
    ::testing::AddGlobalTestEnvironment(new PrivateRuntimeDirectory);

}  // namespace
}  // namespace LyraTest
