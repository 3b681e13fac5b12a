// The environment family.
#include "api/availability.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/invalid_argument_handler.h"
#include "api/validators.h"
#include "environment/environment.h"
#include "environment/mono_callbacks.h"
#include "platform/named_objects.h"

using namespace Lyra;

// Skips the environment check, which would refuse the very call that is meant to set the
// environment up.
LY_RESULT lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS overrideFlags, const LY_LOGGINGMODEL* pLoggingModel,
                           const LY_THREADINGMODEL* pThreadingModel, const LY_SCHEDULINGMODEL* pSchedulingModel,
                           void* pReserved) {
    return EnterWithoutEnvironment(__func__, [&](const char*) {
        return Hooks::InitializeLyra(overrideFlags, pLoggingModel, pThreadingModel, pSchedulingModel, pReserved);
    });
}

LY_RESULT lyInitializeLyra_impl(LY_LYRACOMPONENTOVERRIDEFLAGS overrideFlags, const LY_LOGGINGMODEL* pLoggingModel,
                                const LY_THREADINGMODEL* pThreadingModel, const LY_SCHEDULINGMODEL* pSchedulingModel,
                                void*) {
    // Initialize takes the threading model before the logging model, the reverse of this
    // function's own parameter order. The reserved pointer is ignored.
    Environment::Initialize(overrideFlags, pThreadingModel, pLoggingModel, pSchedulingModel);
    return LY_RESULT_OK;
}

// Needs an environment: the check in Enter fails the call before the hook is reached when there is
// none.
LY_RESULT lyUninitializeLyra(void) {
    return Enter(__func__, [&](const char*) { return Hooks::UninitializeLyra(); });
}

LY_RESULT lyUninitializeLyra_impl(void) {
    Environment::Uninitialize();
    return LY_RESULT_OK;
}

// Writing through NULL would crash the caller, so the pointer is checked
// even though this operation otherwise runs without an environment.
LY_RESULT lyIsLyraInitialized(LY_BOOL* pInitialized) {
    return EnterWithoutEnvironment(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pInitialized, fn, "pInitialized");
        return Hooks::IsLyraInitialized(pInitialized);
    });
}

// Writes without a null test of its own and relies on the one in the entry point, so code that
// calls this directly must pass a valid pointer.
LY_RESULT lyIsLyraInitialized_impl(LY_BOOL* pInitialized) {
    *pInitialized = Environment::Current() != nullptr ? LY_TRUE : LY_FALSE;
    return LY_RESULT_OK;
}

// Setting the handler needs an environment, although the stored handler lives outside it and stays
// in place after uninitialisation.
LY_RESULT lySetInvalidArgumentHandler(LY_INVALIDARGUMENTHANDLER handler, void* userParam) {
    return Enter(__func__, [&](const char*) { return Hooks::SetInvalidArgumentHandler(handler, userParam); });
}

// A NULL handler switches reporting off, since InvokeInvalidArgumentHandler returns early when
// none is stored. The handler and its parameter are replaced together.
LY_RESULT lySetInvalidArgumentHandler_impl(LY_INVALIDARGUMENTHANDLER handler, void* userParam) {
    StoreInvalidArgumentHandler(handler, userParam);
    return LY_RESULT_OK;
}

// Works without an environment, so an application can probe before it initialises. A NULL pointer
// raises before the hook runs, and the frame turns that into LY_RESULT_INVALIDARGUMENT.
LY_RESULT lyGetLyraAvailability(LY_LYRAAVAILABILITY* pLyraAvailability) {
    return EnterWithoutEnvironment(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pLyraAvailability, fn, "pLyraAvailability");
        return Hooks::GetLyraAvailability(pLyraAvailability);
    });
}

// Looks again at every call: the engine may have started or stopped.
LY_RESULT lyGetLyraAvailability_impl(LY_LYRAAVAILABILITY* pLyraAvailability) {
    // The mutex is tested first because it alone proves a running engine; the key only separates
    // the other two answers. No mutex but a key gives NOTRUNNING, and neither gives NOTAVAILABLE.
    if (Platform::NamedMutexExists(kEngineRunningMutexName)) {
        *pLyraAvailability = LY_LYRAAVAILABILITY_RUNNING;
    } else if (Platform::MachineKeyExistsIn32BitView(kEngineInstallationKeyPath)) {
        *pLyraAvailability = LY_LYRAAVAILABILITY_NOTRUNNING;
    } else {
        *pLyraAvailability = LY_LYRAAVAILABILITY_NOTAVAILABLE;
    }
    return LY_RESULT_OK;
}

// The name goes to the hook unchecked, so EnableMonoCallbacks decides whether it is acceptable.
LY_RESULT lyEnableMonoCallbacks(const char* monoModuleName) {
    return EnterWithoutEnvironment(__func__, [&](const char*) { return Hooks::EnableMonoCallbacks(monoModuleName); });
}

// A failure is returned, not raised: no handler call and no log line.
LY_RESULT lyEnableMonoCallbacks_impl(const char* monoModuleName) {
    return EnableMonoCallbacks(monoModuleName) ? LY_RESULT_OK : LY_RESULT_INVALIDARGUMENT;
}
