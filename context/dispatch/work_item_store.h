// Where a dispatcher's waiting items sit, and the rule that decides which
// of them its worker may take next.
#pragma once

#include <mutex>

namespace Lyra {

template <typename T>
class IDispatcherWorkItemStore {
public:
    // True when the store can hand out something new because of this item,
    // so the worker must be woken.
    virtual bool Add(const T& item) = 0;
    virtual bool TryTake(T& item) = 0;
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
    void Clear() final {
        std::lock_guard lock(mutex_);
        ClearImpl();
    }

protected:
    ~WorkItemStoreBase() = default;

    virtual bool AddImpl(const T& item) = 0;
    virtual bool TryTakeImpl(T& item) = 0;
    virtual void ClearImpl() = 0;

private:
    std::mutex mutex_;
};

}  // namespace Lyra
