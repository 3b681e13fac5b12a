// How a thread that hands items on waits for its next item (a bounded
// spin where it pays, then a sleep), and the spin lock of the few lines of
// work that threads seldom meet in. Built without the hand-off tuning
// nothing here spins: a wait sleeps at once and a spin lock is a mutex.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "environment/hand_off_tuning.h"

namespace Lyra {

// Longer than a round trip to the engine on a machine whose cores idle
// (150-300 us, each side waking from a deep idle state): a worker that
// delivered a response is still spinning when the next one, asked for at
// once, arrives. With a spin shorter than that every worker sleeps between
// the two, each hand-off pays a wake-up again, and the round trip stays
// slow.
inline constexpr std::chrono::microseconds kWorkerSpin{500};

inline void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How long a thread has lately waited for its next item, and so whether the
// next one is likely to come well within the worker spin. A spin pays where
// items follow each other closely (a burst, or requests asked for one
// after the other's response, each awaited while it travels); at a gaze
// stream's 30 to 1000 items a second it would burn the spin after every
// item for nothing, and there the thread sleeps at once. One long wait
// weighs as at most four spins, so a few close items after a pause are
// enough to spin again, and a few far ones to stop.
class IdleGaps {
public:
    // The thread waited that long for an item; only one thread adds.
    void Add(std::chrono::nanoseconds gap) noexcept {
        const int64_t bounded = std::min<int64_t>(gap.count(), kLongest.count());
        average_.store((average_.load(std::memory_order_relaxed) + bounded) / 2, std::memory_order_relaxed);
    }
    // From any thread.
    // Half the spin: a stream whose items come late and in clumps, as on a
    // machine with more threads ready than processors, still sleeps.
    bool NextLikelyWithinSpin() const noexcept {
        return average_.load(std::memory_order_relaxed) < std::chrono::nanoseconds(kWorkerSpin).count() / 2;
    }

private:
    static constexpr std::chrono::nanoseconds kLongest = 4 * kWorkerSpin;
    // Of the recent waits, the latest weighing half; it starts idle.
    std::atomic<int64_t> average_{kLongest.count()};
};

// Spins while waiting() holds, for at most the worker spin, when the gaps
// say the next item is likely to come meanwhile; returns whether waiting()
// stopped holding. The caller sleeps when it did not.
template <typename Waiting>
bool SpinWhileLikely(const IdleGaps& gaps, Waiting waiting) {
    if (!kTunedWait || !gaps.NextLikelyWithinSpin()) return !waiting();
    constexpr int kChecksPerClockRead = 64;
    const auto deadline = std::chrono::steady_clock::now() + kWorkerSpin;
    do {
        for (int check = 0; check < kChecksPerClockRead; ++check) {
            if (!waiting()) return true;
            CpuRelax();
        }
        // On a machine with more threads ready than processors, the
        // thread the spinner waits for may be one that waits for this
        // processor.
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    return !waiting();
}

// The wait of a thread that ran out of items: a spin where it pays, else
// sleep(), which returns once the thread is woken; either way the time it
// waited goes into its gaps.
template <typename Waiting, typename Sleep>
void WaitForNext(IdleGaps& gaps, Waiting waiting, Sleep sleep) {
    const auto dry = std::chrono::steady_clock::now();
    if (!SpinWhileLikely(gaps, waiting)) sleep();
    gaps.Add(std::chrono::steady_clock::now() - dry);
}

#if LYRA_TUNED_SPIN_LOCKS
// A spin lock, for a few lines of work that threads seldom meet in, one in
// every object: taking it is one atomic exchange and letting it go a plain
// store, where a mutex pays an atomic operation and a call for each, and it
// takes a byte instead of forty. A thread that finds it held spins, and
// after a while lets other threads run, so a holder that lost its
// processor gets it back soon.
class SpinLock {
public:
    void lock() noexcept {
        constexpr int kSpinsBeforeYielding = 100;
        for (int attempt = 0; held_.exchange(true, std::memory_order_acquire);) {
            while (held_.load(std::memory_order_relaxed)) {
                if (++attempt < kSpinsBeforeYielding) {
                    CpuRelax();
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
    bool try_lock() noexcept {
        return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};
#else
using SpinLock = std::mutex;
#endif

}  // namespace Lyra
