// Keeps only the newest item; one older than the last accepted is refused.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "context/dispatch/work_item_store.h"

namespace Lyra {

template <typename T>
class SingleItemStore : public WorkItemStoreBase<T> {
protected:
    ~SingleItemStore() = default;

    bool TryTakeImpl(T& item) override {
        if (!waiting_) return false;
        item = std::move(*waiting_);
        waiting_.reset();
        return true;
    }

    std::optional<T> waiting_;
};

template <typename K, typename T>
class OrderedSingleItemStoreBase : public SingleItemStore<T> {
protected:
    explicit OrderedSingleItemStoreBase(K initialKey) : initialKey_(initialKey), lastKey_(initialKey) {}
    ~OrderedSingleItemStoreBase() = default;

    virtual K GetKey(const T& item) = 0;

    // An equal key is accepted and replaces the waiting item; taking an
    // item leaves the last key where it was.
    bool AddImpl(const T& item) override {
        const K key = GetKey(item);
        if (key < lastKey_) return false;
        lastKey_ = key;
        this->waiting_ = item;
        return true;
    }
    void ClearImpl() override {
        this->waiting_.reset();
        lastKey_ = initialKey_;
    }

public:
    // The sender numbers anew from the initial key; the waiting item is
    // still the newest and stays until a newer one replaces it.
    void Restart() {
        std::lock_guard lock(this->StoreMutex());
        lastKey_ = initialKey_;
    }

private:
    const K initialKey_;
    K lastKey_;
};

template <typename K, typename T>
class OrderedSingleItemStore final : public OrderedSingleItemStoreBase<K, T> {
public:
    using KeyFunction = std::function<K(const T&)>;

    OrderedSingleItemStore(K initialKey, KeyFunction keyFunction)
        : OrderedSingleItemStoreBase<K, T>(initialKey), keyFunction_(std::move(keyFunction)) {}

protected:
    K GetKey(const T& item) override { return keyFunction_(item); }

private:
    const KeyFunction keyFunction_;
};

}  // namespace Lyra
