/*
 * Sends debug text to an installed tap in place of the system's output, and warnings to a sink,
 * without which they are dropped.
 */
#include <atomic>

#include "platform/os_debug_output.h"
#include "platform/platform.h"

namespace Lyra::Platform {
namespace {
std::atomic<DebugOutputTap> g_tap{nullptr};
std::atomic<WarningSink> g_warningSink{nullptr};
}  // namespace

DebugOutputTap SetDebugOutputTap(DebugOutputTap tap) { return g_tap.exchange(tap); }

WarningSink SetWarningSink(WarningSink sink) { return g_warningSink.exchange(sink); }

void ReportWarning(const char* text) {
    // Loaded once, so the pointer tested is the one called, even if another thread swaps the sink
    // meanwhile.
    if (WarningSink sink = g_warningSink.load()) sink(text);
}

void OutputDebugText(const char* text) {
    if (DebugOutputTap tap = g_tap.load()) {
        tap(text);
        return;
    }
    WriteOsDebugOutput(text);
}

}  // namespace Lyra::Platform
