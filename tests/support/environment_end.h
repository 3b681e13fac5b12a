// The end of the library's environment, as an application waits for it
// before it frees what its callbacks use: lyUninitializeLyra may return
// while a library thread still finishes its last job and logs, and only a
// destroyed environment (lyIsLyraInitialized reporting 0) calls nothing.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lyra/client.h"

namespace LyraTest {

// Far beyond what the last job of a loaded machine takes; a passing test
// never waits this long.
inline constexpr std::chrono::seconds kEnvironmentEndPatience{20};

// Whether the environment was gone within the patience; a failure of the
// test otherwise, and the caller must then keep its callbacks' state alive.
inline bool WaitForEnvironmentEnd() {
    const auto deadline = std::chrono::steady_clock::now() + kEnvironmentEndPatience;
    for (;;) {
        LY_BOOL initialized = LY_TRUE;
        if (lyIsLyraInitialized(&initialized) == LY_RESULT_OK && initialized == LY_FALSE) return true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the library's environment still exists; its callbacks' state is kept";
    return false;
}

}  // namespace LyraTest
