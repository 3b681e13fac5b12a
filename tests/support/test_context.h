// A small owner for interaction objects in tests: a real property pool, a
// live-object count and set, and factories for CreateObject.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "lyra/client.hpp"
#include "objects/property_bag.h"
#include "objects/property_pool.h"

namespace LyraTest {

// Gives tests a context for interaction objects without a connection: the transport layer,
// interaction layer, connector and scheduler are all null. RegisterObject and UnregisterObject
// maintain a counter and a set of raw pointers, which LiveObjects, Holds and GetTrackedObjects
// read. CreateObject picks a factory by type and passes it this context as a shared_ptr. The
// context must therefore be owned by a shared_ptr, as Make arranges, or shared_from_this throws.
class TestContext : public Lyra::IContext, public std::enable_shared_from_this<TestContext> {
public:
    using Factory = std::function<std::shared_ptr<Lyra::IInteractionObject>(
        const std::shared_ptr<Lyra::IContext>&, const std::shared_ptr<Lyra::IInteractionObject>&)>;

    // Property bags can be created from the start; other types need SetFactory first.
    TestContext() { factories_[LY_INTERACTIONOBJECTTYPE_PROPERTYBAG] = &Lyra::PropertyBag::CreateFrom; }

    static std::shared_ptr<TestContext> Make() { return std::make_shared<TestContext>(); }

    void RegisterObject(Lyra::IInteractionObject* object) override {
        // Counted outside the lock, so another thread may briefly see the count and the set
        // disagree.
        ++liveObjects_;
        std::lock_guard lock(mutex_);
        // Tracking does not keep the object alive. Registering one object twice would give a count
        // of 2 but a single entry here.
        objects_.insert(object);
    }
    void UnregisterObject(Lyra::IInteractionObject* object) override {
        --liveObjects_;
        std::lock_guard lock(mutex_);
        objects_.erase(object);
    }
    std::vector<std::shared_ptr<Lyra::IInteractionObject>> GetTrackedObjects() const override {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Lyra::IInteractionObject>> objects;
        // The lock is held for the whole walk, so an UnregisterObject on another thread cannot
        // erase an entry under the iterator.
        for (auto* object : objects_) objects.push_back(object->GetSharedPtr());
        return objects;
    }
    std::shared_ptr<Lyra::ITransportLayer> GetTransportLayer() const override { return nullptr; }
    std::shared_ptr<Lyra::ITransportLayer> GetTransportLayer() override { return nullptr; }
    std::shared_ptr<Lyra::IInteractionLayer> GetInteractionLayer() const override { return nullptr; }
    std::shared_ptr<Lyra::IInteractionLayer> GetInteractionLayer() override { return nullptr; }
    std::shared_ptr<Lyra::IConnector> GetConnector() override { return nullptr; }
    bool PerformScheduledJobs() override { return false; }
    std::shared_ptr<Lyra::IScheduler> GetScheduler() override { return nullptr; }
    std::shared_ptr<Lyra::PropertyBag> CreatePropertyBag() override {
        return Lyra::PropertyBag::Create(shared_from_this(), LY_PROPERTYBAGTYPE_OBJECT, false);
    }
    Lyra::PropertyPool* GetPropertyPool() override { return &pool_; }
    // A type without a factory fails like calling an empty function.
    std::shared_ptr<Lyra::IInteractionObject> CreateObject(
        LY_INTERACTIONOBJECTTYPE type, const std::shared_ptr<Lyra::IInteractionObject>& source) override {
        const auto found = factories_.find(type);
        if (found == factories_.end()) throw std::bad_function_call();
        return found->second(shared_from_this(), source);
    }

    // Replaces a factory already set for the type. The mutex does not cover this map, so set
    // factories before other threads create objects.
    void SetFactory(LY_INTERACTIONOBJECTTYPE type, Factory factory) { factories_[type] = std::move(factory); }
    int LiveObjects() const { return liveObjects_.load(); }
    bool Holds(const Lyra::IInteractionObject* object) const {
        std::lock_guard lock(mutex_);
        // The cast only matches the set's key type; the lookup compares addresses and does not
        // touch the object.
        return objects_.count(const_cast<Lyra::IInteractionObject*>(object)) > 0;
    }
    Lyra::PropertyPool& Pool() { return pool_; }

private:
    Lyra::PropertyPool pool_;
    std::atomic<int> liveObjects_{0};
    mutable std::mutex mutex_;
    std::set<Lyra::IInteractionObject*> objects_;
    std::map<LY_INTERACTIONOBJECTTYPE, Factory> factories_;
};

}  // namespace LyraTest
