#pragma once

#include <deque>
#include <utility>

#include "context/dispatch/work_item_store.h"

namespace Lyra {

// First in, first out; every item can be taken. A deque rather than a
// list: a list node is made by the posting thread and freed by the worker,
// for every item.
template <typename T>
class QueueWorkItemStore final : public WorkItemStoreBase<T> {
protected:
    bool AddImpl(const T& item) override {
        items_.push_back(item);
        return true;
    }
    bool TryTakeImpl(T& item) override {
        if (items_.empty()) return false;
        item = std::move(items_.front());
        items_.pop_front();
        return true;
    }
    // The worker takes the whole queue under one lock, instead of one lock
    // per item that the posting threads wait for meanwhile.
    bool TryTakeAllImpl(std::deque<T>& items) override {
        if (items_.empty()) return false;
        items.swap(items_);
        return true;
    }
    void ClearImpl() override { items_.clear(); }

private:
    std::deque<T> items_;
};

}  // namespace Lyra
