/*
 * Counts each gate's running calls under its mutex and links the admitted calls of each thread,
 * across all gates, from innermost to outermost. A remover closes the gate first and then waits,
 * so that no new call can raise the count.
 */
#include "context/dispatch/call_gate.h"

namespace Lyra {
namespace {
thread_local const CallGate::Call* innermostCall = nullptr;
}  // namespace

CallGate::Call::Call(CallGate& gate) : gate_(gate), outer_(innermostCall) {
    std::lock_guard lock(gate_.mutex_);
    admitted_ = !gate_.closed_;
    if (!admitted_) return;
    ++gate_.running_;
    innermostCall = this;
}

CallGate::Call::~Call() {
    // A refused call was neither counted nor linked, so there is nothing to undo.
    if (!admitted_) return;
    innermostCall = outer_;
    std::lock_guard lock(gate_.mutex_);
    --gate_.running_;
    gate_.callEnded_.notify_all();
}

void CallGate::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void CallGate::WaitForCalls() {
    const int own = CallsOnThisThread();
    std::unique_lock lock(mutex_);
    // With three calls running, two of them on this thread's stack, own is 2 and the wait ends
    // when running_ drops to 2. Waiting for 0 would never end.
    callEnded_.wait(lock, [this, own] { return running_ == own; });
}

int CallGate::CallsOnThisThread() const {
    int count = 0;
    for (const Call* call = innermostCall; call != nullptr; call = call->outer_) {
        if (&call->gate_ == this) ++count;
    }
    return count;
}

}  // namespace Lyra
