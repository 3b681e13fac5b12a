// The paths that a context's state-changed handlers watch, by ticket. Two
// handlers on one path share one observer; it goes only with the last of
// them, so removing one never silences the other.
#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace Lyra {

class StateHandlerPaths {
public:
    // Held across a registration or removal together with its observer
    // call, so that a handler being added never loses the observer to one
    // being removed. Recursive: a replaced implementation may nest them.
    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }

    void Add(int ticket, const std::string& path) { paths_[ticket] = path; }

    // Forgets the ticket; true when no other handler watches the path.
    bool Remove(int ticket, const std::string& path) {
        paths_.erase(ticket);
        return std::none_of(paths_.begin(), paths_.end(), [&](const auto& entry) { return entry.second == path; });
    }

private:
    std::recursive_mutex mutex_;
    std::map<int, std::string> paths_;
};

}  // namespace Lyra
