// Lets objects go on the thread that made them. The heap serves each thread
// from an arena of its own, and a free on another thread takes the maker's
// arena lock, so a maker that allocates while others free what it made
// spends its time waiting for that lock. What is given here waits until the
// maker lets it go between the things it makes; while the maker is away
// (asleep, or gone for good), the giver lets go itself, so nothing waits
// for a maker that is not coming. A queue with a bound holds no more than
// that many: a giver that finds it full lets go itself, so a maker that
// collects only while it makes holds little when it stops. What is let go
// where is said in environment/memory_policy.h.
#pragma once

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>

namespace Lyra {

class ReleaseQueue {
public:
    class Item {
    public:
        virtual ~Item() = default;

    private:
        friend class ReleaseQueue;
        Item* next_ = nullptr;
    };

    static constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

    explicit ReleaseQueue(size_t bound = kUnbounded) noexcept : bound_(bound) {}
    ~ReleaseQueue() { Collect(); }
    ReleaseQueue(const ReleaseQueue&) = delete;
    ReleaseQueue& operator=(const ReleaseQueue&) = delete;

    // From any thread; never throws.
    void Give(std::unique_ptr<Item> item) noexcept;
    // The maker is at work, and collects between the things it makes.
    void Back() noexcept { away_.store(false); }
    // The maker stops for a while, or for good; what waits goes now.
    void Away() noexcept;
    // Lets go, on the calling thread, of everything given so far.
    void Collect() noexcept;

private:
    const size_t bound_;
    std::atomic<Item*> head_{nullptr};
    // What waits, counted only with a bound.
    std::atomic<size_t> held_{0};
    // Raised before the maker's last collection, and read by a giver after
    // its item is in: one of the two always finds the item.
    std::atomic<bool> away_{true};
};

}  // namespace Lyra
