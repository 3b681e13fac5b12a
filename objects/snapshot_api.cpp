// The snapshot family: snapshots made empty, for a query or for a global
// interactor, their bounds, window ids and interactors, and the commit that
// sends a snapshot to the engine. The composites are built on the entry
// points, each with its own frame and hook; one that fails part-way gives
// back what it made and leaves its out-parameters as they were.
#include <optional>
#include <string>
#include <vector>

#include "api/below_frame.h"
#include "api/common/size_protocol.h"
#include "api/composite_writes.h"
#include "api/frame.h"
#include "api/handle_array.h"
#include "api/hooks.h"
#include "api/scoped_handle.h"
#include "api/validators.h"
#include "context/context.h"
#include "objects/async_data_callback_adapter.h"
#include "objects/interactor.h"
#include "objects/property_records.h"
#include "objects/shared_readers.h"
#include "objects/snapshot.h"

using namespace Lyra;

namespace {

// Parent id and window id given to a global interactor. The window id is used twice by
// lyCreateGlobalInteractorSnapshot_impl, on the interactor and in the snapshot's window list, so
// both places have to take it from here to stay equal.
constexpr const char* kRootId = "_RootId";
constexpr const char* kGlobalInteractorWindowId = "GlobalInteractorWindowId";

// NULL is tested first because the test for empty text has to look at the characters. The
// parameter name is passed along so that a failure is reported under the public name of the
// argument.
void CheckArgumentText(const char* text, const char* functionName, const char* parameterName) {
    CheckArgumentNotNull(text, functionName, parameterName);
    CheckArgumentNotEmpty(text, functionName, parameterName);
}

}  // namespace

// The entry points below share this shape: arguments are checked in a fixed order with the object
// or context handle last, then the hook is called, which normally leads to the _impl function.
// With several bad arguments the first check decides the result, so reordering checks changes what
// callers see.
LY_RESULT lyCreateSnapshot(lyContext* hContext, LY_HANDLE* phSnapshot) {
    // __func__ is evaluated out here and handed in as fn, since inside the lambda it would name
    // the lambda's call operator and not the entry point.
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phSnapshot, fn, "phSnapshot");
        ValidateContextHandle(hContext, fn);
        return Hooks::CreateSnapshot(hContext, phSnapshot);
    });
}

// The shared pointer from Create ends with the statement; from then on the handle given to the
// caller is what holds the new snapshot.
LY_RESULT lyCreateSnapshot_impl(lyContext* hContext, LY_HANDLE* phSnapshot) {
    *phSnapshot = Snapshot::Create(GetContext(hContext))->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyCreateSnapshotWithQueryBounds(LY_CONSTHANDLE hQuery, LY_HANDLE* phSnapshot) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phSnapshot, fn, "phSnapshot");
        ValidateQueryHandle(hQuery, fn);
        return Hooks::CreateSnapshotWithQueryBounds(hQuery, phSnapshot);
    });
}

// The query's rectangle is read before anything is made, so a failure there has nothing to undo.
// The four numbers are copied into new bounds; the snapshot does not share the query's bounds
// object.
LY_RESULT lyCreateSnapshotWithQueryBounds_impl(LY_CONSTHANDLE hQuery, LY_HANDLE* phSnapshot) {
    ScopedHandle queryBounds;
    ThrowIfFailed(lyGetQueryBounds(hQuery, queryBounds.Out()));
    double x = 0, y = 0, width = 0, height = 0;
    ThrowIfFailed(lyGetRectangularBoundsData(queryBounds.Get(), &x, &y, &width, &height));
    lyContext* context = nullptr;
    ThrowIfFailed(lyGetContext(hQuery, &context));
    ThrowIfFailed(lyCreateSnapshot(context, phSnapshot));
    // Guards the caller's out-parameter only once lyCreateSnapshot has succeeded. If that call
    // refuses a pointer that already holds a handle, no guard exists yet, and the caller's old
    // value is left alone.
    PendingOutHandle snapshot(phSnapshot);
    ScopedHandle snapshotBounds;
    ThrowIfFailed(lyCreateSnapshotBounds(snapshot.Get(), snapshotBounds.Out(), LY_BOUNDSTYPE_RECTANGULAR));
    ThrowIfFailed(lySetRectangularBoundsData(snapshotBounds.Get(), x, y, width, height));
    // Has to follow the last step that can fail: up to here a throw gives the snapshot back and
    // restores the out-parameter.
    snapshot.Keep();
    return LY_RESULT_OK;
}

LY_RESULT lyCreateSnapshotForQuery(LY_CONSTHANDLE hQuery, LY_HANDLE* phSnapshot) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phSnapshot, fn, "phSnapshot");
        ValidateQueryHandle(hQuery, fn);
        return Hooks::CreateSnapshotForQuery(hQuery, phSnapshot);
    });
}

LY_RESULT lyCreateSnapshotForQuery_impl(LY_CONSTHANDLE hQuery, LY_HANDLE* phSnapshot) {
    // Held locally while the window ids are copied, so the caller's pointer is written only when
    // the snapshot is complete. A failure in the loop just drops the local handle.
    ScopedHandle snapshot;
    ThrowIfFailed(lyCreateSnapshotWithQueryBounds(hQuery, snapshot.Out()));
    int count = 0;
    ThrowIfFailed(lyGetQueryWindowIdCount(hQuery, &count));
    // The snapshot may end up with fewer ids than the query, because AddWindowId skips repeats: a
    // query with "a", "b", "a" runs three rounds and leaves a count of 2. A count of 0 leaves the
    // list empty and still succeeds.
    for (int index = 0; index < count; ++index) {
        std::string windowId;
        ThrowIfFailed(FetchString(
            windowId, [&](char* buffer, int32_t* size) { return lyGetQueryWindowId(hQuery, index, buffer, size); }));
        // Goes through the entry point and its argument checks, so an empty id in the query makes
        // the whole creation fail instead of being skipped.
        ThrowIfFailed(lyAddSnapshotWindowId(snapshot.Get(), windowId.c_str()));
    }
    *phSnapshot = snapshot.Release();
    return LY_RESULT_OK;
}

LY_RESULT lyCommitSnapshotAsync(LY_HANDLE hSnapshot, LY_ASYNCDATACALLBACK callback, void* userParam) {
    return Enter(__func__, [&](const char* fn) {
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::CommitSnapshotAsync(hSnapshot, callback, userParam);
    });
}

// Through the Ly:: entry point, whose result comes back unchanged.
LY_RESULT lyCommitSnapshotAsync_impl(LY_HANDLE hSnapshot, LY_ASYNCDATACALLBACK callback, void* userParam) {
    // The adapter packs the C callback and its user pointer into one callable, which becomes the
    // std::function the C++ entry point takes. A C caller therefore passes two frames and two
    // hooks, and the snapshot handle is validated twice.
    return Ly::CommitSnapshotAsync(hSnapshot, AsyncDataCallbackAdapter{callback, userParam});
}

LY_RESULT Ly::CommitSnapshotAsync(LY_HANDLE hSnapshot, const std::function<void(LY_CONSTHANDLE)>& completion) {
    return Enter(__func__, [&](const char* fn) {
        ValidateSnapshotHandle(hSnapshot, fn);
        return LyHooks::CommitSnapshotAsync(hSnapshot, completion);
    });
}

// Whether the request went out is reported to the completion (28), not here.
LY_RESULT Ly::CommitSnapshotAsync_impl(LY_HANDLE hSnapshot, const std::function<void(LY_CONSTHANDLE)>& completion) {
    // Commit sets the timestamp itself, so a value stored earlier is overwritten: a counter of
    // 5,000,000 at a frequency of 10,000,000 per second is stamped as 500 ms. The dropped return
    // value covers a request that was not sent; an error while stamping or building the command
    // still leaves as an exception.
    Snapshot::Get(hSnapshot)->Commit(completion);
    return LY_RESULT_OK;
}

LY_RESULT lyCreateInteractor(LY_HANDLE hSnapshot, LY_HANDLE* phInteractor, const char* interactorId,
                             const char* parentId, const char* windowId) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentText(windowId, fn, "windowId");
        CheckArgumentText(parentId, fn, "parentId");
        CheckArgumentText(interactorId, fn, "interactorId");
        CheckEmptyOutHandle(phInteractor, fn, "phInteractor");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::CreateInteractor(hSnapshot, phInteractor, interactorId, parentId, windowId);
    });
}

// The snapshot looks up only the interactor's own id; it does not search its entries for the
// parent id or its list for the window id. A taken id throws before the assignment, so the
// out-parameter stays as it was.
LY_RESULT lyCreateInteractor_impl(LY_HANDLE hSnapshot, LY_HANDLE* phInteractor, const char* interactorId,
                                  const char* parentId, const char* windowId) {
    *phInteractor = Snapshot::Get(hSnapshot)->CreateInteractor(interactorId, parentId, windowId)->GetHandle();
    return LY_RESULT_OK;
}

// The bounds are checked between the parent and the interactor ids.
LY_RESULT lyCreateRectangularInteractor(LY_HANDLE hSnapshot, LY_HANDLE* phInteractor, const char* interactorId,
                                        LY_RECT* pBounds, const char* parentId, const char* windowId) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentText(windowId, fn, "windowId");
        CheckArgumentText(parentId, fn, "parentId");
        CheckArgumentNotNull(pBounds, fn, "pBounds");
        CheckArgumentText(interactorId, fn, "interactorId");
        CheckEmptyOutHandle(phInteractor, fn, "phInteractor");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::CreateRectangularInteractor(hSnapshot, phInteractor, interactorId, pBounds, parentId, windowId);
    });
}

namespace {

// What a rectangular interactor makes: the snapshot's entry and the
// rectangle's four values as pooled records; the interactor, its behavior
// list, its bounds and their rectangle as objects.
constexpr size_t kRectangularInteractorRecords = 5;
// These counts mirror what the implementation below creates; a change to the steps of that path
// has to be carried over to both.
constexpr int32_t kRectangularInteractorObjects = 4;

}  // namespace

// An interactor whose rectangle cannot be set leaves the snapshot again.
// Its own checks cover the nested interactor's, and the bounds are its own
// making: while the hooks hold the library's implementations, the nested
// operations run below their entry points, and the bounds get no handle.
// Then the call's records are taken from the pool at once, and its objects
// counted live in one step, where each took its own.
LY_RESULT lyCreateRectangularInteractor_impl(LY_HANDLE hSnapshot, LY_HANDLE* phInteractor, const char* interactorId,
                                             LY_RECT* pBounds, const char* parentId, const char* windowId) {
    // The direct path makes the bounds without a handle, but a replaced hook for creating bounds
    // or writing the rectangle needs one to work on. So both must be the library's own before the
    // handle can be left out; otherwise the bounds go through the public entry points.
    const bool ownSteps = LY_RUNS_OWN_IMPLEMENTATION(CreateInteractorBounds) && RectangleWritesRunOwnImplementations();
    // Declared outside the lambda because all three outlive it: the records also serve the bounds
    // and rectangle steps further down. Reverse destruction drops the records before the snapshot
    // whose owner they were taken from.
    std::shared_ptr<Snapshot> snapshot;
    std::optional<PropertyRecords> records;
    std::shared_ptr<Interactor> made;
    if (ownSteps && LY_RUNS_OWN_IMPLEMENTATION(CreateInteractor)) {
        RunBelowFrame("lyCreateInteractor", [&](const char*) {
            snapshot = Snapshot::Get(hSnapshot);
            // Comes before CreateInteractor, since the snapshot's entry for the new interactor is
            // the first of the reserved records.
            records.emplace(snapshot->Owner(), kRectangularInteractorRecords, kRectangularInteractorObjects);
            made = snapshot->CreateInteractor(interactorId, parentId, windowId);
            *phInteractor = made->GetHandle();
            return LY_RESULT_OK;
        });
    } else {
        // Taken when any of the hooks involved is replaced. A replacement for creating interactors
        // is thus still called, and it reports its interactor only through the handle, leaving
        // `made` null.
        ThrowIfFailed(LY_CALL_BELOW_FRAME(CreateInteractor, hSnapshot, phInteractor, interactorId, parentId, windowId));
    }
    // The creation above stays outside this block on purpose of the undo below: if the id was
    // already taken, catching that failure here would remove the earlier interactor that owns the
    // id.
    try {
        PendingOutHandle interactor(phInteractor);
        if (ownSteps) {
            std::shared_ptr<Bounds> bounds;
            RunBelowFrame("lyCreateInteractorBounds", [&](const char*) {
                // Null when the interactor came from the hook call while the bounds steps are
                // still the library's own; the object is then found from its handle.
                if (!made) made = Interactor::Get(interactor.Get());
                bounds = made->CreateBounds(LY_BOUNDSTYPE_RECTANGULAR);
                return LY_RESULT_OK;
            });
            SetRectangleBelowFrames(*bounds, *pBounds);
        } else {
            ScopedHandle bounds;
            ThrowIfFailed(lyCreateInteractorBounds(interactor.Get(), bounds.Out(), LY_BOUNDSTYPE_RECTANGULAR));
            ThrowIfFailed(lySetRectangularBoundsDataRect(bounds.Get(), pBounds));
        }
        // Last in the block, so the caller's handle and the snapshot's entry either both stay or
        // both go.
        interactor.Keep();
    } catch (...) {
        // The pending handle has already been given back when this runs, as it lives inside the
        // try block; what remains is the snapshot's own entry, removed by id. The result is
        // ignored so that the caller gets the first failure.
        lyRemoveInteractor(hSnapshot, interactorId);
        throw;
    }
    return LY_RESULT_OK;
}

LY_RESULT lyRemoveInteractor(LY_HANDLE hSnapshot, const char* interactorId) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentText(interactorId, fn, "interactorId");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::RemoveInteractor(hSnapshot, interactorId);
    });
}

// An id the snapshot does not hold still gives OK. Only the entry of that id is removed;
// interactors that name it as their parent stay.
LY_RESULT lyRemoveInteractor_impl(LY_HANDLE hSnapshot, const char* interactorId) {
    Snapshot::Get(hSnapshot)->RemoveInteractor(interactorId);
    return LY_RESULT_OK;
}

LY_RESULT lyCreateSnapshotBounds(LY_HANDLE hSnapshot, LY_HANDLE* phBounds, LY_BOUNDSTYPE boundsType) {
    return Enter(__func__, [&](const char* fn) {
        CheckBoundsTypeRange(boundsType, fn);
        CheckEmptyOutHandle(phBounds, fn, "phBounds");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::CreateSnapshotBounds(hSnapshot, phBounds, boundsType);
    });
}

// A snapshot takes bounds once. To change their type, delete them first; a second creation throws
// 11 and leaves the present bounds in place.
LY_RESULT lyCreateSnapshotBounds_impl(LY_HANDLE hSnapshot, LY_HANDLE* phBounds, LY_BOUNDSTYPE boundsType) {
    *phBounds = Snapshot::Get(hSnapshot)->CreateBounds(boundsType)->GetHandle();
    return LY_RESULT_OK;
}

LY_RESULT lyDeleteSnapshotBounds(LY_HANDLE hSnapshot) {
    return Enter(__func__, [&](const char* fn) {
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::DeleteSnapshotBounds(hSnapshot);
    });
}

// Unlike removing an unknown interactor, deleting bounds that are not there is an error (8).
LY_RESULT lyDeleteSnapshotBounds_impl(LY_HANDLE hSnapshot) {
    Snapshot::Get(hSnapshot)->DeleteBounds();
    return LY_RESULT_OK;
}

LY_RESULT lyGetSnapshotBounds(LY_CONSTHANDLE hSnapshot, LY_HANDLE* phBounds) {
    return Enter(__func__, [&](const char* fn) {
        CheckEmptyOutHandle(phBounds, fn, "phBounds");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::GetSnapshotBounds(hSnapshot, phBounds);
    });
}

// Without bounds GetBounds gives a null pointer, which becomes the returned result 8, not an
// exception.
LY_RESULT lyGetSnapshotBounds_impl(LY_CONSTHANDLE hSnapshot, LY_HANDLE* phBounds) {
    return HandOutObject(Snapshot::Get(hSnapshot)->GetBounds(), phBounds);
}

LY_RESULT lyGetSnapshotWindowIdCount(LY_CONSTHANDLE hSnapshot, int* pWindowIdsCount) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pWindowIdsCount, fn, "pWindowIdsCount");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::GetSnapshotWindowIdCount(hSnapshot, pWindowIdsCount);
    });
}

LY_RESULT lyGetSnapshotWindowIdCount_impl(LY_CONSTHANDLE hSnapshot, int* pWindowIdsCount) {
    *pWindowIdsCount = Snapshot::Get(hSnapshot)->GetWindowIdCount();
    return LY_RESULT_OK;
}

// Index errors are found in two places: a negative index is refused here as a bad argument, while
// one at or past the end is found by the snapshot and gives 8. With two ids, 0 and 1 are valid and
// 2 gives 8.
LY_RESULT lyGetSnapshotWindowId(LY_CONSTHANDLE hSnapshot, int windowIdIndex, char* pWindowId, int* pWindowIdSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentStringBuffer(pWindowId, pWindowIdSize, fn, "pWindowId", "pWindowIdSize");
        CheckNotLessThan(windowIdIndex, 0, fn, "windowIdIndex");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::GetSnapshotWindowId(hSnapshot, windowIdIndex, pWindowId, pWindowIdSize);
    });
}

// The id is looked up before the copy starts, so a bad index leaves the caller's buffer and size
// untouched.
LY_RESULT lyGetSnapshotWindowId_impl(LY_CONSTHANDLE hSnapshot, int windowIdIndex, char* pWindowId, int* pWindowIdSize) {
    return CopyStringToBuffer(Snapshot::Get(hSnapshot)->GetWindowId(windowIdIndex), pWindowId, pWindowIdSize);
}

LY_RESULT lyAddSnapshotWindowId(LY_HANDLE hSnapshot, const char* windowId) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentText(windowId, fn, "windowId");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::AddSnapshotWindowId(hSnapshot, windowId);
    });
}

// Adding an id that is already in the list returns OK and leaves the count unchanged.
LY_RESULT lyAddSnapshotWindowId_impl(LY_HANDLE hSnapshot, const char* windowId) {
    Snapshot::Get(hSnapshot)->AddWindowId(windowId);
    return LY_RESULT_OK;
}

LY_RESULT lyGetInteractors(LY_CONSTHANDLE hSnapshot, LY_HANDLE* phInteractors, int* pInteractorsSize) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentBuffer(phInteractors, pInteractorsSize, fn, "phInteractors", "pInteractorsSize");
        ValidateSnapshotHandle(hSnapshot, fn);
        return Hooks::GetInteractors(hSnapshot, phInteractors, pInteractorsSize);
    });
}

LY_RESULT lyGetInteractors_impl(LY_CONSTHANDLE hSnapshot, LY_HANDLE* phInteractors, int* pInteractorsSize) {
    // The list is copied under the snapshot's lock, and the handles are made after the lock is
    // released. The copied pointers keep each interactor alive if another thread removes it
    // meanwhile.
    const auto interactors = Snapshot::Get(hSnapshot)->GetInteractors();
    const std::vector<std::shared_ptr<IInteractionObject>> objects(interactors.begin(), interactors.end());
    // A caller that first asks for the size can still get this result if interactors are added in
    // between, and then has to ask again.
    return CopyHandlesToArray(objects, phInteractors, pInteractorsSize) ? LY_RESULT_OK : LY_RESULT_BUFFERTOOSMALL;
}

// The out-parameters are tested for NULL under the names of the objects
// they receive; whether they are empty, the nested creators test.
LY_RESULT lyCreateGlobalInteractorSnapshot(lyContext* hContext, const char* interactorId, LY_HANDLE* phSnapshot,
                                           LY_HANDLE* phInteractor) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(phInteractor, fn, "hInteractor");
        CheckArgumentNotNull(phSnapshot, fn, "hSnapshot");
        CheckArgumentText(interactorId, fn, "interactorId");
        ValidateContextHandle(hContext, fn);
        return Hooks::CreateGlobalInteractorSnapshot(hContext, interactorId, phSnapshot, phInteractor);
    });
}

LY_RESULT lyCreateGlobalInteractorSnapshot_impl(lyContext* hContext, const char* interactorId, LY_HANDLE* phSnapshot,
                                                LY_HANDLE* phInteractor) {
    // The guards are declared in order of creation, so a later failure gives the interactor back
    // before the snapshot.
    ThrowIfFailed(lyCreateSnapshot(hContext, phSnapshot));
    PendingOutHandle snapshot(phSnapshot);
    ScopedHandle snapshotBounds;
    ThrowIfFailed(lyCreateSnapshotBounds(snapshot.Get(), snapshotBounds.Out(), LY_BOUNDSTYPE_NONE));
    ThrowIfFailed(lyCreateInteractor(snapshot.Get(), phInteractor, interactorId, kRootId, kGlobalInteractorWindowId));
    // Made only after lyCreateInteractor succeeded: if the caller's interactor pointer was not
    // empty, that call fails, its value is left alone and only the new snapshot is given back.
    PendingOutHandle interactor(phInteractor);
    ThrowIfFailed(lyAddSnapshotWindowId(snapshot.Get(), kGlobalInteractorWindowId));
    ScopedHandle interactorBounds;
    ThrowIfFailed(lyCreateInteractorBounds(interactor.Get(), interactorBounds.Out(), LY_BOUNDSTYPE_NONE));
    // Both handles are kept together after the last call that can fail, so the caller gets either
    // both objects or neither.
    interactor.Keep();
    snapshot.Keep();
    return LY_RESULT_OK;
}
