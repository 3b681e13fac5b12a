// The query family: the region and the windows that an engine query asks
// about.
#include "api/common/size_protocol.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "objects/query.h"
#include "objects/shared_readers.h"

using namespace Lyra;

LY_RESULT lyGetQueryBounds(LY_CONSTHANDLE hQuery, LY_HANDLE* phBounds) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phBounds, fn, "phBounds");
        ValidateQueryHandle(hQuery, fn);
        return Hooks::GetQueryBounds(hQuery, phBounds);
    });
}

// Clears the output before the lookup, so a query without bounds returns 8 and leaves an empty
// handle rather than a stale one.
LY_RESULT lyGetQueryBounds_impl(LY_CONSTHANDLE hQuery, LY_HANDLE* phBounds) {
    *phBounds = LY_EMPTY_HANDLE;
    return HandOutObject(Query::Get(hQuery)->GetBounds(), phBounds);
}

LY_RESULT lyGetQueryWindowIdCount(LY_CONSTHANDLE hQuery, int* pWindowIdsCount) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pWindowIdsCount, fn, "pWindowIdsCount");
        ValidateQueryHandle(hQuery, fn);
        return Hooks::GetQueryWindowIdCount(hQuery, pWindowIdsCount);
    });
}

// Returns OK with 0 for a query that arrived without a window list, so a caller's loop from 0 up
// to the count simply does nothing.
LY_RESULT lyGetQueryWindowIdCount_impl(LY_CONSTHANDLE hQuery, int* pWindowIdsCount) {
    *pWindowIdsCount = Query::Get(hQuery)->GetWindowIdCount();
    return LY_RESULT_OK;
}

// The lower end of the index is checked here, the upper end only when the id is looked up. With
// two ids, 0 and 1 succeed, -1 fails the check and 2 gives 8 from GetWindowId.
LY_RESULT lyGetQueryWindowId(LY_CONSTHANDLE hQuery, int windowIdIndex, char* pWindowId, int* pWindowIdSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pWindowId, pWindowIdSize, fn, "pWindowId", "pWindowIdSize");
        CheckNotLessThan(windowIdIndex, 0, fn, "windowIdIndex");
        ValidateQueryHandle(hQuery, fn);
        return Hooks::GetQueryWindowId(hQuery, windowIdIndex, pWindowId, pWindowIdSize);
    });
}

LY_RESULT lyGetQueryWindowId_impl(LY_CONSTHANDLE hQuery, int windowIdIndex, char* pWindowId, int* pWindowIdSize) {
    return CopyStringToBuffer(Query::Get(hQuery)->GetWindowId(windowIdIndex), pWindowId, pWindowIdSize);
}
