/**
 * @file lyra/state.h
 * @brief The engine's state: reading and writing it, state bags, values by path, observers and
 *        state-changed handlers. Included by lyra/client.h.
 */
#ifndef LYRA_STATE_H
#define LYRA_STATE_H

/* Laid out by hand, as client.h is. */
/* clang-format off */

/** @defgroup state Engine state
 *  @brief Reading the engine's state (asynchronously or blocking), writing it, and state bags.
 *
 *  The engine keeps a tree of state values under dotted paths ("eyeTracking.screenBounds"). A state
 *  bag carries the values under its path: its "Data" holds them below the path's last segment, so a
 *  bag at "eyeTracking.screenBounds" keeps its rectangle under "screenBounds" (read and write single
 *  values with @ref statevalues). Reads and writes travel as commands: their completion hears the
 *  engine's "Result", or ::LY_RESULT_CANCELLED (28) when the command could not be sent or the
 *  connection or context went first. A path holding ".." is refused (6) wherever a state path is
 *  tested; the empty path and a lone "." pass.
 *
 *  The library attaches no meaning to the paths it names below and checks no value's type (a reader
 *  of another type returns 16). Which paths hold a value, and what the values mean, is the engine's:
 *  a path it holds nothing for comes back without content (::lyGetState returns 8) or as a bag
 *  without that value (its readers return 8), so read every value as one that may be missing. By
 *  their names, and with the reader each one's value calls for:
 *  @{ */

/** The eye tracker's subtree: the paths below it. */
#define LY_STATEPATH_EYETRACKING "eyeTracking"
/** The screen area the eye tracker covers: a rectangle (::lyGetStateValueAsRectangle). */
#define LY_STATEPATH_EYETRACKINGSCREENBOUNDS "eyeTracking.screenBounds"
/** The size of the display the eye tracker is mounted on: a size (::lyGetStateValueAsSize2). */
#define LY_STATEPATH_EYETRACKINGDISPLAYSIZE "eyeTracking.displaySize"
/** The eye tracker's state: an integer code of the engine's (::lyGetStateValueAsInteger). */
#define LY_STATEPATH_EYETRACKINGSTATE "eyeTracking.state"
/** The name of the user profile in use: a string (::lyGetStateValueAsString). */
#define LY_STATEPATH_EYETRACKINGPROFILENAME "eyeTracking.profileName"
/** Whether the eye tracker is configured: an integer code of the engine's. */
#define LY_STATEPATH_EYETRACKINGCONFIGURATIONSTATUS "eyeTracking.configurationStatus"
/** The engine's version: a string. */
#define LY_STATEPATH_ENGINEVERSION "engineVersion"
/** Whether a user is in front of the eye tracker: an integer code of the engine's. */
#define LY_STATEPATH_USERPRESENCE "userPresence"
/** An action the engine could not carry out: announced through state-changed notifications. */
#define LY_STATEPATH_FAILEDACTION "failedAction"
/** The interaction modes in force: an integer code of the engine's. */
#define LY_STATEPATH_STATUS_INTERACTION_INTERACTIONMODES "status.interaction.interactionModes"

/**
 * Reads a state subtree from the engine.
 * @param hContext the context.
 * @param statePath the path; a path holding ".." is refused.
 * @param completionHandler called once: with result 2 and the state bag as content
 *        (::lyGetAsyncDataContent; release it when done), with the engine's result, or with 28.
 * @param userParam passed back to it.
 * @return 2 once the command is on its way; 6 for a bad argument (a NULL handler included).
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetStateAsync(lyContext* hContext, const char* statePath, LY_ASYNCDATACALLBACK completionHandler,
                                 void* userParam);

/**
 * Reads a state subtree from the engine and waits for the answer: until it comes, the connection drops
 * or the context shuts down, so it always returns. The answer needs no job of the application, so the
 * read returns on any of its threads, the one that runs its user frames or its scheduler's jobs
 * included, and runs none of its jobs while it waits.
 * @param hContext the context.
 * @param statePath the path; a path holding ".." is refused.
 * @param[out] phStateBag must hold ::LY_EMPTY_HANDLE; on success receives the state bag, with a
 *             reference (::lyReleaseObject); otherwise stays empty.
 * @return 2; the request's result when it is not 2 (28 when not connected or cut off, or the engine's);
 *         8 when the answer has no "Result" or no content; 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyGetState(lyContext* hContext, const char* statePath, LY_HANDLE* phStateBag);

/**
 * Writes a state bag to the engine. The bag travels as it is when the command goes out; the pending
 * command holds it, so its handle may be released at once.
 * @param hStateBag the bag to write (any interaction object is sent; a state bag is what the engine
 *        expects).
 * @param completionHandler called once with the engine's result or 28; may be NULL.
 * @param userParam passed back to it.
 * @return 2 once the command is on its way; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetStateAsync(LY_HANDLE hStateBag, LY_ASYNCDATACALLBACK completionHandler, void* userParam);

/**
 * Makes an empty state bag for a path, to fill with @ref statevalues and write with ::lySetStateAsync.
 * @param hContext the context.
 * @param[out] phStateBag must hold ::LY_EMPTY_HANDLE; receives the bag, with a reference.
 * @param statePath the path; may be empty (value paths are then taken as they are); ".." is refused.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateStateBag(lyContext* hContext, LY_HANDLE* phStateBag, const char* statePath);

/**
 * Reads a state bag's path.
 * @param hStateBag the state bag.
 * @param[out] pStatePath the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pStatePathSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetStateBagPath(LY_CONSTHANDLE hStateBag, char* pStatePath, int* pStatePathSize);

/** @} */

/** @defgroup statevalues State values
 *  @brief One value of a state bag by its value path, as an integer, real, string, rectangle, vector
 *         or size; and the property that holds it.
 *
 *  A value path names a value of the bag: in full ("eyeTracking.state") or relative to the bag's own
 *  path ("state" in a bag at "eyeTracking"). It counts as full only when it equals the bag's path or
 *  goes on from it with "."; any other path is taken as relative. A bag whose path is empty takes
 *  value paths as they are. So ::LY_STATEPATH_EYETRACKINGSTATE reads the same value from a bag at
 *  "eyeTracking" and from one at "eyeTracking.state", where "state" would only fit the first.
 *
 *  Readers never create anything and return 8 for a missing value (logged), 16 for a value of
 *  another type; their value paths are checked for NULL and "..". Writers make every missing level
 *  (replacing a plain value that stands where a level is needed) and replace the value's former
 *  content; their value paths must be non-empty. Composite values are bags of reals: a rectangle
 *  {"X", "Y", "Width", "Height"}, a vector {"X", "Y"}, a size {"Width", "Height"}. All may be called
 *  from any thread; a path walk is not atomic against another thread writing the same bag.
 *  @{ */

/** A two-component vector. */
typedef struct LY_VECTOR2 {
    double X; /**< First component. */
    double Y; /**< Second component. */
} LY_VECTOR2;

/** A size. */
typedef struct LY_SIZE2 {
    double Width;  /**< Width. */
    double Height; /**< Height. */
} LY_SIZE2;

/**
 * Reads an integer value.
 * @param hStateBag the state bag.
 * @param valuePath the value's path, full or relative; empty reads the value at the bag's own path.
 * @param[out] pIntValue receives the value.
 * @return 2; 8 when there is no such value; 16 when it is not an integer; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetStateValueAsInteger(LY_CONSTHANDLE hStateBag, const char* valuePath, int* pIntValue);

/**
 * Reads a real value.
 * @param hStateBag the state bag.
 * @param valuePath the value's path, full or relative.
 * @param[out] pRealValue receives the value.
 * @return 2; 8 when there is no such value; 16 when it is not a real; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetStateValueAsReal(LY_CONSTHANDLE hStateBag, const char* valuePath, double* pRealValue);

/**
 * Reads a string value.
 * @param hStateBag the state bag.
 * @param valuePath the value's path, full or relative.
 * @param[out] pStringValue the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pStringSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9, quietly, when the buffer is too small; 8 when there is no such value; 16 when it is
 *         not a string; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetStateValueAsString(LY_CONSTHANDLE hStateBag, const char* valuePath, char* pStringValue,
                                         int* pStringSize);

/**
 * Reads a rectangle. Each component is written as it is read.
 * @param hStateBag the state bag.
 * @param valuePath the value's path, full or relative.
 * @param[out] pRectValue receives the rectangle.
 * @return 2; 8 when there is no such value or it lacks a component; 16 when it is no bag or a
 *         component is no real; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetStateValueAsRectangle(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_RECT* pRectValue);

/**
 * Reads a two-component vector. Each component is written as it is read.
 * @param hStateBag the state bag.
 * @param valuePath the value's path, full or relative.
 * @param[out] pVector2Value receives the vector.
 * @return as ::lyGetStateValueAsRectangle.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetStateValueAsVector2(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_VECTOR2* pVector2Value);

/**
 * Reads a size. Each component is written as it is read.
 * @param hStateBag the state bag.
 * @param valuePath the value's path, full or relative.
 * @param[out] pSizeValue receives the size.
 * @return as ::lyGetStateValueAsRectangle.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetStateValueAsSize2(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_SIZE2* pSizeValue);

/**
 * Writes an integer value.
 * @param hStateBag the state bag.
 * @param valuePath non-empty; full or relative.
 * @param intValue the value.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetStateValueAsInteger(LY_HANDLE hStateBag, const char* valuePath, int intValue);

/**
 * Writes a real value.
 * @param hStateBag the state bag.
 * @param valuePath non-empty; full or relative.
 * @param realValue the value.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetStateValueAsReal(LY_HANDLE hStateBag, const char* valuePath, double realValue);

/**
 * Writes a string value.
 * @param hStateBag the state bag.
 * @param valuePath non-empty; full or relative.
 * @param stringValue copied; may be empty.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetStateValueAsString(LY_HANDLE hStateBag, const char* valuePath, const char* stringValue);

/**
 * Writes a rectangle, as a new bag in place of the value's former content.
 * @param hStateBag the state bag.
 * @param valuePath non-empty; full or relative.
 * @param pRectValue the rectangle, copied.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetStateValueAsRectangle(LY_HANDLE hStateBag, const char* valuePath, const LY_RECT* pRectValue);

/**
 * Writes a two-component vector, as a new bag in place of the value's former content.
 * @param hStateBag the state bag.
 * @param valuePath non-empty; full or relative.
 * @param pVector2Value the vector, copied.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetStateValueAsVector2(LY_HANDLE hStateBag, const char* valuePath, const LY_VECTOR2* pVector2Value);

/**
 * Writes a size, as a new bag in place of the value's former content.
 * @param hStateBag the state bag.
 * @param valuePath non-empty; full or relative.
 * @param pSizeValue the size, copied.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetStateValueAsSize2(LY_HANDLE hStateBag, const char* valuePath, const LY_SIZE2* pSizeValue);

/**
 * Finds the property that holds a value, to read or write it with @ref propertyvalues.
 * @param hStateBag the state bag.
 * @param[out] phProperty receives the property's handle (no reference); untouched when not found.
 * @param valuePath full or relative; empty names nothing.
 * @param createIfNotFound ::LY_TRUE to make the value (empty) and every missing level on its way.
 * @return 2; 8, quietly, when there is no such value and createIfNotFound is ::LY_FALSE (or the path is
 *         empty); 16 when the bag's "Data" holds no bag; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyForStateValue(LY_CONSTHANDLE hStateBag, lyProperty** phProperty, const char* valuePath,
                                            LY_BOOL createIfNotFound);

/** @} */

/** @defgroup stateobservers State observers and state-changed handlers
 *  @brief Asking the engine to announce changes of a path, and handlers of those announcements.
 *
 *  The engine announces changes only of the paths a client observes. Observers are sent to the
 *  engine at once when connected and again at every connection. A state-changed handler observes its
 *  path and receives the state bags of the announced changes at that path and below it
 *  ("eyeTracking" hears "eyeTracking.state", never "eyeTrackingX"). Handlers of one path share one
 *  observer, which goes with the last of them; plain observers (::lyRegisterStateObserver) are not
 *  counted: one unregistration removes a path, and shutting the context down removes them all.
 *  @{ */

/**
 * Observes a state path: the engine announces its changes as notifications (::LY_NOTIFICATIONTYPE_STATECHANGED).
 * Observing a path twice keeps one observer.
 * @param hContext the context.
 * @param statePath the path; ".." is refused.
 * @return 2; 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyRegisterStateObserver(lyContext* hContext, const char* statePath);

/**
 * Stops observing a state path, whoever observed it (state-changed handlers of the path included).
 * @param hContext the context.
 * @param statePath the path; ".." is refused.
 * @return 2; 8, quietly, when the path is not observed; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyUnregisterStateObserver(lyContext* hContext, const char* statePath);

/**
 * Registers a handler of the state changes at a path and below it, and observes the path. The handler
 * receives asynchronous data of result 2 whose content is the changed state bag (take it with
 * ::lyGetAsyncDataContent and release it); read it with @ref statevalues, whose full value paths fit
 * whatever the bag's path is. Its ticket is a message-handler ticket (see @ref handlers).
 * @param hContext the context.
 * @param[out] pTicket receives the ticket for ::lyUnregisterStateChangedHandler.
 * @param statePath non-empty; ".." is refused.
 * @param handler the handler.
 * @param userParam passed back to it.
 * @return 2; 6 for a bad argument; 21 on a library thread. When the handler cannot be registered after
 *         the observer was, the observer stays, as a plain observer.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyRegisterStateChangedHandler(lyContext* hContext, int* pTicket, const char* statePath,
                                               LY_ASYNCDATACALLBACK handler, void* userParam);

/**
 * Removes a state-changed handler, waiting for a call of it that is running; the observer of its path
 * goes with the path's last handler. Given the ticket of another kind of message handler, it removes
 * that handler as ::lyUnregisterMessageHandler would.
 * @param hContext the context.
 * @param ticket the handler's ticket.
 * @return 2; 8 for a ticket that names no message handler; 6 for ticket 0 or a bad context; 21 on a
 *         library thread (nothing changes).
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyUnregisterStateChangedHandler(lyContext* hContext, int ticket);

/** @} */

#endif /* LYRA_STATE_H */
