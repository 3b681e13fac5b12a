// Whether the library is built with its hand-off tuning: the pieces that
// make a received frame's hand-offs from thread to thread, and the memory
// they move, cheaper than the plain form the design needs. Each piece
// serves a figure of the benchmarks (scripts/bench) and stays only while it
// improves that figure, measured with the tuning on against off
// (docs/design.md holds the table). Configured with -DLYRA_HANDOFF_TUNING=OFF
// the library is built without any of them, so that a regression can be
// bisected by a rebuild; the suite passes either way.
//
// Piece (where)                          with the tuning off
// - the wait for the next item           a worker or publisher that runs dry
//   (thread_spin.h: WaitForNext)         sleeps at once
// - spin locks (thread_spin.h: SpinLock) a std::mutex
// - a woken worker's free lock           the wake-up is notified under the
//   (event.h: Event::SetOwned)           event's lock, as Event::Set does
// - let go on the maker                  what is given is let go at once,
//   (release_queue.h)                    on the giver
// - the warm publisher (transport/       the reader wakes the publisher that
//   named_pipe.cpp: the idle stack)      has slept longest
#pragma once

#ifndef LYRA_HANDOFF_TUNING
#define LYRA_HANDOFF_TUNING 1
#endif

// Each piece follows the option; a measuring build may turn one off alone
// (-DLYRA_TUNED_WAIT=0 and so on) to see what it earns.
#ifndef LYRA_TUNED_WAIT
#define LYRA_TUNED_WAIT LYRA_HANDOFF_TUNING
#endif
#ifndef LYRA_TUNED_SPIN_LOCKS
#define LYRA_TUNED_SPIN_LOCKS LYRA_HANDOFF_TUNING
#endif
#ifndef LYRA_TUNED_WAKE
#define LYRA_TUNED_WAKE LYRA_HANDOFF_TUNING
#endif
#ifndef LYRA_TUNED_RELEASE_QUEUE
#define LYRA_TUNED_RELEASE_QUEUE LYRA_HANDOFF_TUNING
#endif
#ifndef LYRA_TUNED_WARM_PUBLISHER
#define LYRA_TUNED_WARM_PUBLISHER LYRA_HANDOFF_TUNING
#endif

namespace Lyra {

inline constexpr bool kHandOffTuning = LYRA_HANDOFF_TUNING != 0;
inline constexpr bool kTunedWait = LYRA_TUNED_WAIT != 0;
inline constexpr bool kTunedWake = LYRA_TUNED_WAKE != 0;
inline constexpr bool kTunedReleaseQueue = LYRA_TUNED_RELEASE_QUEUE != 0;
inline constexpr bool kTunedWarmPublisher = LYRA_TUNED_WARM_PUBLISHER != 0;

}  // namespace Lyra
