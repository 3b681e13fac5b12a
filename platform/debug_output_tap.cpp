#include <atomic>

#include "platform/os_debug_output.h"
#include "platform/platform.h"

namespace Lyra::Platform {
namespace {
std::atomic<DebugOutputTap> g_tap{nullptr};
}

DebugOutputTap SetDebugOutputTap(DebugOutputTap tap) { return g_tap.exchange(tap); }

void OutputDebugText(const char* text) {
    if (DebugOutputTap tap = g_tap.load()) {
        tap(text);
        return;
    }
    WriteOsDebugOutput(text);
}

}  // namespace Lyra::Platform
