// The asynchronous-data family: what a completion or handler received.
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "objects/async_data.h"
#include "objects/shared_readers.h"

using namespace Lyra;

LY_RESULT lyGetAsyncDataResultCode(LY_CONSTHANDLE hAsyncData, LY_RESULT* pResult) {
    return Enter(__func__, [&](const char* fn) {
        // The implementation writes through pResult without a test of its own, so null has to be
        // stopped before the hook runs.
        CheckArgumentNotNull(pResult, fn, "pResult");
        ValidateAsyncDataHandle(hAsyncData, fn);
        return Hooks::GetAsyncDataResultCode(hAsyncData, pResult);
    });
}

// A missing or non-integer "Result" is an expected miss: returned, not logged.
LY_RESULT lyGetAsyncDataResultCode_impl(LY_CONSTHANDLE hAsyncData, LY_RESULT* pResult) {
    int code = 0;
    // On a miss, *pResult is not written.
    if (!AsyncData::Get(hAsyncData)->GetResultCode(code)) return LY_RESULT_NOTFOUND;
    *pResult = static_cast<LY_RESULT>(code);
    // This says that a code was read, not that the operation succeeded; the code in *pResult may
    // itself be a failure.
    return LY_RESULT_OK;
}

LY_RESULT lyGetAsyncDataContent(LY_CONSTHANDLE hAsyncData, LY_HANDLE* phObject) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phObject, fn, "phObject");
        ValidateAsyncDataHandle(hAsyncData, fn);
        return Hooks::GetAsyncDataContent(hAsyncData, phObject);
    });
}

LY_RESULT lyGetAsyncDataContent_impl(LY_CONSTHANDLE hAsyncData, LY_HANDLE* phObject) {
    const auto content = AsyncData::Get(hAsyncData)->GetContent();
    // Completed without content is a miss too, and *phObject is then left as the caller passed it.
    if (!content) return LY_RESULT_NOTFOUND;
    *phObject = content->GetHandle();
    return LY_RESULT_OK;
}
