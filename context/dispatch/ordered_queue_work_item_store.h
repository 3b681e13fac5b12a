// Hands items out strictly by ascending key: an item waits until the one
// with the expected key has been taken. Keys must grow from one to the next.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <utility>

#include "context/dispatch/work_item_store.h"

namespace Lyra {

template <typename K, typename T>
class OrderedQueueWorkItemStoreBase : public WorkItemStoreBase<T> {
public:
    // The sender numbers anew from the initial key. What could be taken
    // now still goes out first, in its order; what waits for a key that
    // the old numbering will never bring goes.
    void Restart() {
        std::lock_guard lock(this->StoreMutex());
        T item{};
        while (TakeInKeyOrder(item)) carried_.push_back(std::move(item));
        items_.clear();
        ResetExpectedKey();
    }

protected:
    ~OrderedQueueWorkItemStoreBase() = default;

    virtual K GetExpectedKey() = 0;
    virtual K GetKey(const T& item) = 0;
    virtual K NextKey(K key) = 0;
    virtual void AdvanceExpectedKey() = 0;
    virtual void ResetExpectedKey() = 0;

    // A second item with a waiting key is discarded, yet a duplicate of the
    // expected key still reports true. An item below the expected key is
    // kept but can never be taken; a clear removes it.
    bool AddImpl(const T& item) override {
        const K key = GetKey(item);
        const K expected = GetExpectedKey();
        if (run_.empty() ? key == expected : run_.back().first < key && key == NextKey(run_.back().first)) {
            if (!items_.contains(key)) run_.emplace_back(key, item);
        } else if (run_.empty() || key < run_.front().first || run_.back().first < key) {
            // Between the run's first and last key is either a key of the run
            // or one the expected key steps over, which could never be taken.
            items_.try_emplace(key, item);
        }
        return key == expected;
    }
    bool TryTakeImpl(T& item) override {
        if (!carried_.empty()) {
            item = std::move(carried_.front());
            carried_.pop_front();
            return true;
        }
        return TakeInKeyOrder(item);
    }
    void ClearImpl() override {
        carried_.clear();
        run_.clear();
        items_.clear();
        ResetExpectedKey();
    }

private:
    bool TakeInKeyOrder(T& item) {
        if (!run_.empty()) {
            item = std::move(run_.front().second);
            run_.pop_front();
        } else {
            const auto expected = items_.find(GetExpectedKey());
            if (expected == items_.end()) return false;
            item = std::move(expected->second);
            items_.erase(expected);
        }
        AdvanceExpectedKey();
        return true;
    }

    // What a Restart kept of the numbering before it, handed out first.
    std::deque<T> carried_;
    // The items that follow on from the expected key, one key after the
    // other, as a sender that numbers in order sends them: they wait without
    // a map node each, which the worker would allocate and the taker free.
    // Its first key is the expected one.
    std::deque<std::pair<K, T>> run_;
    // The others.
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
    K NextKey(K key) override { return nextKeyFunction_(key); }
    void AdvanceExpectedKey() override { expectedKey_ = NextKey(expectedKey_); }
    void ResetExpectedKey() override { expectedKey_ = initialKey_; }

private:
    const K initialKey_;
    K expectedKey_;
    const KeyFunction keyFunction_;
    const NextKeyFunction nextKeyFunction_;
};

}  // namespace Lyra
