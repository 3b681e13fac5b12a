// Short, bounded spins where a sleep would cost more than the wait: for a
// worker that has just run out of work, and for a thread that finds a short
// lock held. An item that comes within the worker's spin is taken at once,
// without a sleep on the worker's side and a wake-up on the poster's; in a
// request and its response every hand-off otherwise pays both. Only a worker
// that was busy spins, once per time it runs dry, so a library without
// traffic costs no CPU.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace Lyra {

// Longer than a round trip to the engine on a machine whose cores idle
// (150-300 us, each side waking from a deep idle state): a worker that
// delivered a response is still spinning when the next one, asked for at
// once, arrives. With a spin shorter than that every worker sleeps between
// the two, each hand-off pays a wake-up again, and the round trip stays
// slow.
inline constexpr std::chrono::microseconds LY_WORKER_SPIN{500};

inline void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins while waiting() holds, for at most the worker spin; returns whether
// it stopped holding.
template <typename Waiting>
bool SpinWhile(Waiting waiting) {
    constexpr int kChecksPerClockRead = 64;
    const auto deadline = std::chrono::steady_clock::now() + LY_WORKER_SPIN;
    do {
        for (int check = 0; check < kChecksPerClockRead; ++check) {
            if (!waiting()) return true;
            CpuRelax();
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return !waiting();
}

// Takes a mutex that busy threads hold in turn for a few lines of work, as
// a queue between a poster and its worker. A thread that finds it held
// tries again for a moment before it sleeps: the holder is about to let go,
// and a sleep there costs both sides a trip through the kernel, the sleeper
// tens of microseconds before it runs again.
inline void AcquireBriefly(std::mutex& mutex) {
    constexpr int kTries = 100;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (mutex.try_lock()) return;
        CpuRelax();
    }
    mutex.lock();
}

inline std::unique_lock<std::mutex> LockBriefly(std::mutex& mutex) {
    AcquireBriefly(mutex);
    return {mutex, std::adopt_lock};
}

// A mutex taken as AcquireBriefly takes it.
class BriefMutex {
public:
    void lock() { AcquireBriefly(mutex_); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// A lock for a few lines of work that threads seldom meet in, one in every
// object: taking it is one atomic exchange and letting it go a plain store,
// where a mutex pays an atomic operation and a call for each, and it takes
// a byte instead of forty. A thread that finds it held spins, and after a
// while lets other threads run, so a holder that lost its processor gets it
// back soon.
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

}  // namespace Lyra
