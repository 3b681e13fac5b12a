/*
 * Notes the largest single allocation reported while a piece of code runs. LargestAllocationDuring
 * clears the maximum and switches probing on, OnAllocation raises it by compare and exchange, and
 * probing is switched off even when the code throws.
 */
#include "tests/wire/allocation_probe.h"

#include <atomic>

#include "tests/support/allocation_hook.h"

namespace {

std::atomic<bool> g_probing{false};
std::atomic<size_t> g_largest{0};

}  // namespace

void OnAllocation(size_t size) noexcept {
    if (!g_probing.load(std::memory_order_relaxed)) return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}

namespace LyraTest {

size_t LargestAllocationDuring(const std::function<void()>& code) {
    g_largest = 0;
    g_probing = true;
    try {
        code();
    } catch (...) {
        g_probing = false;
        throw;
    }
    g_probing = false;
    return g_largest.load();
}

}  // namespace LyraTest
