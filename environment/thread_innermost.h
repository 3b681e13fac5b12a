// The innermost of the scopes of one kind alive on the calling thread. A
// scope of the kind stands in for the one it encloses while it lives and
// hands the thread back to it as it ends; it lives on its thread's stack, so
// the thread has nothing to tidy when it ends.
#pragma once

namespace Lyra {

template <class Scope>
class ThreadInnermost {
public:
    ThreadInnermost(const ThreadInnermost&) = delete;
    ThreadInnermost& operator=(const ThreadInnermost&) = delete;

    // NULL when no scope of the kind is alive on the thread.
    static Scope* Innermost() noexcept { return innermost_; }

protected:
    ThreadInnermost() noexcept : outer_(innermost_) { innermost_ = static_cast<Scope*>(this); }
    ~ThreadInnermost() { innermost_ = outer_; }

private:
    Scope* const outer_;
    static inline thread_local Scope* innermost_ = nullptr;
};

}  // namespace Lyra
