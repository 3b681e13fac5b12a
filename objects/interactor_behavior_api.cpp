// The interactor-behavior family: adding, finding, listing and removing an
// interactor's behaviors, one per type, and the shortcuts that add a
// behavior of one kind with its parameters in one call. The shortcuts are
// built on the entry points, each with its own frame and hook; while none of
// those hooks is replaced they run below the entry points, on the objects.
#include "api/below_frame.h"
#include "api/composite_writes.h"
#include "api/frame.h"
#include "api/handle_array.h"
#include "api/hooks.h"
#include "api/scoped_handle.h"
#include "api/validators.h"
#include "objects/interactor.h"
#include "objects/property_records.h"
#include "objects/shared_readers.h"

using namespace Lyra;

namespace {

// The type shared by the functions that store a behavior's parameters. CreateBehaviorWithParams
// deduces Params from both the pointer and the setter, so a setter for another parameter struct
// does not compile.
template <class Params>
using ParamsSetter = LY_RESULT (*)(LY_HANDLE hBehavior, const Params* pParams);

// The common front of the shortcuts. The name is passed in because __func__ here would give
// EnterShortcut instead of the exported function the caller used.
template <class Params, class Hook>
LY_RESULT EnterShortcut(const char* function, LY_HANDLE hInteractor, const Params* pParams, const Hook& hook) {
    return Enter(function, [&](const char* fn) {
        CheckArgumentNotNull(pParams, fn, "pParams");
        ValidateInteractorHandle(hInteractor, fn);
        return hook(hInteractor, pParams);
    });
}

template <class Params>
bool ShortcutRunsOwnImplementations() {
    return LY_RUNS_OWN_IMPLEMENTATION(GetInteractorBehavior) && LY_RUNS_OWN_IMPLEMENTATION(CreateInteractorBehavior) &&
           ParamsWritesRunOwnImplementations<Params>();
}

// The lookup's result: only a missing behavior lets the shortcut go on.
void RequireNoBehavior(LY_RESULT found) {
    if (found == LY_RESULT_OK) ThrowIfFailed(LY_RESULT_DUPLICATEBEHAVIOR);
    if (found != LY_RESULT_NOTFOUND) ThrowIfFailed(found);
}

// A behavior whose parameters cannot be stored leaves the interactor again,
// so that the call changes nothing when it fails and can be repeated.
template <class SetParams>
void SetParamsOrRemove(LY_HANDLE hInteractor, LY_BEHAVIORTYPE type, const SetParams& setParams) {
    try {
        setParams();
    } catch (...) {
        lyRemoveInteractorBehavior(hInteractor, type);
        throw;
    }
}

// The objects a shortcut makes: the behavior and its parameters' bag.
constexpr int32_t kShortcutObjects = 2;

// The steps below their entry points, on the objects: no handle of the
// behavior is made, so none is given back. The behavior's key and its
// parameters are taken from the pool at once, and the objects counted live
// in one step, where each took its own.
template <class Params>
void CreateBehaviorBelowFrames(LY_HANDLE hInteractor, LY_BEHAVIORTYPE type, const Params& params) {
    std::shared_ptr<Interactor> interactor;
    RequireNoBehavior(EnterWithoutEnvironment("lyGetInteractorBehavior", [&](const char*) {
        interactor = Interactor::Get(hInteractor);
        return interactor->FindBehavior(type) != nullptr ? LY_RESULT_OK : LY_RESULT_NOTFOUND;
    }));
    const PropertyRecords records(interactor->Owner(), 1 + ParamsFieldCount<Params>(), kShortcutObjects);
    std::shared_ptr<Behavior> behavior;
    RunBelowFrame("lyCreateInteractorBehavior", [&](const char*) {
        behavior = interactor->CreateBehavior(type);
        return LY_RESULT_OK;
    });
    SetParamsOrRemove(hInteractor, type, [&] { SetParamsBelowFrames(*behavior, params); });
}

template <class Params>
LY_RESULT CreateBehaviorWithParams(LY_HANDLE hInteractor, LY_BEHAVIORTYPE type, const Params* pParams,
                                   ParamsSetter<Params> setParams) {
    if (ShortcutRunsOwnImplementations<Params>()) {
        CreateBehaviorBelowFrames(hInteractor, type, *pParams);
        return LY_RESULT_OK;
    }
    ScopedHandle behavior;
    RequireNoBehavior(lyGetInteractorBehavior(hInteractor, behavior.Out(), type));
    ThrowIfFailed(lyCreateInteractorBehavior(hInteractor, behavior.Out(), type));
    SetParamsOrRemove(hInteractor, type, [&] { ThrowIfFailed(setParams(behavior.Get(), pParams)); });
    return LY_RESULT_OK;
}

}  // namespace

LY_RESULT lyCreateInteractorBehavior(LY_HANDLE hInteractor, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType) {
    return Enter(__func__, [&](const char* fn) {
        CheckBehaviorTypeRange(behaviorType, fn);
        // CreateBehaviorWithParams meets this rule on its second use of the same ScopedHandle
        // because a lookup that finds nothing leaves it empty.
        CheckEmptyOutHandle(phBehavior, fn, "phBehavior");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::CreateInteractorBehavior(hInteractor, phBehavior, behaviorType);
    });
}

LY_RESULT lyCreateInteractorBehavior_impl(LY_HANDLE hInteractor, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType) {
    *phBehavior = Interactor::Get(hInteractor)->CreateBehavior(behaviorType)->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyRemoveInteractorBehavior(LY_HANDLE hInteractor, LY_BEHAVIORTYPE behaviorType) {
    return Enter(__func__, [&](const char* fn) {
        CheckBehaviorTypeRange(behaviorType, fn);
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::RemoveInteractorBehavior(hInteractor, behaviorType);
    });
}

LY_RESULT lyRemoveInteractorBehavior_impl(LY_HANDLE hInteractor, LY_BEHAVIORTYPE behaviorType) {
    // Removing a type that is not there throws, so repeating a successful removal fails.
    Interactor::Get(hInteractor)->RemoveBehavior(behaviorType);
    return LY_RESULT_OK;
}

LY_RESULT lyGetInteractorBehavior(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType) {
    return Enter(__func__, [&](const char* fn) {
        CheckBehaviorTypeRange(behaviorType, fn);
        CheckEmptyOutHandle(phBehavior, fn, "phBehavior");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorBehavior(hInteractor, phBehavior, behaviorType);
    });
}

LY_RESULT lyGetInteractorBehavior_impl(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBehavior,
                                       LY_BEHAVIORTYPE behaviorType) {
    // FindBehavior gives null for a type the interactor lacks. The shortcuts depend on this coming
    // back as LY_RESULT_NOTFOUND; with another code they could not add anything.
    return HandOutObject(Interactor::Get(hInteractor)->FindBehavior(behaviorType), phBehavior);
}

LY_RESULT lyGetInteractorBehaviors(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBehaviors, int* pBehaviorsSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentBuffer(phBehaviors, pBehaviorsSize, fn, "phBehaviors", "pBehaviorsSize");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetInteractorBehaviors(hInteractor, phBehaviors, pBehaviorsSize);
    });
}

LY_RESULT lyGetInteractorBehaviors_impl(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBehaviors, int* pBehaviorsSize) {
    // The list is taken once per call, so the handles and the count come from the same set of
    // behaviors. It can differ by the next call if behaviors are added or removed in between.
    return CopyHandlesToArray(Interactor::Get(hInteractor)->GetBehaviors(), phBehaviors, pBehaviorsSize);
}

LY_RESULT lyCreateActivatableBehavior(LY_HANDLE hInteractor, const LY_ACTIVATABLEPARAMS* pParams) {
    return EnterShortcut(__func__, hInteractor, pParams, Hooks::CreateActivatableBehavior);
}

LY_RESULT lyCreateActivatableBehavior_impl(LY_HANDLE hInteractor, const LY_ACTIVATABLEPARAMS* pParams) {
    // The type constant and the setter must belong to the same kind. The compiler ties the setter
    // to the parameter struct but cannot check the constant.
    return CreateBehaviorWithParams(hInteractor, LY_BEHAVIORTYPE_ACTIVATABLE, pParams, &lySetActivatableBehaviorParams);
}

LY_RESULT lyCreatePannableBehavior(LY_HANDLE hInteractor, const LY_PANNABLEPARAMS* pParams) {
    return EnterShortcut(__func__, hInteractor, pParams, Hooks::CreatePannableBehavior);
}

LY_RESULT lyCreatePannableBehavior_impl(LY_HANDLE hInteractor, const LY_PANNABLEPARAMS* pParams) {
    // Goes through the exported functions, so the lookup, the creation and the setter each run
    // their own checks.
    return CreateBehaviorWithParams(hInteractor, LY_BEHAVIORTYPE_PANNABLE, pParams, &lySetPannableBehaviorParams);
}

LY_RESULT lyCreateGazePointDataBehavior(LY_HANDLE hInteractor, const LY_GAZEPOINTDATAPARAMS* pParams) {
    // A null pParams is turned down before the hook runs, so no behavior is created and then
    // removed again.
    return EnterShortcut(__func__, hInteractor, pParams, Hooks::CreateGazePointDataBehavior);
}

LY_RESULT lyCreateGazePointDataBehavior_impl(LY_HANDLE hInteractor, const LY_GAZEPOINTDATAPARAMS* pParams) {
    return CreateBehaviorWithParams(hInteractor, LY_BEHAVIORTYPE_GAZEPOINTDATA, pParams,
                                    &lySetGazePointDataBehaviorParams);
}

LY_RESULT lyCreateFixationDataBehavior(LY_HANDLE hInteractor, const LY_FIXATIONDATAPARAMS* pParams) {
    return EnterShortcut(__func__, hInteractor, pParams, Hooks::CreateFixationDataBehavior);
}

LY_RESULT lyCreateFixationDataBehavior_impl(LY_HANDLE hInteractor, const LY_FIXATIONDATAPARAMS* pParams) {
    // An interactor can have this behavior next to the gaze point one, as the two types have
    // separate keys.
    return CreateBehaviorWithParams(hInteractor, LY_BEHAVIORTYPE_FIXATIONDATA, pParams,
                                    &lySetFixationDataBehaviorParams);
}

LY_RESULT lyCreateGazeAwareBehavior(LY_HANDLE hInteractor, const LY_GAZEAWAREPARAMS* pParams) {
    return EnterShortcut(__func__, hInteractor, pParams, Hooks::CreateGazeAwareBehavior);
}

LY_RESULT lyCreateGazeAwareBehavior_impl(LY_HANDLE hInteractor, const LY_GAZEAWAREPARAMS* pParams) {
    // For example, on an interactor with no gaze-aware behavior the lookup returns
    // LY_RESULT_NOTFOUND, the behavior is created and its parameters are stored. The same call
    // again finds it and fails with LY_RESULT_DUPLICATEBEHAVIOR, leaving the first parameters as
    // they were.
    return CreateBehaviorWithParams(hInteractor, LY_BEHAVIORTYPE_GAZEAWARE, pParams, &lySetGazeAwareBehaviorParams);
}
