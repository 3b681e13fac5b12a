#include "objects/interactor.h"

#include <mutex>
#include <utility>

#include "api/common/exceptions.h"
#include "objects/literal_names.h"
#include "objects/named_properties.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace Lyra {
namespace {

constexpr auto kBuiltIn = LY_PROPERTYFLAG_BUILTIN;
constexpr auto kCustomCopy = LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY;

}  // namespace

std::shared_ptr<Interactor> Interactor::Create(std::shared_ptr<IContext> context, const std::string& id,
                                               const std::string& parentId, const std::string& windowId) {
    std::shared_ptr<Interactor> interactor = InteractionObjectBase::Create(std::move(context));
    interactor->id->SetStringValue(id);
    interactor->parentId->SetStringValue(parentId);
    interactor->windowId->SetStringValue(windowId);
    return interactor;
}

void Interactor::InitializeProperties() {
    AddInObjectProperty(id, LY_LITERAL_ID, kBuiltIn);
    AddInObjectProperty(parentId, LY_LITERAL_PARENTID, kBuiltIn);
    AddInObjectProperty(windowId, LY_LITERAL_WINDOWID, kBuiltIn);
    AddInObjectProperty(z, LY_LITERAL_Z, kBuiltIn);
    AddInObjectProperty(isEnabled, LY_LITERAL_ISENABLED, kBuiltIn);
    AddInObjectProperty(isDeleted, LY_LITERAL_ISDELETED, kBuiltIn);
    AddInObjectProperty(behaviors, LY_LITERAL_BEHAVIORS, kCustomCopy);
    AddInObjectProperty(bounds, LY_LITERAL_BOUNDS, kCustomCopy);
    AddInObjectProperty(mask, LY_LITERAL_MASK, kBuiltIn);
    AddInObjectProperty(maskId, LY_LITERAL_MASKID, kBuiltIn);
    AddInObjectProperty(maskBounds, LY_LITERAL_MASKBOUNDS, kBuiltIn);
    behaviors->SetObjectValue(PropertyBag::Create(GetContext(), LY_PROPERTYBAGTYPE_OBJECT, true));
    parentId->SetStringValue("");
    windowId->SetStringValue("");
    z->SetRealValue(0.0);
    isEnabled->SetIntegerValue(1);
    isDeleted->SetIntegerValue(0);
}

std::string Interactor::GetId() const { return id->GetStringValue(); }
std::string Interactor::GetParentId() const { return parentId->GetStringValue(); }
std::string Interactor::GetWindowId() const { return windowId->GetStringValue(); }
// These three setters store what they are given; the exported functions check the range of z and
// the flags.
void Interactor::SetZ(double value) { z->SetRealValue(value); }
void Interactor::SetEnabled(int enabled) { isEnabled->SetIntegerValue(enabled); }
void Interactor::SetDeleted(int deleted) { isDeleted->SetIntegerValue(deleted); }

std::shared_ptr<Bounds> Interactor::CreateBounds(LY_BOUNDSTYPE boundsType) {
    return PlaceNewBounds(*bounds, GetContext(), boundsType);
}

// The qualifier is needed: inside the class the plain name finds this member, which takes no
// argument.
void Interactor::DeleteBounds() { Lyra::DeleteBounds(*bounds); }

std::shared_ptr<Bounds> Interactor::GetBounds() const { return ObjectOfClass<Bounds>(*bounds); }

// Every step on the behavior list holds the lock, lookups included: a lookup
// made while another thread adds or removes a behavior reads the list while
// it moves.
// The list's own check for a taken key stands for the interactor's, as a
// snapshot's does for its interactors: an entry of that key that holds a
// behavior makes it a duplicate behavior.
std::shared_ptr<Behavior> Interactor::CreateBehavior(LY_BEHAVIORTYPE behaviorType) {
    const std::string key = BehaviorKey(behaviorType);
    std::lock_guard lock(behaviorSpinLock_);
    std::shared_ptr<Behavior> behavior = Behavior::Create(GetContext(), behaviorType);
    Property* entry = nullptr;
    try {
        entry = ListForAdding(*behaviors).CreateProperty(key, LY_PROPERTYFLAG_NONE);
    } catch (const APIException& error) {
        if (error.GetResult() == LY_RESULT_DUPLICATEPROPERTY && ListEntry<Behavior>(*behaviors, key) != nullptr) {
            throw APIException("Duplicate behavior", LY_RESULT_DUPLICATEBEHAVIOR);
        }
        throw;
    }
    entry->SetObjectValue(behavior);
    return behavior;
}

void Interactor::RemoveBehavior(LY_BEHAVIORTYPE behaviorType) {
    const std::string key = BehaviorKey(behaviorType);
    std::lock_guard lock(behaviorSpinLock_);
    if (ListEntry<Behavior>(*behaviors, key) == nullptr) throw APIException("Behavior not found", LY_RESULT_NOTFOUND);
    // Held while the behavior ends, which runs code of its own.
    ListIn(*behaviors)->RemoveProperty(key);
}

std::shared_ptr<Behavior> Interactor::FindBehavior(LY_BEHAVIORTYPE behaviorType) const {
    const std::string key = BehaviorKey(behaviorType);
    std::lock_guard lock(behaviorSpinLock_);
    return ListEntry<Behavior>(*behaviors, key);
}

std::vector<std::shared_ptr<Behavior>> Interactor::GetBehaviors() const {
    std::lock_guard lock(behaviorSpinLock_);
    return ListEntries<Behavior>(*behaviors);
}

std::shared_ptr<Mask> Interactor::CreateMask(LY_MASKTYPE maskType, int columnCount, int rowCount,
                                             const unsigned char* bytes) {
    // If creation throws, the old mask stays in place. The mask bounds are a separate property and
    // are not reset.
    std::shared_ptr<Mask> created = Mask::Create(GetContext(), maskType, columnCount, rowCount, bytes);
    mask->SetObjectValue(created);
    return created;
}

std::shared_ptr<Mask> Interactor::GetMask() const { return ObjectOfClass<Mask>(*mask); }

void Interactor::SetMaskBounds(const LY_RECT* rect) {
    if (rect == nullptr) {
        maskBounds->ClearValue();
        return;
    }
    // The new bag is attached only once all four reals are in it, so a failure on the way keeps
    // the previous bounds.
    auto bag = PropertyBag::Create(GetContext(), LY_PROPERTYBAGTYPE_OBJECT, false);
    SetRealProperty(*bag, "X", rect->X);
    SetRealProperty(*bag, "Y", rect->Y);
    SetRealProperty(*bag, "Width", rect->Width);
    SetRealProperty(*bag, "Height", rect->Height);
    maskBounds->SetObjectValue(std::move(bag));
}

bool Interactor::GetMaskBounds(LY_RECT& rect) const {
    const std::shared_ptr<IInteractionObject> bag = maskBounds->GetObjectValueIfAny();
    if (bag == nullptr) return false;
    // A throw here can leave rect partly written: with "Width" missing, X and Y have already
    // changed. When the result is false, rect is untouched.
    rect.X = GetRealProperty(*bag, "X");
    rect.Y = GetRealProperty(*bag, "Y");
    rect.Width = GetRealProperty(*bag, "Width");
    rect.Height = GetRealProperty(*bag, "Height");
    return true;
}

}  // namespace Lyra
