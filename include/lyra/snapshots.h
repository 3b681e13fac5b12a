/**
 * @file lyra/snapshots.h
 * @brief Snapshots, interactors, bounds, masks and interactor behaviors: the answer to a query.
 *        Included by lyra/client.h.
 */
#ifndef LYRA_SNAPSHOTS_H
#define LYRA_SNAPSHOTS_H

/* Laid out by hand, as client.h is. */
/* clang-format off */

/** The types of bounds (@ref bounds). Snapshots and interactors name it, so it comes first.
 *  @ingroup bounds */
typedef LY_ENUM(LY_BOUNDSTYPE_) {
    LY_BOUNDSTYPE_NONE = 1,       /**< No region: the whole of what the owner covers. */
    LY_BOUNDSTYPE_RECTANGULAR = 2 /**< A rectangle (::LY_RECT). */
} LY_BOUNDSTYPE;

/** @defgroup snapshots Snapshots
 *  @brief Making a snapshot (empty, for a query, or for a global interactor), its bounds, window ids
 *         and interactors, and committing it to the engine.
 *
 *  A snapshot answers a query: it describes the interactors of some windows within a region. Make
 *  one for the query (::lyCreateSnapshotForQuery), add interactors with their bounds and behaviors,
 *  commit it, and release your handles; the pending commit keeps the snapshot until the engine
 *  answers. The engine takes the snapshot's interactors as the current state of the windows it
 *  names. A snapshot owns its bounds and interactors: a handle of one that the application keeps
 *  stays valid after it has left the snapshot. The composite operations (::lyCreateSnapshotForQuery,
 *  ::lyCreateSnapshotWithQueryBounds, ::lyCreateRectangularInteractor,
 *  ::lyCreateGlobalInteractorSnapshot) are made of the entry points, so replaced hooks serve them
 *  too; one that fails part-way gives back what it made and leaves its out-parameters empty, and
 *  returns the failing step's result. All may be called from any thread, the query handler included.
 *  @{ */

/**
 * Makes an empty snapshot: no bounds, no window id, no interactor.
 * @param hContext the context.
 * @param[out] phSnapshot must hold ::LY_EMPTY_HANDLE; receives the snapshot, with a reference (::lyReleaseObject).
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateSnapshot(lyContext* hContext, LY_HANDLE* phSnapshot);

/**
 * Makes a snapshot whose rectangular bounds are the query's region (no window id).
 * @param hQuery the query.
 * @param[out] phSnapshot must hold ::LY_EMPTY_HANDLE; receives the snapshot, with a reference.
 * @return 2; 8 when the query has no bounds; 6 for a bad argument; a failing step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateSnapshotWithQueryBounds(LY_CONSTHANDLE hQuery, LY_HANDLE* phSnapshot);

/**
 * Makes the snapshot that answers a query: its bounds are the query's region and its window ids the
 * query's, in their order. Add the interactors that lie there and commit it.
 * @param hQuery the query (the content of a query handler's asynchronous data).
 * @param[out] phSnapshot must hold ::LY_EMPTY_HANDLE; receives the snapshot, with a reference.
 * @return 2; 8 when the query has no bounds; 6 for a bad argument; a failing step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateSnapshotForQuery(LY_CONSTHANDLE hQuery, LY_HANDLE* phSnapshot);

/**
 * Sends a snapshot to the engine: stamps it ("Timestamp", the performance counter in milliseconds)
 * and executes a commit command (::LY_COMMANDTYPE_COMMITSNAPSHOT) that carries the snapshot as it is
 * then. The completion hears the engine's result, or ::LY_RESULT_CANCELLED when the command could not
 * be sent or the connection or context went first; it never runs inside this call (but for a
 * released user-frame context, see @ref commands).
 * @param hSnapshot the snapshot; the pending command holds it, so the handle may be released at once.
 * @param callback called once with the result; may be NULL.
 * @param userParam passed back to it.
 * @return 2 once the command is on its way (the engine's answer comes to the callback); 6 for a bad
 *         argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCommitSnapshotAsync(LY_HANDLE hSnapshot, LY_ASYNCDATACALLBACK callback, void* userParam);

/**
 * Adds an interactor, without bounds, to a snapshot. Its Z is 0, it is enabled and not deleted.
 * @param hSnapshot the snapshot.
 * @param[out] phInteractor must hold ::LY_EMPTY_HANDLE; receives the interactor, with a reference.
 * @param interactorId non-empty; unique in the snapshot (compared byte for byte).
 * @param parentId non-empty: the id of the interactor it lies in, or "_RootId" for one at the top of
 *        its window.
 * @param windowId non-empty: the window it lies in, as the query names windows.
 * @return 2; ::LY_RESULT_DUPLICATEINTERACTOR (13) when the snapshot has an interactor of that id;
 *         6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateInteractor(LY_HANDLE hSnapshot, LY_HANDLE* phInteractor, const char* interactorId,
                                    const char* parentId, const char* windowId);

/**
 * Adds an interactor with rectangular bounds to a snapshot: ::lyCreateInteractor, then its bounds.
 * When the rectangle cannot be set, the interactor leaves the snapshot again.
 * @param hSnapshot the snapshot.
 * @param[out] phInteractor must hold ::LY_EMPTY_HANDLE; receives the interactor, with a reference.
 * @param interactorId non-empty, unique in the snapshot.
 * @param pBounds the rectangle; its width and height must be above 0; only read.
 * @param parentId non-empty: the parent interactor's id, or "_RootId".
 * @param windowId non-empty: the window.
 * @return 2; 13 for a duplicate id; 6 for a bad argument, a width or height not above 0 included.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateRectangularInteractor(LY_HANDLE hSnapshot, LY_HANDLE* phInteractor,
                                               const char* interactorId, LY_RECT* pBounds, const char* parentId,
                                               const char* windowId);

/**
 * Takes an interactor out of a snapshot. A handle of it that the application holds stays valid.
 * @param hSnapshot the snapshot.
 * @param interactorId non-empty; an id the snapshot does not hold changes nothing.
 * @return 2, also when there was no such interactor; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyRemoveInteractor(LY_HANDLE hSnapshot, const char* interactorId);

/**
 * Gives a snapshot its bounds: the region it describes.
 * @param hSnapshot the snapshot.
 * @param[out] phBounds must hold ::LY_EMPTY_HANDLE; receives the bounds, with a reference; set their
 *             rectangle with ::lySetRectangularBoundsData.
 * @param boundsType ::LY_BOUNDSTYPE_RECTANGULAR, or ::LY_BOUNDSTYPE_NONE for no region.
 * @return 2; ::LY_RESULT_DUPLICATEBOUNDS (11) when the snapshot has bounds (delete them first);
 *         6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateSnapshotBounds(LY_HANDLE hSnapshot, LY_HANDLE* phBounds, LY_BOUNDSTYPE boundsType);

/**
 * Removes a snapshot's bounds. A handle of them that the application holds stays valid.
 * @param hSnapshot the snapshot.
 * @return 2; 8 when it has none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyDeleteSnapshotBounds(LY_HANDLE hSnapshot);

/**
 * Takes a snapshot's bounds.
 * @param hSnapshot the snapshot.
 * @param[out] phBounds must hold ::LY_EMPTY_HANDLE; receives the bounds, with a reference.
 * @return 2; 8, quietly, when it has none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetSnapshotBounds(LY_CONSTHANDLE hSnapshot, LY_HANDLE* phBounds);

/**
 * Counts a snapshot's window ids.
 * @param hSnapshot the snapshot.
 * @param[out] pWindowIdsCount receives the count.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetSnapshotWindowIdCount(LY_CONSTHANDLE hSnapshot, int* pWindowIdsCount);

/**
 * Reads one of a snapshot's window ids.
 * @param hSnapshot the snapshot.
 * @param windowIdIndex from 0, in the order they were added.
 * @param[out] pWindowId the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pWindowIdSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 8 for an index past the last; 6 for a bad argument, a
 *         negative index included.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetSnapshotWindowId(LY_CONSTHANDLE hSnapshot, int windowIdIndex, char* pWindowId,
                                       int* pWindowIdSize);

/**
 * Adds a window id to a snapshot: the snapshot then describes that window. Each id is kept once
 * (compared byte for byte); adding one again changes nothing.
 * @param hSnapshot the snapshot.
 * @param windowId non-empty.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyAddSnapshotWindowId(LY_HANDLE hSnapshot, const char* windowId);

/**
 * Lists a snapshot's interactors in the order they were added.
 * @param hSnapshot the snapshot.
 * @param[out] phInteractors the array (see @ref sizes): each handle written carries a reference
 *             (::lyReleaseObject); may be NULL to ask for the count.
 * @param[in,out] pInteractorsSize the array's length; receives the count.
 * @return 2; 9 when the array is too small (no handle written); 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractors(LY_CONSTHANDLE hSnapshot, LY_HANDLE* phInteractors, int* pInteractorsSize);

/**
 * Makes a snapshot of one global interactor: one that belongs to no window and no region, for
 * behaviors that concern the whole screen (gaze-point data, say). The snapshot has bounds of type
 * ::LY_BOUNDSTYPE_NONE and the window id "GlobalInteractorWindowId"; the interactor has that window id,
 * the parent "_RootId" and bounds of type none. Add its behaviors and commit the snapshot.
 * @param hContext the context.
 * @param interactorId non-empty.
 * @param[out] phSnapshot must hold ::LY_EMPTY_HANDLE; receives the snapshot, with a reference.
 * @param[out] phInteractor must hold ::LY_EMPTY_HANDLE; receives the interactor, with a reference.
 * @return 2; 6 for a bad argument (a NULL pointer is reported as "hSnapshot" or "hInteractor");
 *         a failing step's result, with both out-parameters left empty.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateGlobalInteractorSnapshot(lyContext* hContext, const char* interactorId,
                                                  LY_HANDLE* phSnapshot, LY_HANDLE* phInteractor);

/** @} */

/** @defgroup interactors Interactors
 *  @brief An interactor's ids, Z order, enabled and deleted flags, and bounds.
 *
 *  An interactor is a region of a window that the engine may interact with; it belongs to the
 *  snapshot that made it. Its ids are fixed at creation. All may be called from any thread.
 *  @{ */

/**
 * Reads an interactor's id.
 * @param hInteractor the interactor.
 * @param[out] pInteractorId the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pInteractorIdSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorId(LY_CONSTHANDLE hInteractor, char* pInteractorId, int* pInteractorIdSize);

/**
 * Reads the id of an interactor's parent ("_RootId" for one at the top).
 * @param hInteractor the interactor.
 * @param[out] pInteractorParentId the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pInteractorParentIdSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorParentId(LY_CONSTHANDLE hInteractor, char* pInteractorParentId,
                                         int* pInteractorParentIdSize);

/**
 * Reads the id of an interactor's window.
 * @param hInteractor the interactor.
 * @param[out] pInteractorWindowId the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pInteractorWindowIdSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorWindowId(LY_CONSTHANDLE hInteractor, char* pInteractorWindowId,
                                         int* pInteractorWindowIdSize);

/**
 * Sets an interactor's Z: of two interactors that overlap, the one with the higher Z lies on top.
 * @param hInteractor the interactor.
 * @param z 0 or more (0 when never set).
 * @return 2; 6 for a bad argument, a negative or NaN Z included.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetInteractorZ(LY_HANDLE hInteractor, double z);

/**
 * Reads an interactor's Z.
 * @param hInteractor the interactor.
 * @param[out] pZ receives it.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorZ(LY_CONSTHANDLE hInteractor, double* pZ);

/**
 * Enables or disables an interactor: the engine does not interact with a disabled one.
 * @param hInteractor the interactor.
 * @param enabled ::LY_TRUE (the start) or ::LY_FALSE.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetInteractorEnabled(LY_HANDLE hInteractor, LY_BOOL enabled);

/**
 * Reads whether an interactor is enabled.
 * @param hInteractor the interactor.
 * @param[out] pEnabled receives 1 or 0.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorEnabled(LY_CONSTHANDLE hInteractor, LY_BOOL* pEnabled);

/**
 * Marks an interactor deleted: committed so, it tells the engine that the interactor is gone.
 * @param hInteractor the interactor.
 * @param deleted ::LY_TRUE or ::LY_FALSE (the start).
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetInteractorDeleted(LY_HANDLE hInteractor, LY_BOOL deleted);

/**
 * Reads whether an interactor is marked deleted.
 * @param hInteractor the interactor.
 * @param[out] pDeleted receives 1 or 0.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorDeleted(LY_CONSTHANDLE hInteractor, LY_BOOL* pDeleted);

/**
 * Gives an interactor new bounds, in place of any it had.
 * @param hInteractor the interactor.
 * @param[out] phBounds must hold ::LY_EMPTY_HANDLE; receives the bounds, with a reference; set their
 *             rectangle with ::lySetRectangularBoundsData.
 * @param boundsType ::LY_BOUNDSTYPE_RECTANGULAR, or ::LY_BOUNDSTYPE_NONE.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateInteractorBounds(LY_HANDLE hInteractor, LY_HANDLE* phBounds, LY_BOUNDSTYPE boundsType);

/**
 * Removes an interactor's bounds. A handle of them that the application holds stays valid.
 * @param hInteractor the interactor.
 * @return 2; 8 when it has none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyDeleteInteractorBounds(LY_HANDLE hInteractor);

/**
 * Takes an interactor's bounds.
 * @param hInteractor the interactor.
 * @param[out] phBounds must hold ::LY_EMPTY_HANDLE; receives the bounds, with a reference.
 * @return 2; 8, quietly, when it has none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorBounds(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBounds);

/** @} */

/** @defgroup bounds Bounds
 *  @brief The type of bounds, and the rectangle of rectangular bounds: written, read and tested for
 *         an intersection.
 *
 *  Bounds belong to a snapshot, an interactor or a query. The rectangle operations need rectangular
 *  bounds and return ::LY_RESULT_INVALIDBOUNDSTYPE (22) for others. They are made of the property
 *  entry points, whose hooks therefore apply. All may be called from any thread.
 *  @{ */

/**
 * Reads the type of bounds.
 * @param hBounds the bounds.
 * @param[out] pBoundsType receives the ::LY_BOUNDSTYPE.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetBoundsType(LY_CONSTHANDLE hBounds, LY_BOUNDSTYPE* pBoundsType);

/**
 * Sets the rectangle of rectangular bounds, replacing the one before (which is gone even when this
 * call fails part-way).
 * @param hBounds rectangular bounds.
 * @param x left edge.
 * @param y top edge.
 * @param width above 0.
 * @param height above 0.
 * @return 2; 22 for bounds of another type; 6 for a bad argument, a width or height not above 0 (or
 *         NaN) included.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetRectangularBoundsData(LY_HANDLE hBounds, double x, double y, double width, double height);

/**
 * Sets the rectangle of rectangular bounds from an ::LY_RECT, as ::lySetRectangularBoundsData.
 * @param hBounds rectangular bounds.
 * @param pRect the rectangle; its width and height must be above 0.
 * @return as ::lySetRectangularBoundsData; 6 for a NULL rectangle.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetRectangularBoundsDataRect(LY_HANDLE hBounds, const LY_RECT* pRect);

/**
 * Reads the rectangle of rectangular bounds. Each value is written as it is read, so a failure
 * part-way leaves the ones before it written.
 * @param hBounds rectangular bounds.
 * @param[out] pX receives the left edge.
 * @param[out] pY receives the top edge.
 * @param[out] pWidth receives the width.
 * @param[out] pHeight receives the height.
 * @return 2; 22 for bounds of another type; 8 when no rectangle was set (or a value is missing);
 *         6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetRectangularBoundsData(LY_CONSTHANDLE hBounds, double* pX, double* pY, double* pWidth,
                                            double* pHeight);

/**
 * Reads the rectangle of rectangular bounds into an ::LY_RECT, as ::lyGetRectangularBoundsData.
 * @param hBounds rectangular bounds.
 * @param[out] pRect receives the rectangle.
 * @return as ::lyGetRectangularBoundsData.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetRectangularBoundsDataRect(LY_CONSTHANDLE hBounds, LY_RECT* pRect);

/**
 * Tests whether rectangular bounds and a rectangle overlap. Rectangles that only touch do not, and a
 * NaN anywhere makes the answer 0.
 * @param hBounds rectangular bounds.
 * @param x the rectangle's left edge.
 * @param y its top edge.
 * @param width its width.
 * @param height its height.
 * @param[out] pIntersects receives 1 when they overlap, else 0.
 * @return 2; 22 for bounds of another type; 8 when no rectangle was set; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyBoundsIntersect(LY_CONSTHANDLE hBounds, double x, double y, double width, double height,
                                   LY_BOOL* pIntersects);

/**
 * Tests whether rectangular bounds and an ::LY_RECT overlap, as ::lyBoundsIntersect.
 * @param hBounds rectangular bounds.
 * @param pRect the rectangle.
 * @param[out] pIntersects receives 1 when they overlap, else 0.
 * @return as ::lyBoundsIntersect.
 * @threads Any thread.
 */
LY_API LY_RESULT lyBoundsIntersectRect(LY_CONSTHANDLE hBounds, const LY_RECT* pRect, LY_BOOL* pIntersects);

/** @} */

/** @defgroup masks Masks
 *  @brief An interactor's mask, a grid of byte cells over its bounds, and the mask bounds that place it.
 *
 *  An interactor holds at most one mask; both the mask and its bounds reach the engine with the
 *  interactor. Mask bounds need no mask and stay when the mask is removed. All may be called from any
 *  thread.
 *  @{ */

/** The kinds of mask. */
typedef LY_ENUM(LY_MASKTYPE_) {
    LY_MASKTYPE_DEFAULT = 1 /**< A grid of byte cells, as the engine reads them. */
} LY_MASKTYPE;

/**
 * Gives an interactor a mask, in place of any it had.
 * @param hInteractor the interactor.
 * @param[out] phMask must hold ::LY_EMPTY_HANDLE; receives the mask, with a reference.
 * @param maskType ::LY_MASKTYPE_DEFAULT.
 * @param columnCount above 0.
 * @param rowCount above 0.
 * @param pData columnCount × rowCount bytes, one per cell, copied.
 * @return 2; ::LY_RESULT_MASKTOOLARGE (30), quietly, for more than 65536 cells (also where the count
 *         would wrap in 32 bits); 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateMask(LY_HANDLE hInteractor, LY_HANDLE* phMask, LY_MASKTYPE maskType, int columnCount,
                              int rowCount, const unsigned char* pData);

/**
 * Removes an interactor's mask; its mask bounds stay.
 * @param hInteractor the interactor.
 * @return 2, also when it had none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyRemoveMask(LY_HANDLE hInteractor);

/**
 * Takes an interactor's mask.
 * @param hInteractor the interactor.
 * @param[out] phMask must hold ::LY_EMPTY_HANDLE; receives the mask, with a reference.
 * @return 2; 8, quietly, when it has none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetMask(LY_CONSTHANDLE hInteractor, LY_HANDLE* phMask);

/**
 * Reads a mask's counts and cells. The cells follow the size protocol (see @ref sizes), with two
 * differences: a NULL size asks for the counts only, and a NULL buffer of any size receives nothing.
 * @param hMask the mask.
 * @param[out] pColumnCount receives the column count.
 * @param[out] pRowCount receives the row count.
 * @param[out] pData the buffer for the cells; may be NULL.
 * @param[in,out] pDataSize the buffer's size in bytes; receives the cell count; may be NULL.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetMaskData(LY_CONSTHANDLE hMask, int* pColumnCount, int* pRowCount, unsigned char* pData,
                               int* pDataSize);

/**
 * Places an interactor's mask: the rectangle its grid covers.
 * @param hInteractor the interactor.
 * @param pBounds the rectangle, copied.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetMaskBounds(LY_HANDLE hInteractor, const LY_RECT* pBounds);

/**
 * Removes an interactor's mask bounds.
 * @param hInteractor the interactor.
 * @return 2, also when it had none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyClearMaskBounds(LY_HANDLE hInteractor);

/**
 * Reads an interactor's mask bounds.
 * @param hInteractor the interactor.
 * @param[out] pBounds receives the rectangle; untouched on failure.
 * @return 2; 8, quietly, when it has none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetMaskBounds(LY_CONSTHANDLE hInteractor, LY_RECT* pBounds);

/** @} */

/** @defgroup interactorbehaviors Interactor behaviors
 *  @brief Adding, finding, listing and removing an interactor's behaviors, one per type, and adding
 *         one with its parameters in one call.
 *
 *  The behavior types accepted are 1 to 10000002: types ::LY_BEHAVIORTYPE does not name are kept as
 *  given, for the engine. The five shortcuts (::lyCreateActivatableBehavior and its siblings) are made
 *  of the entry points, so replaced hooks serve them too; when the parameters cannot be stored the
 *  behavior leaves the interactor again. All may be called from any thread, and on one interactor
 *  from several at once: each is one step under the interactor's lock and reports what was true when
 *  it ran (two threads adding one type get one behavior and one 12; a listing can outgrow the array
 *  sized for it just before, 9).
 *  @{ */

/**
 * Adds a behavior of a type to an interactor; set its parameters with the @ref behaviors family.
 * @param hInteractor the interactor.
 * @param[out] phBehavior must hold ::LY_EMPTY_HANDLE; receives the behavior, with a reference.
 * @param behaviorType its type.
 * @return 2; ::LY_RESULT_DUPLICATEBEHAVIOR (12) when the interactor has one of that type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateInteractorBehavior(LY_HANDLE hInteractor, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType);

/**
 * Removes an interactor's behavior of a type. A handle of it that the application holds stays valid.
 * @param hInteractor the interactor.
 * @param behaviorType its type.
 * @return 2; 8 when it has none of that type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyRemoveInteractorBehavior(LY_HANDLE hInteractor, LY_BEHAVIORTYPE behaviorType);

/**
 * Takes an interactor's behavior of a type.
 * @param hInteractor the interactor.
 * @param[out] phBehavior must hold ::LY_EMPTY_HANDLE; receives the behavior, with a reference.
 * @param behaviorType its type.
 * @return 2; 8, quietly, when it has none of that type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorBehavior(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBehavior,
                                         LY_BEHAVIORTYPE behaviorType);

/**
 * Lists an interactor's behaviors in the order they were added.
 * @param hInteractor the interactor.
 * @param[out] phBehaviors the array (see @ref sizes): each handle written carries a reference; may be
 *             NULL to ask for the count.
 * @param[in,out] pBehaviorsSize the array's length; receives the count.
 * @return 2; 9 when the array is too small (no handle written); 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetInteractorBehaviors(LY_CONSTHANDLE hInteractor, LY_HANDLE* phBehaviors, int* pBehaviorsSize);

/**
 * Adds an activatable behavior with its parameters.
 * @param hInteractor the interactor.
 * @param pParams the parameters, copied.
 * @return 2; 12 when the interactor has an activatable behavior; 6 for a bad argument; a failing step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateActivatableBehavior(LY_HANDLE hInteractor, const LY_ACTIVATABLEPARAMS* pParams);

/**
 * Adds a pannable behavior with its parameters.
 * @param hInteractor the interactor.
 * @param pParams the parameters, copied.
 * @return 2; 12 when the interactor has a pannable behavior; 6 for a bad argument; a failing step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreatePannableBehavior(LY_HANDLE hInteractor, const LY_PANNABLEPARAMS* pParams);

/**
 * Adds a gaze-point-data behavior with its parameters.
 * @param hInteractor the interactor.
 * @param pParams the parameters, copied.
 * @return 2; 12 when the interactor has a gaze-point-data behavior; 6 for a bad argument; a failing
 *         step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateGazePointDataBehavior(LY_HANDLE hInteractor, const LY_GAZEPOINTDATAPARAMS* pParams);

/**
 * Adds a fixation-data behavior with its parameters.
 * @param hInteractor the interactor.
 * @param pParams the parameters, copied.
 * @return 2; 12 when the interactor has a fixation-data behavior; 6 for a bad argument; a failing
 *         step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateFixationDataBehavior(LY_HANDLE hInteractor, const LY_FIXATIONDATAPARAMS* pParams);

/**
 * Adds a gaze-aware behavior with its parameters.
 * @param hInteractor the interactor.
 * @param pParams the parameters, copied.
 * @return 2; 12 when the interactor has a gaze-aware behavior; 6 for a bad argument; a failing step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateGazeAwareBehavior(LY_HANDLE hInteractor, const LY_GAZEAWAREPARAMS* pParams);

/** @} */

#endif /* LYRA_SNAPSHOTS_H */
