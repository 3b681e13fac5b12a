// Counts the connection notifications that are posted and not yet
// delivered, so that a stop can wait for all of them, and a notification
// that was never accepted cannot leave anyone waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Lyra {

class PendingDeliveries {
public:
    void Add();
    // The notification has been delivered, or never will be.
    void Done();
    // True when none is pending within the time.
    bool WaitUntilNone(uint32_t timeoutMilliseconds);

    // Marks one pending notification done when it goes, however the
    // delivery ends.
    class Delivery {
    public:
        explicit Delivery(PendingDeliveries& deliveries) : deliveries_(deliveries) {}
        ~Delivery() { deliveries_.Done(); }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        PendingDeliveries& deliveries_;
    };

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    int32_t pending_ = 0;
};

}  // namespace Lyra
