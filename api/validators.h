// The argument checks of the entry points. Each fails through
// ThrowInvalidArgument with its fixed detail text and returns the value it
// validated.
#pragma once

#include <cstdint>
#include <string>

#include "api/common/exceptions.h"
#include "lyra/client.h"

namespace Lyra {

// T is deduced from the caller's pointer, so the checked pointer comes back in its own type and
// the check can wrap an argument in place.
template <class T>
T* CheckArgumentNotNull(T* value, const char* functionName, const char* parameterName) {
    if (value == nullptr) ThrowInvalidArgument(functionName, parameterName, "The argument was NULL.");
    return value;
}

const char* CheckArgumentNotEmpty(const char* text, const char* functionName, const char* parameterName);
LY_BOOL CheckArgumentIsBool(LY_BOOL value, const char* functionName, const char* parameterName);
int32_t CheckArgumentIsTicket(int32_t ticket, const char* functionName, const char* parameterName);
// The size arrives as a pointer next to the buffer, so a failure can concern either argument; that
// is why both names are passed.
void CheckArgumentStringBuffer(const char* buffer, const int32_t* size, const char* functionName,
                               const char* bufferName, const char* sizeName);
void CheckArgumentBuffer(const void* buffer, const int32_t* size, const char* functionName, const char* bufferName,
                         const char* sizeName);
// Overloads are told apart by argument count: five select this one, four the integer one below. A
// four-argument call with doubles still compiles, but each is cut to int32_t first, so 0.5 would
// be tested as 0.
double CheckNotLessThan(double value, double minimum, bool allowEqual, const char* functionName,
                        const char* parameterName);
// The same test for counts, which are written as integers in the detail.
int32_t CheckNotLessThan(int32_t value, int32_t minimum, const char* functionName, const char* parameterName);
// A count that must exceed the minimum; its failure names the minimum with
// the same text.
int32_t CheckGreaterThan(int32_t value, int32_t minimum, const char* functionName, const char* parameterName);

// The caller has to set its variable to LY_EMPTY_HANDLE before the call. Refusing anything else
// keeps an entry point from overwriting a handle that the caller may still have to release.
template <class H>
H* CheckEmptyOutHandle(H* outHandle, const char* functionName, const char* parameterName) {
    // This has to come first, because the next test reads through the pointer.
    CheckArgumentNotNull(outHandle, functionName, parameterName);
    if (*outHandle != LY_EMPTY_HANDLE) {
        ThrowInvalidArgument(functionName, parameterName,
                             "The argument was not an empty handle which is required for assignment.");
    }
    return outHandle;
}

// ---- handles ---------------------------------------------------------------

struct HandleKind {
    const char* parameterName;
    // The rows below use LY_OBJECT_TAG_BASE with a number from 1 to 12, or a tag of their own for
    // contexts and properties.
    uint32_t tag;
    const char* typeName;
};

// Taking const void* lets one ordinary function serve the templates below, whatever handle type
// they are called with.
void ValidateTaggedHandle(const void* handle, const char* functionName, const HandleKind& kind);
void ValidateAnyInteractionObject(const void* handle, const char* functionName, const char* parameterName);

// For calls that accept more than one kind of object: no HandleKind is passed, so the caller
// supplies the parameter name itself.
template <class H>
H ValidateInteractionObjectHandle(H handle, const char* functionName, const char* parameterName) {
    ValidateAnyInteractionObject(handle, functionName, parameterName);
    return handle;
}

// One row per handle kind: name, parameter name, tag, type name. The numbers are OR-ed into the
// base, so the tags differ as long as the low four bits of the base are clear. A new row needs an
// unused number.
#define LY_HANDLE_VALIDATORS(X)                                               \
    X(Snapshot, "hSnapshot", LY_OBJECT_TAG_BASE | 1, "Snapshot")              \
    X(Interactor, "hInteractor", LY_OBJECT_TAG_BASE | 2, "Interactor")        \
    X(Query, "hQuery", LY_OBJECT_TAG_BASE | 3, "Query")                       \
    X(InteractionEvent, "hEvent", LY_OBJECT_TAG_BASE | 4, "InteractionEvent") \
    X(Behavior, "hBehavior", LY_OBJECT_TAG_BASE | 5, "Behavior")              \
    X(Bounds, "hBounds", LY_OBJECT_TAG_BASE | 6, "Bounds")                    \
    X(PropertyBag, "hBag", LY_OBJECT_TAG_BASE | 7, "PropertyBag")             \
    X(Command, "hCommand", LY_OBJECT_TAG_BASE | 8, "Command")                 \
    X(StateBag, "hStateBag", LY_OBJECT_TAG_BASE | 9, "StateBag")              \
    X(Notification, "hNotification", LY_OBJECT_TAG_BASE | 10, "Notification") \
    X(Mask, "hMask", LY_OBJECT_TAG_BASE | 11, "Mask")                         \
    X(AsyncData, "hAsyncData", LY_OBJECT_TAG_BASE | 12, "AsyncData")          \
    X(Context, "hContext", LY_CONTEXT_TAG, "Context")                         \
    X(Property, "hProperty", LY_PROPERTY_TAG, "Property")

// The Query row, for instance, becomes the constant kQueryHandle and the template
// ValidateQueryHandle. The constants are inline, so all sources that include this header share one
// definition.
#define LY_DECLARE_HANDLE_VALIDATOR(Name, Parameter, Tag, TypeName)        \
    inline constexpr HandleKind k##Name##Handle{Parameter, Tag, TypeName}; \
    template <class H>                                                     \
    H Validate##Name##Handle(H handle, const char* functionName) {         \
        ValidateTaggedHandle(handle, functionName, k##Name##Handle);       \
        return handle;                                                     \
    }
LY_HANDLE_VALIDATORS(LY_DECLARE_HANDLE_VALIDATOR)
#undef LY_DECLARE_HANDLE_VALIDATOR

// A context handle validated under another parameter name ("phContext").
template <class H>
H ValidateContextHandle(H handle, const char* functionName, const char* parameterName) {
    // Only the parameter name is replaced; tag and type name come from kContextHandle, so both
    // ways of checking a context agree. The HandleKind is a temporary that ends with this call.
    ValidateTaggedHandle(handle, functionName, HandleKind{parameterName, kContextHandle.tag, kContextHandle.typeName});
    return handle;
}

// ---- enumerations ----------------------------------------------------------

struct EnumRange {
    const char* parameterName;
    const char* typeName;
    // The highest value that passes; the lowest is 1 for all ranges.
    uint32_t largest;
};

// Tested as (value - 1) unsigned, so 0 and negative values fail too.
void CheckEnumValue(int32_t value, const char* functionName, const EnumRange& range);

// With a largest value of 2, as for boundsType, 1 and 2 become 0 and 1 and pass, 3 becomes 2 and
// fails, and 0 wraps to 4294967295 and fails. This tests a range, not membership: a messageType of
// 500 passes whether or not the enumeration names it.
#define LY_ENUM_RANGES(X)                                                     \
    X(LogLevel, LY_LOGLEVEL, "level", 4)                                      \
    X(MessageType, LY_MESSAGETYPE, "messageType", 10000003)                   \
    X(BehaviorType, LY_BEHAVIORTYPE, "behaviorType", 10000002)                \
    X(BoundsType, LY_BOUNDSTYPE, "boundsType", 2)                             \
    X(MaskType, LY_MASKTYPE, "maskType", 1)                                   \
    X(CommandType, LY_COMMANDTYPE, "commandType", 14)                         \
    X(ActionType, LY_ACTIONTYPE, "actionType", 9)                             \
    X(ConfigurationTool, LY_CONFIGURATIONTOOL, "ConfigurationTool", 10000001) \
    X(PropertyBagType, LY_PROPERTYBAGTYPE, "type", 2)

// #Type turns the enumeration's name into the text for the failure, so the two cannot drift apart.
// The generated function casts to int32_t for the shared check but returns the value in its own
// enumeration type.
#define LY_DECLARE_RANGE_CHECK(Name, Type, Parameter, Largest)                     \
    inline constexpr EnumRange k##Name##Range{Parameter, #Type, Largest};          \
    inline Type Check##Name##Range(Type value, const char* functionName) {         \
        CheckEnumValue(static_cast<int32_t>(value), functionName, k##Name##Range); \
        return value;                                                              \
    }
LY_ENUM_RANGES(LY_DECLARE_RANGE_CHECK)
#undef LY_DECLARE_RANGE_CHECK

}  // namespace Lyra
