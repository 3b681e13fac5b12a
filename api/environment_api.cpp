// The environment family.
#include "api/frame.h"
#include "api/hooks.h"
#include "api/invalid_argument_handler.h"
#include "api/validators.h"
#include "environment/environment.h"

using namespace Lyra;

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
    Environment::Initialize(overrideFlags, pThreadingModel, pLoggingModel, pSchedulingModel);
    return LY_RESULT_OK;
}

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

LY_RESULT lyIsLyraInitialized_impl(LY_BOOL* pInitialized) {
    *pInitialized = Environment::Current() != nullptr ? LY_TRUE : LY_FALSE;
    return LY_RESULT_OK;
}

LY_RESULT lySetInvalidArgumentHandler(LY_INVALIDARGUMENTHANDLER handler, void* userParam) {
    return Enter(__func__, [&](const char*) { return Hooks::SetInvalidArgumentHandler(handler, userParam); });
}

LY_RESULT lySetInvalidArgumentHandler_impl(LY_INVALIDARGUMENTHANDLER handler, void* userParam) {
    StoreInvalidArgumentHandler(handler, userParam);
    return LY_RESULT_OK;
}
