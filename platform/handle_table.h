// Opaque pipe handles for backends: each open object gets a value that is
// never handed out again, and a caller holds the object alive for as long as
// it uses it. So closing a handle while another thread is still blocked on
// it only drops the table's reference; the OS object goes when that call
// returns, and a stale value finds nothing instead of a newer pipe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/platform.h"

namespace Lyra::Platform {

template <typename Object>
class HandleTable {
public:
    PipeHandle Add(std::shared_ptr<Object> object) {
        std::lock_guard lock(mutex_);
        const PipeHandle handle{++lastValue_};
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<Object> Find(PipeHandle handle) const {
        std::lock_guard lock(mutex_);
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : found->second;
    }

    // The removed object, for a last use by the caller; null when unknown.
    std::shared_ptr<Object> Remove(PipeHandle handle) {
        std::lock_guard lock(mutex_);
        const auto found = objects_.find(handle);
        if (found == objects_.end()) return nullptr;
        std::shared_ptr<Object> object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

private:
    mutable std::mutex mutex_;
    uint64_t lastValue_ = 0;
    std::unordered_map<PipeHandle, std::shared_ptr<Object>> objects_;
};

}  // namespace Lyra::Platform
