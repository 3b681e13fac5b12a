// What the application's callbacks saw in the interaction-layer tests: one
// integer property ("Tag", "Result", ...) of each call, in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "lyra/client.hpp"
#include "objects/interaction_object.h"
#include "objects/property.h"

namespace LyraTest {

class Deliveries {
public:
    Lyra::IInteractionLayer::Handler Recorder(const char* property) {
        return [this, property](const lyInteractionObject* handle) {
            Lyra::Property* value = nullptr;
            const bool found = Lyra::ObjectFromHandle(handle)->TryGetProperty(value, property);
            std::lock_guard lock(mutex_);
            values_.push_back(found ? value->GetIntegerValue() : -1);
            changed_.notify_all();
        };
    }
    // Generous for the sanitizer builds on a loaded machine; a passing test
    // never waits this long.
    std::vector<int> WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return values_.size() >= count; });
        return values_;
    }
    std::vector<int> Values() {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> values_;
};

}  // namespace LyraTest
