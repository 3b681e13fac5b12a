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
// - brief mutexes (thread_spin.h:        a plain mutex lock
//   LockBriefly, BriefMutex)
// - spin locks (thread_spin.h: SpinLock) a std::mutex
// - a woken worker's free lock           the wake-up is notified under the
//   (event.h: Event::SetOwned)           event's lock, as Event::Set does
// - kept thread blocks (thread_blocks.h) every block comes from the heap
// - let go on the maker                  what is given is let go at once,
//   (context/dispatch/release_queue.h)   on the giver
#pragma once

#ifndef LYRA_HANDOFF_TUNING
#define LYRA_HANDOFF_TUNING 1
#endif

namespace Lyra {

inline constexpr bool kHandOffTuning = LYRA_HANDOFF_TUNING != 0;

}  // namespace Lyra
