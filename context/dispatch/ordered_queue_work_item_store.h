// Hands items out strictly by ascending key: an item waits until the one
// with the expected key has been taken.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "context/dispatch/work_item_store.h"

namespace Lyra {

template <typename K, typename T>
class OrderedQueueWorkItemStoreBase : public WorkItemStoreBase<T> {
protected:
    ~OrderedQueueWorkItemStoreBase() = default;

    virtual K GetExpectedKey() = 0;
    virtual K GetKey(const T& item) = 0;
    virtual void AdvanceExpectedKey() = 0;
    virtual void ResetExpectedKey() = 0;

    // A second item with a waiting key is discarded, yet a duplicate of the
    // expected key still reports true. An item below the expected key is
    // kept but can never be taken; a clear removes it.
    bool AddImpl(const T& item) override {
        const K key = GetKey(item);
        items_.try_emplace(key, item);
        return key == GetExpectedKey();
    }
    bool TryTakeImpl(T& item) override {
        const auto expected = items_.find(GetExpectedKey());
        if (expected == items_.end()) return false;
        item = std::move(expected->second);
        items_.erase(expected);
        AdvanceExpectedKey();
        return true;
    }
    void ClearImpl() override {
        items_.clear();
        ResetExpectedKey();
    }

private:
    std::map<K, T> items_;
};

template <typename K, typename T>
class OrderedQueueWorkItemStore final : public OrderedQueueWorkItemStoreBase<K, T> {
public:
    using KeyFunction = std::function<K(const T&)>;
    using NextKeyFunction = std::function<K(K)>;

    OrderedQueueWorkItemStore(K initialKey, KeyFunction keyFunction, NextKeyFunction nextKeyFunction)
        : initialKey_(initialKey),
          expectedKey_(initialKey),
          keyFunction_(std::move(keyFunction)),
          nextKeyFunction_(std::move(nextKeyFunction)) {}

protected:
    K GetExpectedKey() override { return expectedKey_; }
    K GetKey(const T& item) override { return keyFunction_(item); }
    void AdvanceExpectedKey() override { expectedKey_ = nextKeyFunction_(expectedKey_); }
    void ResetExpectedKey() override { expectedKey_ = initialKey_; }

private:
    const K initialKey_;
    K expectedKey_;
    const KeyFunction keyFunction_;
    const NextKeyFunction nextKeyFunction_;
};

}  // namespace Lyra
