// The mask family: an interactor's mask, a grid of byte cells, and the
// mask bounds that place it. Both reach the engine with the interactor.
#include <cstdint>

#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "objects/interactor.h"
#include "objects/property.h"
#include "objects/shared_readers.h"

using namespace Lyra;

namespace {

constexpr int64_t kLargestMaskCells = 65536;

}  // namespace

LY_RESULT lyCreateMask(LY_HANDLE hInteractor, LY_HANDLE* phMask, LY_MASKTYPE maskType, int columnCount, int rowCount,
                       const unsigned char* pData) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pData, fn, "pData");
        CheckGreaterThan(rowCount, 0, fn, "rowCount");
        CheckGreaterThan(columnCount, 0, fn, "columnCount");
        CheckMaskTypeRange(maskType, fn);
        CheckEmptyOutHandle(phMask, fn, "phMask");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::CreateMask(hInteractor, phMask, maskType, columnCount, rowCount, pData);
    });
}

// The cell count is taken in 64 bits: two counts whose product wraps in 32
// bits would otherwise pass the limit and copy a wrong number of bytes.
// Called through its hook without the checks, a negative count has no cell
// count either and is refused the same way rather than read as a size.
LY_RESULT lyCreateMask_impl(LY_HANDLE hInteractor, LY_HANDLE* phMask, LY_MASKTYPE maskType, int columnCount,
                            int rowCount, const unsigned char* pData) {
    const int64_t cells = int64_t{rowCount} * columnCount;
    if (rowCount < 0 || columnCount < 0 || cells > kLargestMaskCells) return LY_RESULT_MASKTOOLARGE;
    *phMask = Interactor::Get(hInteractor)->CreateMask(maskType, columnCount, rowCount, pData)->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyRemoveMask(LY_HANDLE hInteractor) {
    return Enter(__func__, [&](const char* fn) {
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::RemoveMask(hInteractor);
    });
}

LY_RESULT lyRemoveMask_impl(LY_HANDLE hInteractor) {
    Interactor::Get(hInteractor)->mask->ClearValue();
    return LY_RESULT_OK;
}

LY_RESULT lyGetMask(LY_CONSTHANDLE hInteractor, LY_HANDLE* phMask) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phMask, fn, "phMask");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetMask(hInteractor, phMask);
    });
}

LY_RESULT lyGetMask_impl(LY_CONSTHANDLE hInteractor, LY_HANDLE* phMask) {
    return HandOutObject(Interactor::Get(hInteractor)->GetMask(), phMask);
}

// The buffer pair is deliberately not checked: a NULL size asks for the
// counts only, and a NULL buffer of any sufficient size receives nothing.
LY_RESULT lyGetMaskData(LY_CONSTHANDLE hMask, int* pColumnCount, int* pRowCount, unsigned char* pData, int* pDataSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pRowCount, fn, "pRowCount");
        CheckArgumentNotNull(pColumnCount, fn, "pColumnCount");
        ValidateMaskHandle(hMask, fn);
        return Hooks::GetMaskData(hMask, pColumnCount, pRowCount, pData, pDataSize);
    });
}

LY_RESULT lyGetMaskData_impl(LY_CONSTHANDLE hMask, int* pColumnCount, int* pRowCount, unsigned char* pData,
                             int* pDataSize) {
    const auto mask = Mask::Get(hMask);
    const int columns = mask->columnCount->GetIntegerValue();
    const int rows = mask->rowCount->GetIntegerValue();
    *pColumnCount = columns;
    *pRowCount = rows;
    if (pDataSize == nullptr) return LY_RESULT_OK;
    return mask->GetData(pData, pDataSize) ? LY_RESULT_OK : LY_RESULT_BUFFERTOOSMALL;
}

LY_RESULT lySetMaskBounds(LY_HANDLE hInteractor, const LY_RECT* pBounds) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pBounds, fn, "pBounds");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::SetMaskBounds(hInteractor, pBounds);
    });
}

// The mask bounds need no mask, and outlive its removal.
LY_RESULT lySetMaskBounds_impl(LY_HANDLE hInteractor, const LY_RECT* pBounds) {
    Interactor::Get(hInteractor)->SetMaskBounds(pBounds);
    return LY_RESULT_OK;
}

LY_RESULT lyClearMaskBounds(LY_HANDLE hInteractor) {
    return Enter(__func__, [&](const char* fn) {
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::ClearMaskBounds(hInteractor);
    });
}

LY_RESULT lyClearMaskBounds_impl(LY_HANDLE hInteractor) {
    Interactor::Get(hInteractor)->SetMaskBounds(nullptr);
    return LY_RESULT_OK;
}

LY_RESULT lyGetMaskBounds(LY_CONSTHANDLE hInteractor, LY_RECT* pBounds) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pBounds, fn, "pBounds");
        ValidateInteractorHandle(hInteractor, fn);
        return Hooks::GetMaskBounds(hInteractor, pBounds);
    });
}

// No mask bounds is an expected answer (8, not logged). A bag that lost one
// of its values fails without touching the caller's rectangle.
LY_RESULT lyGetMaskBounds_impl(LY_CONSTHANDLE hInteractor, LY_RECT* pBounds) {
    LY_RECT bounds{};
    if (!Interactor::Get(hInteractor)->GetMaskBounds(bounds)) return LY_RESULT_NOTFOUND;
    *pBounds = bounds;
    return LY_RESULT_OK;
}
