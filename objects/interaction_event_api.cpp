// The interaction-event family: which interactor an event is for and the
// behaviors it carries, each read further with the behavior family.
#include "api/common/size_protocol.h"
#include "api/frame.h"
#include "api/handle_array.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "objects/interaction_event.h"
#include "objects/shared_readers.h"

using namespace Lyra;

LY_RESULT lyGetEventInteractorId(LY_CONSTHANDLE hEvent, char* pInteractorId, int* pInteractorIdSize) {
    return Enter(__func__, [&](const char* fn) {
        // Buffer problems are reported ahead of a bad event handle, because the first failing
        // check ends the call.
        CheckArgumentStringBuffer(pInteractorId, pInteractorIdSize, fn, "pInteractorId", "pInteractorIdSize");
        ValidateInteractionEventHandle(hEvent, fn);
        return Hooks::GetEventInteractorId(hEvent, pInteractorId, pInteractorIdSize);
    });
}

LY_RESULT lyGetEventInteractorId_impl(LY_CONSTHANDLE hEvent, char* pInteractorId, int* pInteractorIdSize) {
    // The id arrives as a temporary string and its text is copied out, so the caller's buffer does
    // not depend on the event afterwards.
    return CopyStringToBuffer(InteractionEvent::Get(hEvent)->GetInteractorId(), pInteractorId, pInteractorIdSize);
}

LY_RESULT lyGetEventBehavior(LY_CONSTHANDLE hEvent, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType) {
    return Enter(__func__, [&](const char* fn) {
        // The range is tested before a key is formed from the type, so an out-of-range type is an
        // argument error and not a behavior that was not found.
        CheckBehaviorTypeRange(behaviorType, fn);
        CheckEmptyOutHandle(phBehavior, fn, "phBehavior");
        ValidateInteractionEventHandle(hEvent, fn);
        return Hooks::GetEventBehavior(hEvent, phBehavior, behaviorType);
    });
}

// An event without a behavior of that type is an expected answer, not a
// failure: returned, not logged.
LY_RESULT lyGetEventBehavior_impl(LY_CONSTHANDLE hEvent, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType) {
    // GetBehavior returns an empty pointer when the list has no such key, and HandOutObject's
    // result for it is returned directly instead of going through ThrowIfFailed.
    return HandOutObject(InteractionEvent::Get(hEvent)->GetBehavior(behaviorType), phBehavior);
}

LY_RESULT lyGetEventBehaviors(LY_CONSTHANDLE hEvent, LY_HANDLE* phBehaviors, int* pBehaviorsSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentBuffer(phBehaviors, pBehaviorsSize, fn, "phBehaviors", "pBehaviorsSize");
        ValidateInteractionEventHandle(hEvent, fn);
        return Hooks::GetEventBehaviors(hEvent, phBehaviors, pBehaviorsSize);
    });
}

LY_RESULT lyGetEventBehaviors_impl(LY_CONSTHANDLE hEvent, LY_HANDLE* phBehaviors, int* pBehaviorsSize) {
    // The vector holds shared pointers, which keep the behaviors alive until their handles have
    // been copied. They come in the order received, not sorted by type.
    return CopyHandlesToArray(InteractionEvent::Get(hEvent)->GetBehaviors(), phBehaviors, pBehaviorsSize);
}
