// Collects what callbacks on library threads hand over, for a test thread
// to wait for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace LyraTest {

template <typename T>
class Recorder {
public:
    void Add(T value) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }

    std::vector<T> Values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }

    // Whether the values satisfied the predicate within the time.
    bool WaitUntil(const std::function<bool(const std::vector<T>&)>& done, uint32_t timeoutMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(values_); });
    }

    bool WaitForCount(size_t count, uint32_t timeoutMs) {
        return WaitUntil([count](const std::vector<T>& values) { return values.size() >= count; }, timeoutMs);
    }

    bool WaitFor(const std::vector<T>& expected, uint32_t timeoutMs) {
        return WaitUntil([&](const std::vector<T>& values) { return values == expected; }, timeoutMs);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

}  // namespace LyraTest
