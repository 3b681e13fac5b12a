// A point in monotonic time by which a pipe operation must be done.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace Lyra::Platform {

class Deadline {
public:
    static Deadline Never() { return Deadline(std::nullopt); }
    static Deadline After(uint32_t milliseconds) {
        return Deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
    }

    bool Passed() const { return end_ && std::chrono::steady_clock::now() >= *end_; }

    // The wait that poll() takes: -1 for never, else the milliseconds left,
    // rounded up so a wait does not end just before the deadline.
    int PollTimeout() const {
        if (!end_) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end_ - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

private:
    explicit Deadline(std::optional<std::chrono::steady_clock::time_point> end) : end_(end) {}

    std::optional<std::chrono::steady_clock::time_point> end_;
};

}  // namespace Lyra::Platform
