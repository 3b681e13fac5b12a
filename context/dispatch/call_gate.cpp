#include "context/dispatch/call_gate.h"

namespace Lyra {

CallGate::Call::Call(CallGate& gate) : gate_(gate) {
    std::lock_guard lock(gate_.mutex_);
    admitted_ = !gate_.closed_;
    if (admitted_) ++gate_.running_;
}

CallGate::Call::~Call() {
    if (!admitted_) return;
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
    for (const Call* call = Call::Innermost(); call != nullptr; call = call->Outer()) {
        if (call->admitted_ && &call->gate_ == this) ++count;
    }
    return count;
}

}  // namespace Lyra
