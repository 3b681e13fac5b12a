// The body every interaction-object class T shares: its header, its owner,
// the handle count that keeps it alive for the application, and its
// properties. Every T is made through Create or CreateFrom. The header is
// known to the registry from the first handle handed out until the object
// ends: the application can hold no other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "environment/slab_blocks.h"
#include "environment/thread_spin.h"
#include "lyra/client.hpp"
#include "objects/interaction_object.h"
#include "objects/object_header.h"
#include "objects/object_nesting.h"
#include "objects/object_writer.h"
#include "objects/property.h"
#include "objects/property_table.h"

namespace Lyra {

// How many built-in properties a class keeps as members of its objects
// (InObjectProperty), where they take no pooled record and no name of their
// own. Set for the classes an application holds by the thousand; the
// others take pooled records.
template <class T>
inline constexpr size_t kBuiltInsInObject = 0;

// How many listed properties an object keeps room for inside itself: four,
// which most bags and messages hold, for a class that keeps no built-in
// property inside; none for the others, whose objects rarely hold more.
template <class T>
inline constexpr size_t kListSlots = (kBuiltInsInObject<T> > 0) ? 0 : 4;
// A list that needs a name index has left its slots for the heap.
template <class T>
inline constexpr bool kListSlotsFit = (kListSlots<T> < PropertyTable::kIndexedFrom) &&
                                      (kBuiltInsInObject<T> < PropertyTable::kIndexedFrom) &&
                                      (kListSlots<T> <= InlinePropertyList::kLargestSlotCount);

// The slots themselves, none at all for a class that keeps none.
template <size_t N>
struct ListSlots {
    Property** data() noexcept { return slots; }
    Property* slots[N];
};
template <>
struct ListSlots<0> {
    Property** data() noexcept { return nullptr; }
};

// A built-in property kept as a member of its object. It reads as the
// pointer to a pooled record that a class keeps otherwise, so that the
// class's users need not know which it is. A class that keeps them declares
// them first, one after the other in the order it makes them, and ends its
// properties in its own destructor, while they are still there.
struct InObjectProperty : Property {
    Property* operator->() const noexcept { return Self(); }
    Property& operator*() const noexcept { return *Self(); }
    operator Property*() const noexcept { return Self(); }  // NOLINT: stands for the pointer

private:
    // As through a pointer member, a const object's property may change.
    Property* Self() const noexcept { return const_cast<InObjectProperty*>(this); }
};

static_assert(sizeof(InObjectProperty) == sizeof(Property), "built-in properties inside an object lie as an array");

// T provides kObjectType (LY_INTERACTIONOBJECTTYPE) and kTypeName.
template <class T>
class InteractionObjectBase : public UnlistedObjectHeader<T>, public IInteractionObject {
public:
    static constexpr uint32_t ObjectTag() noexcept {
        return LY_OBJECT_TAG_BASE | static_cast<uint32_t>(T::kObjectType);
    }

    // By value, so that a caller's temporary becomes the owner without a
    // copy of its count.
    static std::shared_ptr<T> Create(std::shared_ptr<IContext> context);
    static std::shared_ptr<T> CreateFrom(const std::shared_ptr<IContext>& context,
                                         const std::shared_ptr<IInteractionObject>& source);

    // The handle must belong to a T. Safe while another thread gives back
    // the object's last handle: the object is then either kept or refused.
    static std::shared_ptr<const T> Get(LY_CONSTHANDLE handle);
    static std::shared_ptr<T> Get(LY_HANDLE handle);

    ~InteractionObjectBase() override;

    LY_HANDLE GetHandle() const override;
    std::shared_ptr<IContext> GetContext() const override { return owner_; }
    // Without a copy of the reference: for a caller that holds the object.
    IContext* Owner() const noexcept { return owner_.get(); }
    void ReleaseHandle() const override;
    LY_INTERACTIONOBJECTTYPE GetType() const override { return T::kObjectType; }
    std::string GetTypeName() const override { return T::kTypeName; }
    int32_t GetHandleCount() const override { return handleCount_.load(); }
    std::shared_ptr<const IInteractionObject> GetSharedPtr() const override { return InternalGetSharedPtr(); }
    std::shared_ptr<IInteractionObject> GetSharedPtr() override { return InternalGetSharedPtr(); }
    Property* CreateProperty(const std::string& name, LY_PROPERTYFLAGS flags) override {
        return properties_.Create(owner_.get(), name, flags);
    }
    void CreateProperties(std::span<const char* const> names, LY_PROPERTYFLAGS flags, Property** made) override {
        properties_.CreateEach(owner_.get(), names, flags, made);
    }
    void RemoveProperty(const std::string& name) override { properties_.Remove(owner_.get(), name); }
    int GetPropertyCount() const override { return properties_.Count(); }
    std::vector<Property*> GetProperties() const override { return properties_.List(); }
    const PropertyTable& Properties() const noexcept override { return properties_; }
    bool TryGetProperty(Property*& property, const std::string& name) const override;
    void Serialize(BinaryStream& stream) const override { SerializeProperties(properties_.View(), stream); }
    size_t SerializedSizeHint() const override { return 0; }
    void CompleteCopyFrom(const std::shared_ptr<IInteractionObject>&) override {}
    LY_HANDLE InternalGetHandle() const override;

    std::shared_ptr<const T> InternalGetSharedPtr() const;
    std::shared_ptr<T> InternalGetSharedPtr();

    // Unchecked additions for the object's own builders.
    Property* AddLiteralProperty(int32_t literalIndex, LY_PROPERTYFLAGS flags) {
        return properties_.AddLiteral(owner_.get(), literalIndex, flags);
    }
    void AddInObjectProperty(InObjectProperty& property, int32_t literalIndex, LY_PROPERTYFLAGS flags) {
        properties_.AddInObject(property, literalIndex, flags);
    }
    Property* AddNamedProperty(const std::string& name, LY_PROPERTYFLAGS flags) {
        return properties_.AddNamed(owner_.get(), name, flags);
    }
    // The record must be prepared for the object's context.
    Property* AddNamedProperty(Property* record, const std::string& name) {
        return properties_.AddNamed(owner_.get(), record, name);
    }
    void ReserveProperties(size_t more) { properties_.Reserve(more); }

protected:
    InteractionObjectBase() noexcept { new (&weakSelf_) std::weak_ptr<const T>(); }

    // Makes the class's built-in properties.
    virtual void InitializeProperties() {}

    // Refuses the object's handles from here on and gives its properties
    // back; a class that keeps properties as members calls it in its own
    // destructor, the base's destructor for every other.
    void EndProperties() noexcept {
        this->alive.store(0, std::memory_order_release);
        if (registered_) UnregisterHeader(InternalGetHandle());
        registered_ = false;
        const std::span<Property> inside = properties_.View().Inside();
        UnregisterHeaders(inside.data(), inside.size(), sizeof(Property));
        properties_.ReleaseAll(owner_.get());
    }

private:
    static const T* FromHandle(LY_CONSTHANDLE handle) noexcept {
        return static_cast<const T*>(reinterpret_cast<const UnlistedObjectHeader<T>*>(handle));
    }
    static std::string ExpiredText(const std::exception& caught, const char* operation) {
        return std::string(caught.what()) + operation;
    }
    static std::string ExpiredText(const char* operation) { return ExpiredText(std::bad_weak_ptr(), operation); }

    // The object itself, or an empty pointer once it is ending; under the
    // pin's lock.
    std::shared_ptr<const T> LockedSelf() const noexcept { return pinned_ ? pin_ : weakSelf_.lock(); }
    std::shared_ptr<const T> Self() const noexcept {
        std::lock_guard lock(pinSpinLock_);
        return LockedSelf();
    }

    std::shared_ptr<IContext> owner_;
    // The four small fields share a word.
    mutable std::atomic<int32_t> handleCount_{0};
    // Makes the pin follow the count's 0 <-> 1 transitions, guards the
    // reference to itself, and the header's registration with the first
    // handle.
    mutable SpinLock pinSpinLock_;
    mutable bool registered_ = false;
    // Which of the two references to itself the object holds.
    mutable bool pinned_ = false;
    // One slot for the object's reference to itself: weak while the
    // application holds no handle of it, strong (the pin) while it holds one,
    // so that a handle always finds its object without a weak reference
    // beside the pin.
    union {
        mutable std::weak_ptr<const T> weakSelf_;
        mutable std::shared_ptr<const T> pin_;
    };
    // Written as properties are listed.
    [[no_unique_address]] ListSlots<kListSlots<T>> listSlots_;
    // A class's own small fields lie in the rest of the table's last word;
    // the built-in properties it keeps inside come right after the table.
    [[no_unique_address]] PropertyTable properties_{listSlots_.data(), kListSlots<T>};
};

template <class T>
std::shared_ptr<T> InteractionObjectBase<T>::Create(std::shared_ptr<IContext> context) {
    static_assert(std::is_base_of_v<InteractionObjectBase<T>, T>);
    static_assert(kListSlotsFit<T>, "an object keeps fewer list slots than an indexed list holds");
    // Every member has its initialiser, so the object needs no zeroing first.
    std::shared_ptr<T> object = std::allocate_shared_for_overwrite<T>(SlabAllocator<T>());
    if (ObjectFromHandle(object->InternalGetHandle()) != static_cast<IInteractionObject*>(object.get())) {
        throw std::logic_error("The object header of " + std::string(T::kTypeName) + " is not at the handle offset");
    }
    object->weakSelf_ = object;
    object->owner_ = std::move(context);
    object->owner_->RegisterObject(object.get());
    static_cast<InteractionObjectBase&>(*object).InitializeProperties();
    // Together, where each would have taken an atomic step on the one or
    // two words of marks they share.
    const std::span<Property> inside = object->properties_.View().Inside();
    RegisterHeaders(inside.data(), inside.size(), sizeof(Property));
    return object;
}

template <class T>
std::shared_ptr<T> InteractionObjectBase<T>::CreateFrom(const std::shared_ptr<IContext>& context,
                                                        const std::shared_ptr<IInteractionObject>& source) {
    // Copies of nested objects come back here, also through CompleteCopyFrom.
    const CopyNestingScope scope;
    // Create has already made the built-in properties, so they exist before the copy starts. The
    // class's own step comes last because it may rely on the copied properties. An exception in
    // either step discards the target.
    std::shared_ptr<T> target = Create(context);
    target->properties_.CopyFrom(context, *source);
    target->CompleteCopyFrom(source);
    return target;
}

template <class T>
std::shared_ptr<const T> InteractionObjectBase<T>::Get(LY_CONSTHANDLE handle) {
    if (handle == nullptr) return nullptr;
    std::shared_ptr<const T> object = FromHandle(handle)->Self();
    if (!object)
        throw std::runtime_error(ExpiredText(" InteractionObjectBase<TDerived>::Get(LY_CONSTHANDLE hObject) "));
    return object;
}

template <class T>
std::shared_ptr<T> InteractionObjectBase<T>::Get(LY_HANDLE handle) {
    if (handle == nullptr) return nullptr;
    const T* object = FromHandle(handle);
    std::shared_ptr<const T> self = object->Self();
    if (!self) {
        throw std::runtime_error(ExpiredText(" InteractionObjectBase<TDerived>::Get(LY_HANDLE hObject); isAlive: ") +
                                 std::to_string(object->alive.load()) + " ; hObject: " +
                                 std::to_string(static_cast<int64_t>(reinterpret_cast<intptr_t>(handle))));
    }
    return std::const_pointer_cast<T>(std::move(self));
}

template <class T>
InteractionObjectBase<T>::~InteractionObjectBase() {
    // The properties go back to the pool before the context hears of the end.
    EndProperties();
    if (owner_) owner_->UnregisterObject(this);
    DropContextReference(owner_);
    // An object ends unpinned: the pin would have kept it. A handle resolved
    // meanwhile finds the reference empty.
    std::lock_guard lock(pinSpinLock_);
    weakSelf_.~weak_ptr();
    new (&weakSelf_) std::weak_ptr<const T>();
}

template <class T>
LY_HANDLE InteractionObjectBase<T>::GetHandle() const {
    {
        std::lock_guard lock(pinSpinLock_);
        if (!registered_) {
            RegisterHeader(static_cast<const ObjectHeaderBase*>(this));
            registered_ = true;
        }
        if (handleCount_.fetch_add(1) == 0 && !pinned_) {
            std::shared_ptr<const T> self = weakSelf_.lock();
            if (!self) {
                throw std::runtime_error(
                    ExpiredText(" InteractionObjectBase<TDerived>::InternalGetSharedPtr() const ") +
                    "  InteractionObjectBase<TDerived>::GetHandle() const ");
            }
            weakSelf_.~weak_ptr();
            new (&pin_) std::shared_ptr<const T>(std::move(self));
            pinned_ = true;
        }
    }
    return InternalGetHandle();
}

template <class T>
void InteractionObjectBase<T>::ReleaseHandle() const {
    // Dropped after the lock: the last pin may destroy the object, lock included.
    std::shared_ptr<const T> unpinned;
    std::lock_guard lock(pinSpinLock_);
    const int32_t count = handleCount_.load();
    if (count <= 0) return;
    handleCount_.store(count - 1);
    if (count != 1 || !pinned_) return;
    unpinned = std::move(pin_);
    pin_.~shared_ptr();
    new (&weakSelf_) std::weak_ptr<const T>(unpinned);
    pinned_ = false;
}

template <class T>
bool InteractionObjectBase<T>::TryGetProperty(Property*& property, const std::string& name) const {
    // The output is written only on success, so the caller's pointer keeps its value when the name
    // is unknown.
    Property* found = properties_.Find(name);
    if (found == nullptr) return false;
    property = found;
    return true;
}

template <class T>
LY_HANDLE InteractionObjectBase<T>::InternalGetHandle() const {
    const ObjectHeaderBase* header = static_cast<const UnlistedObjectHeader<T>*>(this);
    return reinterpret_cast<LY_HANDLE>(const_cast<ObjectHeaderBase*>(header));
}

template <class T>
std::shared_ptr<const T> InteractionObjectBase<T>::InternalGetSharedPtr() const {
    std::shared_ptr<const T> self = Self();
    if (!self) throw std::runtime_error(ExpiredText(" InteractionObjectBase<TDerived>::InternalGetSharedPtr() const "));
    return self;
}

template <class T>
std::shared_ptr<T> InteractionObjectBase<T>::InternalGetSharedPtr() {
    std::shared_ptr<const T> self = Self();
    if (!self) throw std::runtime_error(ExpiredText(" InteractionObjectBase<TDerived>::InternalGetSharedPtr() "));
    return std::const_pointer_cast<T>(std::move(self));
}

}  // namespace Lyra
