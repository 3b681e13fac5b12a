/*
 * Reads and writes named properties along two routes: by handle through the exported entry points,
 * and directly on objects the caller already holds, with each step run by RunBelowFrame under the
 * nested operation's name. On both routes a failed step leaves as an exception, so these functions
 * belong inside an outer frame that turns it back into a result. The direct route passes by the
 * hooks, so StepsRunOwnImplementations() has to be asked before it is taken.
 */
#include "api/property_calls.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "api/below_frame.h"
#include "api/common/exceptions.h"
#include "context/context.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace Lyra {
namespace {

lyProperty* PropertyOf(LY_CONSTHANDLE object, const char* name) {
    lyProperty* property = nullptr;
    ThrowIfFailed(lyGetProperty(object, &property, name));
    return property;
}

lyProperty* AddProperty(LY_HANDLE object, const char* name) {
    lyProperty* property = nullptr;
    ThrowIfFailed(lyCreateProperty(object, &property, name));
    return property;
}

// The number travels as a double, which holds every 32-bit integer exactly. The cast drops a
// fraction, so 3.7 is stored as 3, and the value must lie within the range of int. Any type other
// than INTEGER is written as a real.
void SetNumber(Property& property, const NumberProperty& number) {
    if (number.type == LY_PROPERTYVALUETYPE_INTEGER) {
        RunBelowFrame("lySetPropertyValueAsInteger", [&](const char*) {
            property.SetIntegerValue(static_cast<int>(number.value));
            return LY_RESULT_OK;
        });
    } else {
        RunBelowFrame("lySetPropertyValueAsReal", [&](const char*) {
            property.SetRealValue(number.value);
            return LY_RESULT_OK;
        });
    }
}

}  // namespace

void ReadIntegerProperty(LY_CONSTHANDLE object, const char* name, int* value) {
    // The lookup runs first and throws on failure, so the getter is not called and the caller's
    // value stays as it was.
    ThrowIfFailed(lyGetPropertyValueAsInteger(PropertyOf(object, name), value));
}

void ReadRealProperty(LY_CONSTHANDLE object, const char* name, double* value) {
    ThrowIfFailed(lyGetPropertyValueAsReal(PropertyOf(object, name), value));
}

void ReadObjectProperty(LY_CONSTHANDLE object, const char* name, ScopedHandle& value) {
    // Out() releases the handle held before, and C++ does not fix whether that happens before or
    // after the lookup. After a failed lookup, do not count on the earlier handle still being
    // there.
    ThrowIfFailed(lyGetPropertyValueAsObject(PropertyOf(object, name), value.Out()));
}

void AddIntegerProperty(LY_HANDLE object, const char* name, int value) {
    // Two separate calls: if setting the value fails, the property just created is not removed
    // again.
    ThrowIfFailed(lySetPropertyValueAsInteger(AddProperty(object, name), value));
}

void AddRealProperty(LY_HANDLE object, const char* name, double value) {
    ThrowIfFailed(lySetPropertyValueAsReal(AddProperty(object, name), value));
}

void AddStringProperty(LY_HANDLE object, const char* name, const char* value) {
    ThrowIfFailed(lySetPropertyValueAsString(AddProperty(object, name), value));
}

void ReplaceDataBag(LY_HANDLE object, ScopedHandle& bag) {
    lyProperty* data = nullptr;
    // Any failed lookup leads to creation, whatever its result code; if creation fails as well,
    // that second failure is the one raised.
    if (lyGetProperty(object, &data, "Data") != LY_RESULT_OK) data = AddProperty(object, "Data");
    lyContext* context = nullptr;
    ThrowIfFailed(lyGetContext(object, &context));
    ThrowIfFailed(lyCreatePropertyBag(context, bag.Out(), LY_PROPERTYBAGTYPE_OBJECT));
    // Linking comes last, so a failure in the steps above leaves the former bag in place.
    ThrowIfFailed(lySetPropertyValueAsObject(data, bag.Get()));
}

// One replaced hook is enough to make this false. ReleaseObject counts because the handle route
// gives its bag back through lyReleaseObject, a call the direct route does not make and a
// replacement would miss.
bool StepsRunOwnImplementations() {
    return LY_RUNS_OWN_IMPLEMENTATION(GetProperty) && LY_RUNS_OWN_IMPLEMENTATION(CreateProperty) &&
           LY_RUNS_OWN_IMPLEMENTATION(GetContext) && LY_RUNS_OWN_IMPLEMENTATION(CreatePropertyBag) &&
           LY_RUNS_OWN_IMPLEMENTATION(SetPropertyValueAsObject) &&
           LY_RUNS_OWN_IMPLEMENTATION(SetPropertyValueAsInteger) &&
           LY_RUNS_OWN_IMPLEMENTATION(SetPropertyValueAsReal) && LY_RUNS_OWN_IMPLEMENTATION(ReleaseObject);
}

// A few at a time, which is what a rectangle or a behavior's parameters
// write: each made one takes its value also when a later one fails, as
// making and setting them one at a time would have left them.
void AddNumberProperties(IInteractionObject& object, std::span<const NumberProperty> numbers) {
    constexpr size_t kAtOnce = 8;
    // Ten numbers run as parts of 8 and 2; an empty span enters no frame at all.
    for (size_t first = 0; first < numbers.size(); first += kAtOnce) {
        const std::span<const NumberProperty> part = numbers.subspan(first, std::min(kAtOnce, numbers.size() - first));
        const char* names[kAtOnce];
        // The NULL entries mark where creation stopped: setValues ends at the first one, which
        // relies on the slots being filled in order.
        Property* made[kAtOnce] = {};
        for (size_t i = 0; i < part.size(); ++i) names[i] = part[i].name;
        auto setValues = [&] {
            for (size_t i = 0; i < part.size() && made[i] != nullptr; ++i) SetNumber(*made[i], part[i]);
        };
        try {
            RunBelowFrame("lyCreateProperty", [&](const char*) {
                object.CreateProperties({names, part.size()}, LY_PROPERTYFLAG_NONE, made);
                return LY_RESULT_OK;
            });
        } catch (...) {
            // If the third of five creations fails, the first two still get their numbers here,
            // then the failure goes on and no later part is started.
            setValues();
            throw;
        }
        setValues();
    }
}

// An object of a context that is no Context has no context handle, which
// the bag's creation refuses: that refusal comes from the entry point itself.
std::shared_ptr<IInteractionObject> ReplaceDataBag(IInteractionObject& object, Property& data) {
    std::shared_ptr<IContext> context = object.GetContext();
    if (ContextHandleOf(context.get()) == nullptr) {
        LY_HANDLE refused = LY_EMPTY_HANDLE;
        ThrowIfFailed(lyCreatePropertyBag(nullptr, &refused, LY_PROPERTYBAGTYPE_OBJECT));
    }
    std::shared_ptr<IInteractionObject> bag;
    RunBelowFrame("lyCreatePropertyBag", [&](const char*) {
        // The context is moved away here, so the handle test above has to come first and nothing
        // below may use it.
        bag = PropertyBag::Create(std::move(context), LY_PROPERTYBAGTYPE_OBJECT, false);
        return LY_RESULT_OK;
    });
    RunBelowFrame("lySetPropertyValueAsObject", [&](const char*) {
        data.SetObjectValue(bag);
        return LY_RESULT_OK;
    });
    return bag;
}

}  // namespace Lyra
