// The bounds family: the type of bounds, and the rectangle of rectangular
// bounds, written, read and tested for an intersection. Built on the
// generic object and property entry points, each with its own frame.
#include "api/below_frame.h"
#include "api/composite_writes.h"
#include "api/frame.h"
#include "api/hooks.h"
#include "api/property_calls.h"
#include "api/scoped_handle.h"
#include "api/validators.h"
#include "objects/bounds.h"
#include "objects/shared_readers.h"

using namespace Lyra;

namespace {

void RequireRectangular(int32_t type) {
    if (type != LY_BOUNDSTYPE_RECTANGULAR) throw APIException("Invalid bounds type", LY_RESULT_INVALIDBOUNDSTYPE);
}

void CheckBoundsType(LY_CONSTHANDLE hBounds) {
    LY_BOUNDSTYPE type{};
    // Goes through the public entry point, so the handle is validated and the hook for the type is
    // honoured.
    ThrowIfFailed(lyGetBoundsType(hBounds, &type));
    RequireRectangular(type);
}

// The counterpart for callers that already hold the object. It reads the property without passing
// through Hooks::GetBoundsType, so it fits only where that hook runs the library's own
// implementation.
void CheckBoundsType(const Bounds& bounds) {
    int32_t type = 0;
    RunBelowFrame("lyGetBoundsType", [&](const char*) {
        type = ReadKindProperty(bounds);
        return LY_RESULT_OK;
    });
    RequireRectangular(type);
}

// The order matters: the handle paths pair these names by index with the values x, y, width,
// height and with the output pointers.
constexpr const char* kRectangleNames[] = {"X", "Y", "Width", "Height"};

void CheckRectangleSize(double width, double height, const char* functionName) {
    // Height is checked before width, so it is the one reported when both are refused.
    CheckNotLessThan(height, 0.0, false, functionName, "height");
    CheckNotLessThan(width, 0.0, false, functionName, "width");
}

// Tells whether WriteRectangle may replace the calls made through handles. It bypasses the hooks
// for the type and for the steps, so a replacement of any of them would otherwise be skipped
// silently.
bool RectangleWriteRunsOwnImplementations() {
    return LY_RUNS_OWN_IMPLEMENTATION(GetBoundsType) && StepsRunOwnImplementations();
}

// lySetRectangularBoundsData_impl below the entry points of its steps.
void WriteRectangle(Bounds& bounds, double x, double y, double width, double height) {
    // The type is checked before the bag is replaced, so bounds of another type keep their data.
    CheckBoundsType(bounds);
    const auto bag = ReplaceDataBag(bounds, *bounds.data);
    const NumberProperty values[] = {{kRectangleNames[0], LY_PROPERTYVALUETYPE_REAL, x},
                                     {kRectangleNames[1], LY_PROPERTYVALUETYPE_REAL, y},
                                     {kRectangleNames[2], LY_PROPERTYVALUETYPE_REAL, width},
                                     {kRectangleNames[3], LY_PROPERTYVALUETYPE_REAL, height}};
    AddNumberProperties(*bag, values);
}

// Each value is stored as soon as it is read, so a read that fails part-way
// leaves the ones before it.
void GetRectangleFromPropertyBag(LY_CONSTHANDLE bag, double* pX, double* pY, double* pWidth, double* pHeight) {
    // Same order as kRectangleNames, so that index i picks the matching output.
    double* outputs[] = {pX, pY, pWidth, pHeight};
    for (int i = 0; i < 4; ++i) {
        lyProperty* property = nullptr;
        ThrowIfFailed(lyGetProperty(bag, &property, kRectangleNames[i]));
        ThrowIfFailed(lyGetPropertyValueAsReal(property, outputs[i]));
    }
}

}  // namespace

LY_RESULT lyGetBoundsType(LY_CONSTHANDLE hBounds, LY_BOUNDSTYPE* pBoundsType) {
    return Enter(__func__, [&](const char* fn) {
        // The output pointer is checked before the handle, so a call that is wrong in both reports
        // the pointer.
        CheckArgumentNotNull(pBoundsType, fn, "pBoundsType");
        ValidateBoundsHandle(hBounds, fn);
        return Hooks::GetBoundsType(hBounds, pBoundsType);
    });
}

LY_RESULT lyGetBoundsType_impl(LY_CONSTHANDLE hBounds, LY_BOUNDSTYPE* pBoundsType) {
    return ReadKindProperty(hBounds, pBoundsType);
}

LY_RESULT lySetRectangularBoundsData(LY_HANDLE hBounds, double x, double y, double width, double height) {
    return Enter(__func__, [&](const char* fn) {
        // Only the sizes are checked here; x and y are passed on as they are, so a rectangle may
        // start at negative coordinates.
        CheckRectangleSize(width, height, fn);
        ValidateBoundsHandle(hBounds, fn);
        return Hooks::SetRectangularBoundsData(hBounds, x, y, width, height);
    });
}

// The new bag is in "Data" before it is filled: the previous rectangle is
// gone even when filling fails.
LY_RESULT lySetRectangularBoundsData_impl(LY_HANDLE hBounds, double x, double y, double width, double height) {
    // Both branches do the same work in the same order: check the type, replace the bag, add the
    // four reals. The first works on the object itself, the second takes each step through handles
    // so that replaced hooks are still called.
    if (RectangleWriteRunsOwnImplementations()) {
        WriteRectangle(*Bounds::Get(hBounds), x, y, width, height);
        return LY_RESULT_OK;
    }
    CheckBoundsType(hBounds);
    ScopedHandle bag;
    ReplaceDataBag(hBounds, bag);
    const double values[] = {x, y, width, height};
    for (int i = 0; i < 4; ++i) AddRealProperty(bag.Get(), kRectangleNames[i], values[i]);
    return LY_RESULT_OK;
}

LY_RESULT lySetRectangularBoundsDataRect(LY_HANDLE hBounds, const LY_RECT* pRect) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pRect, fn, "pRect");
        ValidateBoundsHandle(hBounds, fn);
        return Hooks::SetRectangularBoundsDataRect(hBounds, pRect);
    });
}

LY_RESULT lySetRectangularBoundsDataRect_impl(LY_HANDLE hBounds, const LY_RECT* pRect) {
    // The size checks and the other hook are reached through this nested public call, which is why
    // the entry point for the rectangle does not check sizes itself.
    ThrowIfFailed(lySetRectangularBoundsData(hBounds, pRect->X, pRect->Y, pRect->Width, pRect->Height));
    return LY_RESULT_OK;
}

// Covers the whole chain that SetRectangleBelowFrames bypasses: the hook for the rectangle, the
// hook for the four values, and those beneath WriteRectangle. It has to be true before that
// function is used in place of the public call.
bool Lyra::RectangleWritesRunOwnImplementations() {
    return LY_RUNS_OWN_IMPLEMENTATION(SetRectangularBoundsDataRect) &&
           LY_RUNS_OWN_IMPLEMENTATION(SetRectangularBoundsData) && RectangleWriteRunsOwnImplementations();
}

void Lyra::SetRectangleBelowFrames(Bounds& bounds, const LY_RECT& rect) {
    // The two nested frames mirror the public calls, where the rectangle form calls the form with
    // four values. The size check takes its function name from the inner one, as it does on the
    // public path.
    RunBelowFrame("lySetRectangularBoundsDataRect", [&](const char*) {
        RunBelowFrame("lySetRectangularBoundsData", [&](const char* fn) {
            CheckRectangleSize(rect.Width, rect.Height, fn);
            WriteRectangle(bounds, rect.X, rect.Y, rect.Width, rect.Height);
            return LY_RESULT_OK;
        });
        return LY_RESULT_OK;
    });
}

LY_RESULT lyGetRectangularBoundsData(LY_CONSTHANDLE hBounds, double* pX, double* pY, double* pWidth, double* pHeight) {
    return Enter(__func__, [&](const char* fn) {
        // All four outputs are required, even from a caller that wants just one. They are checked
        // from last to first, so with several null the rightmost is reported.
        CheckArgumentNotNull(pHeight, fn, "pHeight");
        CheckArgumentNotNull(pWidth, fn, "pWidth");
        CheckArgumentNotNull(pY, fn, "pY");
        CheckArgumentNotNull(pX, fn, "pX");
        ValidateBoundsHandle(hBounds, fn);
        return Hooks::GetRectangularBoundsData(hBounds, pX, pY, pWidth, pHeight);
    });
}

LY_RESULT lyGetRectangularBoundsData_impl(LY_CONSTHANDLE hBounds, double* pX, double* pY, double* pWidth,
                                          double* pHeight) {
    // Checked before "Data" is read, because the four reals are expected there for rectangular
    // bounds alone.
    CheckBoundsType(hBounds);
    lyProperty* data = nullptr;
    ThrowIfFailed(lyGetProperty(hBounds, &data, "Data"));
    ScopedHandle bag;
    ThrowIfFailed(lyGetPropertyValueAsObject(data, bag.Out()));
    GetRectangleFromPropertyBag(bag.Get(), pX, pY, pWidth, pHeight);
    return LY_RESULT_OK;
}

LY_RESULT lyGetRectangularBoundsDataRect(LY_CONSTHANDLE hBounds, LY_RECT* pRect) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pRect, fn, "pRect");
        ValidateBoundsHandle(hBounds, fn);
        return Hooks::GetRectangularBoundsDataRect(hBounds, pRect);
    });
}

LY_RESULT lyGetRectangularBoundsDataRect_impl(LY_CONSTHANDLE hBounds, LY_RECT* pRect) {
    // The fields of the caller's rectangle are the outputs themselves, with no temporary between.
    // With the library's own implementations, a read that fails at "Width" has already overwritten
    // X and Y.
    ThrowIfFailed(lyGetRectangularBoundsData(hBounds, &pRect->X, &pRect->Y, &pRect->Width, &pRect->Height));
    return LY_RESULT_OK;
}

LY_RESULT lyBoundsIntersect(LY_CONSTHANDLE hBounds, double x, double y, double width, double height,
                            LY_BOOL* pIntersects) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pIntersects, fn, "pIntersects");
        ValidateBoundsHandle(hBounds, fn);
        return Hooks::BoundsIntersect(hBounds, x, y, width, height, pIntersects);
    });
}

// Strict comparisons: rectangles that only touch do not intersect, and a
// NaN anywhere makes a comparison, and so the test, false.
LY_RESULT lyBoundsIntersect_impl(LY_CONSTHANDLE hBounds, double x, double y, double width, double height,
                                 LY_BOOL* pIntersects) {
    double bx = 0, by = 0, bw = 0, bh = 0;
    // Bounds that are not rectangular fail here, and *pIntersects is then left unwritten.
    ThrowIfFailed(lyGetRectangularBoundsData(hBounds, &bx, &by, &bw, &bh));
    // Each axis needs both comparisons. For bounds 0, 0, 10, 10 and a query at 10, 0 sized 5 by 5,
    // 15 > 0 holds but 10 > 10 does not, so the result is false; at x = 9 it is true. A query of
    // zero size strictly inside, such as 5, 5, 0, 0, counts as intersecting.
    const bool intersects = x + width > bx && bx + bw > x && y + height > by && by + bh > y;
    *pIntersects = intersects ? LY_TRUE : LY_FALSE;
    return LY_RESULT_OK;
}

LY_RESULT lyBoundsIntersectRect(LY_CONSTHANDLE hBounds, const LY_RECT* pRect, LY_BOOL* pIntersects) {
    return Enter(__func__, [&](const char* fn) {
        // Checked in the order result, rectangle, handle; the first one refused decides the error.
        CheckArgumentNotNull(pIntersects, fn, "pIntersects");
        CheckArgumentNotNull(pRect, fn, "pRect");
        ValidateBoundsHandle(hBounds, fn);
        return Hooks::BoundsIntersectRect(hBounds, pRect, pIntersects);
    });
}

LY_RESULT lyBoundsIntersectRect_impl(LY_CONSTHANDLE hBounds, const LY_RECT* pRect, LY_BOOL* pIntersects) {
    // Uses the public form with four values, so a hook that replaces the intersection test there
    // also serves this call.
    ThrowIfFailed(lyBoundsIntersect(hBounds, pRect->X, pRect->Y, pRect->Width, pRect->Height, pIntersects));
    return LY_RESULT_OK;
}
