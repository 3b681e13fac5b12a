// Where a dispatcher's waiting items sit, and the rule that decides which
// of them its worker may take next.
#pragma once

#include <deque>
#include <mutex>
#include <utility>

namespace Lyra {

template <typename T>
class IDispatcherWorkItemStore {
public:
    // True when the store can hand out something new because of this item,
    // so the worker must be woken.
    virtual bool Add(const T& item) = 0;
    virtual bool TryTake(T& item) = 0;
    // Moves what the store hands out now onto the empty deque, in the order
    // single takes would; false when that is nothing.
    virtual bool TryTakeAll(std::deque<T>& items) = 0;
    virtual void Clear() = 0;

protected:
    ~IDispatcherWorkItemStore() = default;  // owned through shared_ptr to the concrete class
};

// Serialises every store operation under one mutex; the rules live in the
// Impl operations, which run with it held.
template <typename T>
class WorkItemStoreBase : public IDispatcherWorkItemStore<T> {
public:
    bool Add(const T& item) final {
        std::lock_guard lock(mutex_);
        return AddImpl(item);
    }
    bool TryTake(T& item) final {
        std::lock_guard lock(mutex_);
        return TryTakeImpl(item);
    }
    bool TryTakeAll(std::deque<T>& items) final {
        std::lock_guard lock(mutex_);
        return TryTakeAllImpl(items);
    }
    void Clear() final {
        std::lock_guard lock(mutex_);
        ClearImpl();
    }

protected:
    ~WorkItemStoreBase() = default;

    virtual bool AddImpl(const T& item) = 0;
    virtual bool TryTakeImpl(T& item) = 0;
    // A store with rules hands out one item at a time, so that a Clear
    // still reaches every item the worker has not begun.
    virtual bool TryTakeAllImpl(std::deque<T>& items) {
        T item{};
        if (!TryTakeImpl(item)) return false;
        items.push_back(std::move(item));
        return true;
    }
    virtual void ClearImpl() = 0;

    // For an operation of a derived store that holds it as the ones above do.
    std::mutex& StoreMutex() noexcept { return mutex_; }

private:
    std::mutex mutex_;
};

}  // namespace Lyra
