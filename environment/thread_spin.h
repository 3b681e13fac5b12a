// A short, bounded spin for a worker that has just run out of work. An item
// that comes within it is taken at once, without a sleep on the worker's
// side and a wake-up on the poster's; in a request and its response every
// hand-off otherwise pays both. Only a worker that was busy spins, once per
// time it runs dry, so a library without traffic costs no CPU.
#pragma once

#include <chrono>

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

}  // namespace Lyra
