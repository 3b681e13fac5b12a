// The behavior family: a behavior's type, the parameters of the five types an
// application configures, and the events behaviors report. Everything but the
// type reader is made of other entry points (lookup, typed get and set), so
// their hooks change this family too. The values live in the behavior's
// "Data" bag under the names of the structure fields.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

#include "api/below_frame.h"
#include "api/common/exceptions.h"
#include "api/composite_writes.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/property_calls.h"
#include "api/scoped_handle.h"
#include "api/validators.h"
#include "objects/behavior.h"
#include "objects/shared_readers.h"

using namespace Lyra;

namespace {

// One field of a public structure and the bag property that holds it.
template <class S>
struct Field {
    // The type of the structure member picks the constructor, so a table entry never says whether
    // it is an integer or a real. Pointers to members do not convert between value types: a member
    // that is neither int32_t nor double does not compile here.
    constexpr Field(const char* propertyName, int32_t S::*member) : name(propertyName), integer(member) {}
    constexpr Field(const char* propertyName, double S::*member) : name(propertyName), real(member) {}

    const char* name;
    // Exactly one of the two member pointers is set, by whichever constructor ran. Every loop over
    // a table tests integer alone and takes real when it is null.
    int32_t S::*integer = nullptr;
    double S::*real = nullptr;
};

// The fields in the order they are written and read, which is not always
// the order of the structure.
constexpr Field<LY_ACTIVATABLEPARAMS> kActivatableParams[] = {
    {"IsTentativeFocusEnabled", &LY_ACTIVATABLEPARAMS::IsTentativeFocusEnabled},
    {"IsSmallItemDetectionEnabled", &LY_ACTIVATABLEPARAMS::IsSmallItemDetectionEnabled},
};
// A table serves both the setter and the getter of its structure, so a renamed or added entry
// changes what is written and what is read back together.
constexpr Field<LY_PANNABLEPARAMS> kPannableParams[] = {
    {"Profile", &LY_PANNABLEPARAMS::Profile},
    {"PanHandsFree", &LY_PANNABLEPARAMS::PanHandsFree},
    {"PanDirectionsAvailable", &LY_PANNABLEPARAMS::PanDirectionsAvailable},
    {"PeakVelocity", &LY_PANNABLEPARAMS::PeakVelocity},
};
constexpr Field<LY_GAZEPOINTDATAPARAMS> kGazePointDataParams[] = {
    {"GazePointDataMode", &LY_GAZEPOINTDATAPARAMS::GazePointDataMode},
};
constexpr Field<LY_GAZEAWAREPARAMS> kGazeAwareParams[] = {
    {"GazeAwareMode", &LY_GAZEAWAREPARAMS::GazeAwareMode},
    {"DelayTime", &LY_GAZEAWAREPARAMS::DelayTime},
};
constexpr Field<LY_FIXATIONDATAPARAMS> kFixationDataParams[] = {
    {"FixationDataMode", &LY_FIXATIONDATAPARAMS::FixationDataMode},
};

constexpr Field<LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS> kActivationFocusChangedEvent[] = {
    {"HasTentativeActivationFocus", &LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS::HasTentativeActivationFocus},
    {"HasActivationFocus", &LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS::HasActivationFocus},
};
constexpr Field<LY_GAZEAWAREEVENTPARAMS> kGazeAwareEvent[] = {
    {"HasGaze", &LY_GAZEAWAREEVENTPARAMS::HasGaze},
};
constexpr Field<LY_PANNABLEPANEVENTPARAMS> kPanEvent[] = {
    {"PanVelocityX", &LY_PANNABLEPANEVENTPARAMS::PanVelocityX},
    {"PanVelocityY", &LY_PANNABLEPANEVENTPARAMS::PanVelocityY},
};
// The order also decides how far a failed read gets: if reading "PanStepDuration" raises, PanStepX
// and PanStepY already hold the new values in the caller's structure.
constexpr Field<LY_PANNABLESTEPEVENTPARAMS> kStepEvent[] = {
    {"PanStepX", &LY_PANNABLESTEPEVENTPARAMS::PanStepX},
    {"PanStepY", &LY_PANNABLESTEPEVENTPARAMS::PanStepY},
    {"PanStepDuration", &LY_PANNABLESTEPEVENTPARAMS::PanStepDuration},
};
// "PanHandsFree" is also a name in kPannableParams. What sets the event apart is the
// "PannableEventType" test that its reader makes before using this table.
constexpr Field<LY_PANNABLEHANDSFREEEVENTPARAMS> kHandsFreeEvent[] = {
    {"PanHandsFree", &LY_PANNABLEHANDSFREEEVENTPARAMS::PanHandsFree},
};
constexpr Field<LY_GAZEPOINTDATAEVENTPARAMS> kGazePointDataEvent[] = {
    {"GazePointDataMode", &LY_GAZEPOINTDATAEVENTPARAMS::GazePointDataMode},
    {"Timestamp", &LY_GAZEPOINTDATAEVENTPARAMS::Timestamp},
    {"X", &LY_GAZEPOINTDATAEVENTPARAMS::X},
    {"Y", &LY_GAZEPOINTDATAEVENTPARAMS::Y},
};
// The first entry is the one whose property name differs from its member: "FixationDataEventType"
// fills EventType. The string is what the bag is searched for, so it must not be changed to match
// the member.
constexpr Field<LY_FIXATIONDATAEVENTPARAMS> kFixationDataEvent[] = {
    {"FixationDataEventType", &LY_FIXATIONDATAEVENTPARAMS::EventType},
    {"FixationDataMode", &LY_FIXATIONDATAEVENTPARAMS::FixationDataMode},
    {"Timestamp", &LY_FIXATIONDATAEVENTPARAMS::Timestamp},
    {"X", &LY_FIXATIONDATAEVENTPARAMS::X},
    {"Y", &LY_FIXATIONDATAEVENTPARAMS::Y},
};

// The kind of event a reader is for, named by the bag's event-type property.
struct EventKind {
    // The property is compared with value only in ReadFields. The event-type readers borrow just
    // the property name and ignore the value.
    const char* property;
    int32_t value;
};
constexpr EventKind kActivationFocusChanged{"ActivatableEventType", LY_ACTIVATABLEEVENTTYPE_ACTIVATIONFOCUSCHANGED};
// The three pannable kinds share one property and differ in value, so a bag matches the reader of
// one kind at most.
constexpr EventKind kPan{"PannableEventType", LY_PANNABLEEVENTTYPE_PAN};
constexpr EventKind kStep{"PannableEventType", LY_PANNABLEEVENTTYPE_STEP};
constexpr EventKind kHandsFree{"PannableEventType", LY_PANNABLEEVENTTYPE_HANDSFREE};

// The checks of every operation of the family: its one pointer, then the
// behavior. The hook is read at the call, so a replaced one is honoured.
template <class Handle, class Pointer, class Hook>
LY_RESULT EnterBehaviorOperation(const char* function, Handle hBehavior, Pointer* pointer, const char* pointerName,
                                 const Hook& hook) {
    // The pointer is tested before the handle, so a call with both wrong is reported for the
    // pointer. Only after both checks does the hook run, which is why the implementations below
    // can dereference their pointer and use the handle without testing them again.
    return Enter(function, [&](const char* fn) {
        CheckArgumentNotNull(pointer, fn, pointerName);
        ValidateBehaviorHandle(hBehavior, fn);
        // The hook came in by reference, so its current value is loaded here, after the checks,
        // and not when the entry point formed the argument.
        return hook(hBehavior, pointer);
    });
}

// Both overloads of CheckBehaviorType end here, so a mismatch gives the same message and result
// whether the type came through the entry point or straight from the object.
void RequireBehaviorType(int32_t type, LY_BEHAVIORTYPE expected) {
    if (type != expected) throw APIException("Invalid behavior type", LY_RESULT_INVALIDBEHAVIORTYPE);
}

// Asks through the public entry point, so a replaced GetBehaviorType hook decides which type the
// behavior counts as.
void CheckBehaviorType(LY_CONSTHANDLE hBehavior, LY_BEHAVIORTYPE expected) {
    LY_BEHAVIORTYPE type{};
    ThrowIfFailed(lyGetBehaviorType(hBehavior, &type));
    RequireBehaviorType(type, expected);
}

// The counterpart for an object already at hand. It reads the property without consulting the
// GetBehaviorType hook, so it may be used only once FieldWritesRunOwnImplementations has found
// that hook to be the library's own.
void CheckBehaviorType(const Behavior& behavior, LY_BEHAVIORTYPE expected) {
    int32_t type = 0;
    // The read runs under the name of the entry point it stands in for. The value leaves through
    // the captured variable, because the lambda's return value is only a result code.
    RunBelowFrame("lyGetBehaviorType", [&](const char*) {
        type = ReadKindProperty(behavior);
        return LY_RESULT_OK;
    });
    // Compared outside the inner frame, as in the handle overload, where lyGetBehaviorType has
    // already returned when the mismatch is raised.
    RequireBehaviorType(type, expected);
}

// The type is checked before "Data" is looked up, so a behavior of the wrong type fails with the
// behavior-type error whatever its bag holds. The bag is held by the caller's ScopedHandle, which
// has to stay alive for all reads from it.
void OpenDataBag(LY_CONSTHANDLE hBehavior, LY_BEHAVIORTYPE expected, ScopedHandle& bag) {
    CheckBehaviorType(hBehavior, expected);
    ReadObjectProperty(hBehavior, "Data", bag);
}

// Into a bag's handle through the entry points.
template <class S, size_t N>
void AddFields(LY_HANDLE bag, const S& values, const Field<S> (&fields)[N]) {
    // One entry-point call for each field, in table order. This is the slower route, needed when a
    // hook of one of the steps has been replaced and must see each call.
    for (const Field<S>& field : fields) {
        if (field.integer != nullptr) {
            AddIntegerProperty(bag, field.name, values.*field.integer);
        } else {
            AddRealProperty(bag, field.name, values.*field.real);
        }
    }
}

// The condition for skipping the entry points: the type reader and all the steps of a write must
// run their own implementations. It is evaluated anew for each write, so a hook replaced between
// two writes takes effect on the second.
bool FieldWritesRunOwnImplementations() {
    return LY_RUNS_OWN_IMPLEMENTATION(GetBehaviorType) && StepsRunOwnImplementations();
}

// A setter's implementation below the entry points of its steps.
template <class S, size_t N>
void WriteFields(Behavior& behavior, LY_BEHAVIORTYPE expected, const S& values, const Field<S> (&fields)[N]) {
    // Must come before the bag is replaced: a mismatch raises here, and the behavior keeps the
    // data it had.
    CheckBehaviorType(behavior, expected);
    const auto bag = ReplaceDataBag(behavior, *behavior.data);
    // The table's length is a template argument, so the array is sized at compile time and each
    // field has its slot.
    NumberProperty numbers[N];
    for (size_t i = 0; i < N; ++i) {
        const Field<S>& field = fields[i];
        // Integers and reals travel in one double, with the tag telling which kind to store. An
        // int32_t loses nothing on the way, since a double holds integers exactly up to 2^53:
        // 2147483647 arrives as 2147483647.
        numbers[i] = field.integer != nullptr
                         ? NumberProperty{field.name, LY_PROPERTYVALUETYPE_INTEGER, double(values.*field.integer)}
                         : NumberProperty{field.name, LY_PROPERTYVALUETYPE_REAL, values.*field.real};
    }
    // All numbers are handed over in one call, in table order, where AddFields makes one call per
    // field.
    AddNumberProperties(*bag, numbers);
}

// Chooses between two routes that must stay equivalent: check the type, replace the bag, add the
// fields. The first works on the object itself and the second goes through entry points; a step
// added to one belongs in the other too.
template <class S, size_t N>
LY_RESULT WriteFields(LY_HANDLE hBehavior, LY_BEHAVIORTYPE expected, const S& values, const Field<S> (&fields)[N]) {
    if (FieldWritesRunOwnImplementations()) {
        // The handle is dereferenced without a test because the entry point has validated it
        // before the hook was called.
        WriteFields(*Behavior::Get(hBehavior), expected, values, fields);
        return LY_RESULT_OK;
    }
    // Same order as on the direct route: the type is settled before ReplaceDataBag touches the
    // behavior.
    CheckBehaviorType(hBehavior, expected);
    ScopedHandle bag;
    ReplaceDataBag(hBehavior, bag);
    AddFields(bag.Get(), values, fields);
    return LY_RESULT_OK;
}

// The setter's own frame around its implementation, for the shortcuts.
template <class S, size_t N>
void WriteFieldsBelowFrames(const char* setterName, Behavior& behavior, LY_BEHAVIORTYPE expected, const S& values,
                            const Field<S> (&fields)[N]) {
    // Failures leave as exceptions, such as the one for a wrong type. The OK is there only because
    // the framed function has to return a result.
    RunBelowFrame(setterName, [&](const char*) {
        WriteFields(behavior, expected, values, fields);
        return LY_RESULT_OK;
    });
}

// A reader for one kind of event returns 8 for another kind at once, without
// raising it: that is no failure, and the caller's structure stays as it was.
template <class S, size_t N>
LY_RESULT ReadFields(LY_CONSTHANDLE hBehavior, LY_BEHAVIORTYPE expected, S& values, const Field<S> (&fields)[N],
                     std::optional<EventKind> required = std::nullopt) {
    // The handle belongs to this scope, so it is given up on every way out: the early return for
    // another kind of event, the normal end and an exception.
    ScopedHandle bag;
    OpenDataBag(hBehavior, expected, bag);
    // Tested before the first field is stored, which is what keeps the caller's structure
    // unchanged. For example, a step event given to lyGetPannablePanEventParams reads its kind as
    // LY_PANNABLEEVENTTYPE_STEP, differs from LY_PANNABLEEVENTTYPE_PAN and returns
    // LY_RESULT_NOTFOUND. A behavior of the wrong type has already raised by then. Readers that
    // pass no kind skip the test.
    if (required) {
        int kind = 0;
        ReadIntegerProperty(bag.Get(), required->property, &kind);
        if (kind != required->value) return LY_RESULT_NOTFOUND;
    }
    // Values go straight into the caller's structure, not through a temporary copy, so a read that
    // raises halfway leaves the earlier fields changed.
    for (const Field<S>& field : fields) {
        if (field.integer != nullptr) {
            ReadIntegerProperty(bag.Get(), field.name, &(values.*field.integer));
        } else {
            ReadRealProperty(bag.Get(), field.name, &(values.*field.real));
        }
    }
    return LY_RESULT_OK;
}

// A template because each behavior type has its own event enumeration. The number is read into an
// int first and cast as it stands, and the caller's variable is assigned only after the read has
// returned.
template <class EventType>
LY_RESULT ReadEventType(LY_CONSTHANDLE hBehavior, LY_BEHAVIORTYPE expected, const char* property,
                        EventType* pEventType) {
    ScopedHandle bag;
    OpenDataBag(hBehavior, expected, bag);
    int value = 0;
    ReadIntegerProperty(bag.Get(), property, &value);
    *pEventType = static_cast<EventType>(value);
    return LY_RESULT_OK;
}

// One eye of an eye-position event: its flag, its two position bags and the
// six fields they fill.
struct Eye {
    // Points at the flag inside the event structure, not at a bag property: the flag must be
    // filled in before the eye is read.
    LY_BOOL LY_EYEPOSITIONDATAEVENTPARAMS::*seen;
    const char* position;
    const char* normalizedPosition;
    // Indexes 0 to 2 are X, Y and Z of the position, 3 to 5 those of the normalized position.
    // ReadEye relies on this order, and since all six are doubles the compiler would not notice a
    // swap.
    double LY_EYEPOSITIONDATAEVENTPARAMS::*coordinates[6];
};
using EyeEvent = LY_EYEPOSITIONDATAEVENTPARAMS;
// The two tables differ only in the eye they name, so one ReadEye serves both.
constexpr Eye kLeftEye{&EyeEvent::HasLeftEyePosition,
                       "LeftEyePosition",
                       "LeftEyePositionNormalized",
                       {&EyeEvent::LeftEyePositionX, &EyeEvent::LeftEyePositionY, &EyeEvent::LeftEyePositionZ,
                        &EyeEvent::LeftEyePositionNormalizedX, &EyeEvent::LeftEyePositionNormalizedY,
                        &EyeEvent::LeftEyePositionNormalizedZ}};
constexpr Eye kRightEye{&EyeEvent::HasRightEyePosition,
                        "RightEyePosition",
                        "RightEyePositionNormalized",
                        {&EyeEvent::RightEyePositionX, &EyeEvent::RightEyePositionY, &EyeEvent::RightEyePositionZ,
                         &EyeEvent::RightEyePositionNormalizedX, &EyeEvent::RightEyePositionNormalizedY,
                         &EyeEvent::RightEyePositionNormalizedZ}};

// A position bag {"X", "Y", "Z"}. Only a missing optional one is no failure:
// its three values are NaN. One that lacks a coordinate fails either way.
void ReadEyePosition(LY_CONSTHANDLE bag, const char* name, bool optional, double& x, double& y, double& z) {
    // Looks the property up directly instead of using ReadObjectProperty, because here the result
    // code has to be inspected before it is decided whether a failure is raised.
    lyProperty* property = nullptr;
    const LY_RESULT found = lyGetProperty(bag, &property, name);
    if (found != LY_RESULT_OK) {
        // For a required bag the lookup's own result is raised. For an optional one, any result
        // but OK leads to the NaN values below.
        if (!optional) ThrowIfFailed(found);
        // NaN keeps "no position given" apart from the 0.0 of an eye that was not seen. It
        // compares unequal even to itself, so callers have to test for it with something like
        // std::isnan.
        x = y = z = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // Once the property is found, nothing is optional any more: a value that cannot be had as an
    // object raises, even for the normalized position.
    ScopedHandle position;
    ThrowIfFailed(lyGetPropertyValueAsObject(property, position.Out()));
    ReadRealProperty(position.Get(), "X", &x);
    ReadRealProperty(position.Get(), "Y", &y);
    ReadRealProperty(position.Get(), "Z", &z);
}

// An eye that was not seen reads nothing: its six values are 0.0.
void ReadEye(LY_CONSTHANDLE bag, EyeEvent& event, const Eye& eye) {
    // The flag in the event decides, not the contents of the bag: a position stored for an unseen
    // eye is ignored. Writing 0.0 also clears whatever the caller's structure held before.
    if (event.*eye.seen == LY_FALSE) {
        for (double EyeEvent::*coordinate : eye.coordinates) event.*coordinate = 0.0;
        return;
    }
    // Required: an eye flagged as seen must have its position, or the whole call fails.
    ReadEyePosition(bag, eye.position, false, event.*eye.coordinates[0], event.*eye.coordinates[1],
                    event.*eye.coordinates[2]);
    // Optional: without it the call still succeeds, with NaN at indexes 3 to 5 and the real
    // position at 0 to 2.
    ReadEyePosition(bag, eye.normalizedPosition, true, event.*eye.coordinates[3], event.*eye.coordinates[4],
                    event.*eye.coordinates[5]);
}

}  // namespace

// One pair for each setter: whether it and its steps run their own
// implementations, and the setter below its entry point.
#define LY_PARAMS_WRITES(Setter, Params, Type, Fields)                                   \
    template <>                                                                          \
    bool Lyra::ParamsWritesRunOwnImplementations<Params>() {                             \
        return LY_RUNS_OWN_IMPLEMENTATION(Setter) && FieldWritesRunOwnImplementations(); \
    }                                                                                    \
    template <>                                                                          \
    void Lyra::SetParamsBelowFrames<Params>(Behavior & behavior, const Params& params) { \
        WriteFieldsBelowFrames("ly" #Setter, behavior, Type, params, Fields);            \
    }                                                                                    \
    template <>                                                                          \
    size_t Lyra::ParamsFieldCount<Params>() noexcept {                                   \
        return std::size(Fields);                                                        \
    }
// For this line the macro makes three specializations: a test of the SetActivatableBehaviorParams
// hook and its steps, a direct write framed as "lySetActivatableBehaviorParams", and a field count
// of 2, the length of kActivatableParams. The frame name is built from the first argument, so that
// must be the entry point's name without "ly". The direct write does not test the hooks itself; a
// caller has to ask ParamsWritesRunOwnImplementations first.
LY_PARAMS_WRITES(SetActivatableBehaviorParams, LY_ACTIVATABLEPARAMS, LY_BEHAVIORTYPE_ACTIVATABLE, kActivatableParams)
LY_PARAMS_WRITES(SetPannableBehaviorParams, LY_PANNABLEPARAMS, LY_BEHAVIORTYPE_PANNABLE, kPannableParams)
LY_PARAMS_WRITES(SetGazePointDataBehaviorParams, LY_GAZEPOINTDATAPARAMS, LY_BEHAVIORTYPE_GAZEPOINTDATA,
                 kGazePointDataParams)
LY_PARAMS_WRITES(SetFixationDataBehaviorParams, LY_FIXATIONDATAPARAMS, LY_BEHAVIORTYPE_FIXATIONDATA,
                 kFixationDataParams)
LY_PARAMS_WRITES(SetGazeAwareBehaviorParams, LY_GAZEAWAREPARAMS, LY_BEHAVIORTYPE_GAZEAWARE, kGazeAwareParams)
#undef LY_PARAMS_WRITES

LY_RESULT lyGetBehaviorType(LY_CONSTHANDLE hBehavior, LY_BEHAVIORTYPE* pBehaviorType) {
    return EnterBehaviorOperation(__func__, hBehavior, pBehaviorType, "pBehaviorType", Hooks::GetBehaviorType);
}

LY_RESULT lyGetBehaviorType_impl(LY_CONSTHANDLE hBehavior, LY_BEHAVIORTYPE* pBehaviorType) {
    // Goes to the property itself and calls no typed entry point of this family, so the type
    // checks made by the other operations end here and do not recurse.
    return ReadKindProperty(hBehavior, pBehaviorType);
}

LY_RESULT lySetActivatableBehaviorParams(LY_HANDLE hBehavior, const LY_ACTIVATABLEPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::SetActivatableBehaviorParams);
}

LY_RESULT lySetActivatableBehaviorParams_impl(LY_HANDLE hBehavior, const LY_ACTIVATABLEPARAMS* pParams) {
    // The dereference relies on the check in the entry point. The same holds for every
    // implementation below: called directly, it has no null or handle check of its own.
    return WriteFields(hBehavior, LY_BEHAVIORTYPE_ACTIVATABLE, *pParams, kActivatableParams);
}

LY_RESULT lyGetActivatableBehaviorParams(LY_CONSTHANDLE hBehavior, LY_ACTIVATABLEPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::GetActivatableBehaviorParams);
}

LY_RESULT lyGetActivatableBehaviorParams_impl(LY_CONSTHANDLE hBehavior, LY_ACTIVATABLEPARAMS* pParams) {
    // No event kind is passed, so a behavior of the right type never gets the not-found result
    // from here. A failure is raised instead.
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_ACTIVATABLE, *pParams, kActivatableParams);
}

LY_RESULT lyGetActivatableEventType(LY_CONSTHANDLE hBehavior, LY_ACTIVATABLEEVENTTYPE* pEventType) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventType, "pEventType", Hooks::GetActivatableEventType);
}

LY_RESULT lyGetActivatableEventType_impl(LY_CONSTHANDLE hBehavior, LY_ACTIVATABLEEVENTTYPE* pEventType) {
    // Only the property name is used. The number found is reported even if it is not the
    // activation-focus value, so a caller can ask for the type first and then pick the reader.
    return ReadEventType(hBehavior, LY_BEHAVIORTYPE_ACTIVATABLE, kActivationFocusChanged.property, pEventType);
}

LY_RESULT lyGetActivationFocusChangedEventParams(LY_CONSTHANDLE hBehavior,
                                                 LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS* pEventParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventParams, "pEventParams",
                                  Hooks::GetActivationFocusChangedEventParams);
}

LY_RESULT lyGetActivationFocusChangedEventParams_impl(LY_CONSTHANDLE hBehavior,
                                                      LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS* pEventParams) {
    // An activatable event of another kind gives LY_RESULT_NOTFOUND and leaves *pEventParams
    // alone, so callers must look at the result before using the structure.
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_ACTIVATABLE, *pEventParams, kActivationFocusChangedEvent,
                      kActivationFocusChanged);
}

LY_RESULT lyGetGazeAwareBehaviorEventParams(LY_CONSTHANDLE hBehavior, LY_GAZEAWAREEVENTPARAMS* pEventParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventParams, "pEventParams",
                                  Hooks::GetGazeAwareBehaviorEventParams);
}

LY_RESULT lyGetGazeAwareBehaviorEventParams_impl(LY_CONSTHANDLE hBehavior, LY_GAZEAWAREEVENTPARAMS* pEventParams) {
    // Read without an event-type test, unlike the activatable and pannable events: the behavior
    // type alone decides.
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_GAZEAWARE, *pEventParams, kGazeAwareEvent);
}

LY_RESULT lySetPannableBehaviorParams(LY_HANDLE hBehavior, const LY_PANNABLEPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::SetPannableBehaviorParams);
}

LY_RESULT lySetPannableBehaviorParams_impl(LY_HANDLE hBehavior, const LY_PANNABLEPARAMS* pParams) {
    return WriteFields(hBehavior, LY_BEHAVIORTYPE_PANNABLE, *pParams, kPannableParams);
}

LY_RESULT lyGetPannableBehaviorParams(LY_CONSTHANDLE hBehavior, LY_PANNABLEPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::GetPannableBehaviorParams);
}

LY_RESULT lyGetPannableBehaviorParams_impl(LY_CONSTHANDLE hBehavior, LY_PANNABLEPARAMS* pParams) {
    // Parameters and events are both read from "Data", so this finds the parameters only in a
    // behavior whose bag holds them.
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_PANNABLE, *pParams, kPannableParams);
}

LY_RESULT lyGetPannableEventType(LY_CONSTHANDLE hBehavior, LY_PANNABLEEVENTTYPE* pEventType) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventType, "pEventType", Hooks::GetPannableEventType);
}

LY_RESULT lyGetPannableEventType_impl(LY_CONSTHANDLE hBehavior, LY_PANNABLEEVENTTYPE* pEventType) {
    // kPan stands in for all three pannable kinds, since they share "PannableEventType". Steps and
    // hands-free events are reported here as well.
    return ReadEventType(hBehavior, LY_BEHAVIORTYPE_PANNABLE, kPan.property, pEventType);
}

LY_RESULT lyGetPannablePanEventParams(LY_CONSTHANDLE hBehavior, LY_PANNABLEPANEVENTPARAMS* pEventParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventParams, "pEventParams", Hooks::GetPannablePanEventParams);
}

LY_RESULT lyGetPannablePanEventParams_impl(LY_CONSTHANDLE hBehavior, LY_PANNABLEPANEVENTPARAMS* pEventParams) {
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_PANNABLE, *pEventParams, kPanEvent, kPan);
}

LY_RESULT lyGetPannableStepEventParams(LY_CONSTHANDLE hBehavior, LY_PANNABLESTEPEVENTPARAMS* pEventParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventParams, "pEventParams", Hooks::GetPannableStepEventParams);
}

LY_RESULT lyGetPannableStepEventParams_impl(LY_CONSTHANDLE hBehavior, LY_PANNABLESTEPEVENTPARAMS* pEventParams) {
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_PANNABLE, *pEventParams, kStepEvent, kStep);
}

LY_RESULT lyGetPannableHandsFreeEventParams(LY_CONSTHANDLE hBehavior, LY_PANNABLEHANDSFREEEVENTPARAMS* pEventParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventParams, "pEventParams",
                                  Hooks::GetPannableHandsFreeEventParams);
}

LY_RESULT lyGetPannableHandsFreeEventParams_impl(LY_CONSTHANDLE hBehavior,
                                                 LY_PANNABLEHANDSFREEEVENTPARAMS* pEventParams) {
    // The kind test matters most here: the parameter bag uses the name "PanHandsFree" too, and
    // without the test the field could be taken from a bag that is no hands-free event.
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_PANNABLE, *pEventParams, kHandsFreeEvent, kHandsFree);
}

LY_RESULT lySetGazePointDataBehaviorParams(LY_HANDLE hBehavior, const LY_GAZEPOINTDATAPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::SetGazePointDataBehaviorParams);
}

LY_RESULT lySetGazePointDataBehaviorParams_impl(LY_HANDLE hBehavior, const LY_GAZEPOINTDATAPARAMS* pParams) {
    // With a single entry in the table, this writes one property into the bag.
    return WriteFields(hBehavior, LY_BEHAVIORTYPE_GAZEPOINTDATA, *pParams, kGazePointDataParams);
}

LY_RESULT lyGetGazePointDataBehaviorParams(LY_CONSTHANDLE hBehavior, LY_GAZEPOINTDATAPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::GetGazePointDataBehaviorParams);
}

LY_RESULT lyGetGazePointDataBehaviorParams_impl(LY_CONSTHANDLE hBehavior, LY_GAZEPOINTDATAPARAMS* pParams) {
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_GAZEPOINTDATA, *pParams, kGazePointDataParams);
}

LY_RESULT lySetGazeAwareBehaviorParams(LY_HANDLE hBehavior, const LY_GAZEAWAREPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::SetGazeAwareBehaviorParams);
}

LY_RESULT lySetGazeAwareBehaviorParams_impl(LY_HANDLE hBehavior, const LY_GAZEAWAREPARAMS* pParams) {
    return WriteFields(hBehavior, LY_BEHAVIORTYPE_GAZEAWARE, *pParams, kGazeAwareParams);
}

LY_RESULT lyGetGazeAwareBehaviorParams(LY_CONSTHANDLE hBehavior, LY_GAZEAWAREPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::GetGazeAwareBehaviorParams);
}

LY_RESULT lyGetGazeAwareBehaviorParams_impl(LY_CONSTHANDLE hBehavior, LY_GAZEAWAREPARAMS* pParams) {
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_GAZEAWARE, *pParams, kGazeAwareParams);
}

LY_RESULT lySetFixationDataBehaviorParams(LY_HANDLE hBehavior, const LY_FIXATIONDATAPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::SetFixationDataBehaviorParams);
}

LY_RESULT lySetFixationDataBehaviorParams_impl(LY_HANDLE hBehavior, const LY_FIXATIONDATAPARAMS* pParams) {
    // The event bag uses "FixationDataMode" as well, so a rename in the parameter table has to be
    // matched in kFixationDataEvent if both are to keep the same name.
    return WriteFields(hBehavior, LY_BEHAVIORTYPE_FIXATIONDATA, *pParams, kFixationDataParams);
}

LY_RESULT lyGetFixationDataBehaviorParams(LY_CONSTHANDLE hBehavior, LY_FIXATIONDATAPARAMS* pParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pParams, "pParams", Hooks::GetFixationDataBehaviorParams);
}

LY_RESULT lyGetFixationDataBehaviorParams_impl(LY_CONSTHANDLE hBehavior, LY_FIXATIONDATAPARAMS* pParams) {
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_FIXATIONDATA, *pParams, kFixationDataParams);
}

LY_RESULT lyGetFixationDataEventParams(LY_CONSTHANDLE hBehavior, LY_FIXATIONDATAEVENTPARAMS* pEventParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventParams, "pEventParams", Hooks::GetFixationDataEventParams);
}

LY_RESULT lyGetFixationDataEventParams_impl(LY_CONSTHANDLE hBehavior, LY_FIXATIONDATAEVENTPARAMS* pEventParams) {
    // The event type is an ordinary field here, not a filter: each fixation event is delivered
    // whatever its type, and the caller tells them apart by EventType.
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_FIXATIONDATA, *pEventParams, kFixationDataEvent);
}

LY_RESULT lyGetGazePointDataEventParams(LY_CONSTHANDLE hBehavior, LY_GAZEPOINTDATAEVENTPARAMS* pEventParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventParams, "pEventParams",
                                  Hooks::GetGazePointDataEventParams);
}

LY_RESULT lyGetGazePointDataEventParams_impl(LY_CONSTHANDLE hBehavior, LY_GAZEPOINTDATAEVENTPARAMS* pEventParams) {
    // The Timestamp filled in here comes from the "Data" bag, while lyGetBehaviorEventTimestamp
    // reads the one on the behavior itself.
    return ReadFields(hBehavior, LY_BEHAVIORTYPE_GAZEPOINTDATA, *pEventParams, kGazePointDataEvent);
}

LY_RESULT lyGetEyePositionDataEventParams(LY_CONSTHANDLE hBehavior, LY_EYEPOSITIONDATAEVENTPARAMS* pEventParams) {
    return EnterBehaviorOperation(__func__, hBehavior, pEventParams, "pEventParams",
                                  Hooks::GetEyePositionDataEventParams);
}

// The flags are the one place where values are not passed through: any
// non-zero flag reads as 1.
LY_RESULT lyGetEyePositionDataEventParams_impl(LY_CONSTHANDLE hBehavior, LY_EYEPOSITIONDATAEVENTPARAMS* pEventParams) {
    ScopedHandle bag;
    // Opened by hand instead of through ReadFields, since the nested position bags and the
    // normalized flags do not fit a flat field table.
    OpenDataBag(hBehavior, LY_BEHAVIORTYPE_EYEPOSITIONDATA, bag);
    ReadRealProperty(bag.Get(), "Timestamp", &pEventParams->Timestamp);
    int left = 0;
    int right = 0;
    // Read into plain ints so that the stored number can be reduced to a flag first: a stored 2
    // becomes LY_TRUE.
    ReadIntegerProperty(bag.Get(), "HasLeftEyePosition", &left);
    ReadIntegerProperty(bag.Get(), "HasRightEyePosition", &right);
    pEventParams->HasLeftEyePosition = left != 0 ? LY_TRUE : LY_FALSE;
    pEventParams->HasRightEyePosition = right != 0 ? LY_TRUE : LY_FALSE;
    // Both flags must already be in the structure, because ReadEye takes them from there. With
    // left 1, right 0 and no normalized left bag, the left position is read, its normalized values
    // are NaN and all six right values are 0.0.
    ReadEye(bag.Get(), *pEventParams, kLeftEye);
    ReadEye(bag.Get(), *pEventParams, kRightEye);
    return LY_RESULT_OK;
}

LY_RESULT lyGetBehaviorEventTimestamp(LY_CONSTHANDLE hBehavior, double* pTimestamp) {
    return EnterBehaviorOperation(__func__, hBehavior, pTimestamp, "pTimestamp", Hooks::GetBehaviorEventTimestamp);
}

// The behavior's own "Timestamp", not the one its event bag may hold; any
// type of behavior has one.
LY_RESULT lyGetBehaviorEventTimestamp_impl(LY_CONSTHANDLE hBehavior, double* pTimestamp) {
    // Reads from the behavior handle with no type check and without opening "Data", so it works
    // even for a behavior that has no event bag.
    ReadRealProperty(hBehavior, "Timestamp", pTimestamp);
    return LY_RESULT_OK;
}
