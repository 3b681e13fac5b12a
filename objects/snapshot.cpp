#include "objects/snapshot.h"

#include <stdexcept>

#include "api/common/exceptions.h"
#include "objects/command.h"
#include "objects/literal_names.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "platform/platform.h"

namespace Lyra {

void Snapshot::InitializeProperties() {
    constexpr auto kCustomCopy = LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY;
    bounds = AddLiteralProperty(LY_LITERAL_BOUNDS, kCustomCopy);
    timestamp = AddLiteralProperty(LY_LITERAL_TIMESTAMP, LY_PROPERTYFLAG_BUILTIN);
    windowIds = AddLiteralProperty(LY_LITERAL_WINDOWIDS, LY_PROPERTYFLAG_BUILTIN);
    interactors = AddLiteralProperty(LY_LITERAL_INTERACTORS, kCustomCopy);
    mask = AddLiteralProperty(LY_LITERAL_MASK, LY_PROPERTYFLAG_BUILTIN);
    // Interactors are looked up by id, hence an object bag with named entries; window ids are
    // stored without names, hence an array.
    interactors->SetObjectValue(PropertyBag::Create(GetContext(), LY_PROPERTYBAGTYPE_OBJECT, true));
    windowIds->SetObjectValue(PropertyBag::Create(GetContext(), LY_PROPERTYBAGTYPE_ARRAY, true));
}

std::shared_ptr<Bounds> Snapshot::CreateBounds(LY_BOUNDSTYPE boundsType) {
    // Bounds start out empty, as InitializeProperties gives them no value, so the first call
    // passes.
    if (bounds->valueType != LY_PROPERTYVALUETYPE_EMPTY) {
        throw APIException("Duplicate bounds", LY_RESULT_DUPLICATEBOUNDS);
    }
    return PlaceNewBounds(*bounds, GetContext(), boundsType);
}

void Snapshot::DeleteBounds() { Lyra::DeleteBounds(*bounds); }

std::shared_ptr<Bounds> Snapshot::GetBounds() const { return ObjectOfClass<Bounds>(*bounds); }

void Snapshot::SetTimestamp(double milliseconds) { timestamp->SetRealValue(milliseconds); }

void Snapshot::AddWindowId(const std::string& windowId) {
    IInteractionObject& list = ListForAdding(*windowIds);
    for (const Property* entry : list.GetProperties()) {
        if (entry->GetStringValue() == windowId) return;
    }
    list.CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue(windowId);
}

int Snapshot::GetWindowIdCount() const { return ListCount(*windowIds); }

std::string Snapshot::GetWindowId(int index) const { return WindowIdAt(*windowIds, index); }

// The interactor is made before it is stored: a failure to store it (an
// empty id is no property name, a taken one is a duplicate) only drops the
// new object. The list's own check for a taken name stands for the
// snapshot's, so the id is looked up once; an entry of that name that holds
// an interactor makes it a duplicate interactor.
std::shared_ptr<Interactor> Snapshot::CreateInteractor(const std::string& id, const std::string& parentId,
                                                       const std::string& windowId) {
    std::shared_ptr<Interactor> interactor = Interactor::Create(GetContext(), id, parentId, windowId);
    std::lock_guard lock(interactorSpinLock_);
    Property* entry = nullptr;
    try {
        entry = ListForAdding(*interactors).CreateProperty(id, LY_PROPERTYFLAG_NONE);
    } catch (const APIException& error) {
        if (error.GetResult() == LY_RESULT_DUPLICATEPROPERTY && FindInteractorLocked(id) != nullptr) {
            throw APIException("Duplicate interactor", LY_RESULT_DUPLICATEINTERACTOR);
        }
        throw;
    }
    entry->SetObjectValue(interactor);
    return interactor;
}

std::shared_ptr<Interactor> Snapshot::FindInteractor(const std::string& id) const {
    std::lock_guard lock(interactorSpinLock_);
    return FindInteractorLocked(id);
}

std::shared_ptr<Interactor> Snapshot::FindInteractorLocked(const std::string& id) const {
    return ListEntry<Interactor>(*interactors, id);
}

std::vector<std::shared_ptr<Interactor>> Snapshot::GetInteractors() const {
    std::lock_guard lock(interactorSpinLock_);
    return ListEntries<Interactor>(*interactors);
}

void Snapshot::RemoveInteractor(const std::string& id) {
    std::lock_guard lock(interactorSpinLock_);
    if (const auto list = ListIn(*interactors)) list->RemoveProperty(id);
}

// What an interactor with rectangular bounds and two behaviors writes (about
// 560 bytes), rounded up: a guess too large costs only address space, one
// too small one more growth of the stream.
constexpr size_t kBytesPerInteractorHint = 640;

size_t Snapshot::SerializedSizeHint() const {
    const auto list = interactors->GetObjectValueIfAny();
    return list ? static_cast<size_t>(list->GetPropertyCount()) * kBytesPerInteractorHint : 0;
}

bool Snapshot::Commit(const AsyncData::AsyncDataHandler& completion) {
    try {
        // Replaces any timestamp set earlier. A counter of 5,000,000 at 10,000,000 ticks per
        // second gives 5,000,000 / 10,000 = 500 ms.
        SetTimestamp(CounterMilliseconds(Platform::PerformanceCounter(), Platform::PerformanceFrequency()));
        const auto command = Command::Create(GetContext(), LY_COMMANDTYPE_COMMITSNAPSHOT);
        // Has to be set before Execute, which sends the command.
        command->data->SetObjectValue(InternalGetSharedPtr());
        return command->Execute(completion);
    } catch (const std::runtime_error& error) {
        // Appends the method's name to the message and throws a plain runtime_error; exceptions
        // not derived from that class pass through unchanged.
        throw std::runtime_error(std::string(error.what()) +
                                 "  Snapshot::Commit(AsyncData::AsyncDataHandler completionHandler) ");
    }
}

}  // namespace Lyra
