// Admits calls to one callback until it is closed, and lets a remover wait
// for the calls that are still running. Calls may overlap, on several
// threads and nested on one.
#pragma once

#include <condition_variable>
#include <mutex>

#include "environment/thread_innermost.h"

namespace Lyra {

class CallGate {
public:
    // One call through the gate, for as long as it lives; it is admitted
    // only while the gate is open.
    // The calls on a thread enclose each other, so a wait can tell its
    // own thread's calls apart without allocating.
    class Call : public ThreadInnermost<Call> {
    public:
        explicit Call(CallGate& gate);
        ~Call();

        explicit operator bool() const noexcept { return admitted_; }

    private:
        friend class CallGate;

        CallGate& gate_;
        bool admitted_;
    };

    // Admits no new call from now on.
    void Close();

    // Returns once every admitted call has returned, except the calls up
    // the calling thread's own stack, which cannot return first.
    void WaitForCalls();

private:
    int CallsOnThisThread() const;

    mutable std::mutex mutex_;
    std::condition_variable callEnded_;
    bool closed_ = false;
    int running_ = 0;
};

}  // namespace Lyra
