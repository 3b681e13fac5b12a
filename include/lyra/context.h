/**
 * @file lyra/context.h
 * @brief Contexts: their lifecycle, name, parameters, tracked objects and scheduled jobs; the
 *        connection to the engine and the handlers of its messages. Included by lyra/client.h.
 */
#ifndef LYRA_CONTEXT_H
#define LYRA_CONTEXT_H

/* Laid out by hand, as client.h is. */
/* clang-format off */

/** @defgroup contexts Contexts
 *  @brief Creating, naming, shutting down and releasing a context; its parameters, tracked objects
 *         and scheduled jobs.
 *
 *  A context is one application's link to the engine: every object belongs to one, and its
 *  connection, handlers and pending requests live in it. Make it after ::lyInitializeLyra, and see
 *  @ref lifetime for taking it down.
 *  @{ */

/**
 * Makes a context, not yet connected (see ::lyEnableConnection). It is named "Context_N", N counting
 * the contexts of the process from 1.
 * @param[out] phContext must hold ::LY_EMPTY_HANDLE; receives the context, to give back with
 *             ::lyReleaseContext.
 * @param trackObjects ::LY_TRUE to keep a list of the context's live objects, for
 *        ::lyGetTrackedObjects and for the leak report of ::lyShutdownContext.
 * @return 2; 6 for a bad argument; 1 when a library thread cannot be started.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateContext(lyContext** phContext, LY_BOOL trackObjects);

/**
 * Gives a context back. It is shut down first when it has not been (as ::lyShutdownContext without
 * waiting for objects): the connection closes for good, pending requests complete with 28 and the
 * library waits up to a second for those completions. With user frames, the context's jobs still
 * queued run on this thread, since no frame could run them afterwards. A context whose objects the
 * application still holds lives on until they are released (see @ref lifetime).
 * @param[in,out] phContext the variable holding the context; receives ::LY_EMPTY_HANDLE.
 * @return 2; 6 for a bad argument; 21 on a library thread (nothing changes).
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyReleaseContext(lyContext** phContext);

/**
 * Shuts a context down: closes its connection for good (a connection-state handler cannot bring it
 * back), completes every pending request with ::LY_RESULT_CANCELLED and waits up to a second for those
 * completions, drops its handlers, state observers and parameters, then waits for the application to
 * release the context's objects. With user frames the waits run the queued jobs on this thread. The
 * context stays valid for reading and must still be released with ::lyReleaseContext. A second call
 * after a completed shutdown returns 2 at once.
 * @param hContext the context.
 * @param cleanupTimeout how long to wait for the objects, in milliseconds; -1 does not wait; 0 checks
 *        once. A warning line is logged while the count of live objects changes.
 * @param logLeakingObjectsInfo ::LY_TRUE to log the objects still alive when the time runs out, each
 *        in its text form (the context must track objects; otherwise a line says so).
 * @return 2; ::LY_RESULT_CLEANUPTIMEDOUT (24) when objects of the context were still alive when the time
 *         ran out: the context is shut down all the same and a later call waits again; 6 for a bad
 *         argument (a time-out below -1 included); 21 on a library thread (nothing changes).
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyShutdownContext(lyContext* hContext, int cleanupTimeout, LY_BOOL logLeakingObjectsInfo);

/**
 * Renames a context. The name leads the scope of the context's log lines ("NAME.Context",
 * "NAME.TransportLayer", ...).
 * @param hContext the context.
 * @param name non-empty; copied.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetContextName(lyContext* hContext, const char* name);

/**
 * Reads a context's name.
 * @param hContext the context.
 * @param[out] pName the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pNameSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetContextName(lyContext* hContext, char* pName, int* pNameSize);

/**
 * Merges parameters into the context's own (as ::lyCopyProperties does). The connection reads them at
 * every connect: an integer "ClientMode" is the client mode it announces to the engine (1 without one).
 * @param hContext the context.
 * @param hParams any interaction object, usually a property bag; only read.
 * @return 2; 8 after the context was shut down; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetContextParams(lyContext* hContext, const lyInteractionObject* hParams);

/**
 * Lists the context's live objects, asynchronous data left out. Needs a context created with
 * object tracking.
 * @param hContext the context.
 * @param[out] phObjects the array (see @ref sizes): each handle written carries a reference, to give
 *             back with ::lyReleaseObject; may be NULL to ask for the count.
 * @param[in,out] pObjectsSize the array's length; receives the count.
 * @return 2; 9 when the array is too small (no handle written); ::LY_RESULT_OBJECTTRACKINGNOTENABLED (25)
 *         without tracking; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetTrackedObjects(const lyContext* hContext, LY_HANDLE* phObjects, int* pObjectsSize);

/**
 * Runs the context's callbacks that wait for the application in the user-frame scheduling mode, on
 * the calling thread, until none is left (those queued meanwhile included). Call it often, from the
 * thread that should run the callbacks. A callback may call any operation, this one included.
 * @param hContext the context.
 * @return 2; ::LY_RESULT_WRONGSCHEDULINGMODE (29) in another scheduling mode; 6 for a bad argument.
 * @threads Any thread; the one that should run the callbacks.
 */
LY_API LY_RESULT lyPerformScheduledJobs(lyContext* hContext);

/** @} */

/** @defgroup handlers Connection and handlers
 *  @brief Enabling the connection, its state, and handlers of connection states, queries, events and
 *         other messages.
 *
 *  Handlers may be registered before the connection is enabled; the engine is told of the query
 *  handlers at every connection. Each registration writes a ticket, never 0, that unregisters it.
 *  Message handlers (queries, events, other messages, the state-changed handlers of
 *  ::lyRegisterStateChangedHandler) draw their tickets from one process-wide sequence, which request
 *  ids share, so two of them never have the same ticket; connection-state handlers draw from another,
 *  so a connection-state ticket may equal a message-handler ticket. A ticket is what the
 *  unregistration of its own kind takes:
 *  - ::lyUnregisterMessageHandler removes any message handler, whatever its message type;
 *  - ::lyUnregisterQueryHandler and ::lyUnregisterEventHandler remove only handlers of their message
 *    type (registered by themselves or by ::lyRegisterMessageHandler) and return 8 for any other ticket;
 *  - ::lyUnregisterStateChangedHandler removes any message handler too, and with a state-changed ticket
 *    also the observer its path no longer needs;
 *  - ::lyUnregisterConnectionStateChangedHandler returns 2 for any ticket but 0, registered or not.
 *
 *  A handler is called with every message of its kind that arrives on the context's connection, on
 *  the thread ::LY_SCHEDULINGMODE says; the handle it receives is the library's (see @ref references),
 *  and its content, taken with ::lyGetAsyncDataContent, is the application's to release. Once an
 *  unregistration returns, the handler is not running and is never called again. Shutting the
 *  context down drops every message handler.
 *  @{ */

/** The state of a context's connection. */
typedef LY_ENUM(LY_CONNECTIONSTATE_) {
    LY_CONNECTIONSTATE_CONNECTED = 1,            /**< Connected: requests go out and messages come in. */
    LY_CONNECTIONSTATE_DISCONNECTED = 2,         /**< Not connected: before ::lyEnableConnection and after ::lyDisableConnection. */
    LY_CONNECTIONSTATE_TRYINGTOCONNECT = 3,      /**< Enabled and trying, again and again, until it connects or is disabled. */
    LY_CONNECTIONSTATE_SERVERVERSIONTOOLOW = 4,  /**< The engine is older than this library supports; the connection gives up. */
    LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH = 5  /**< The engine is newer than this library supports; the connection gives up. */
} LY_CONNECTIONSTATE;

/** The kinds of message a message handler may be registered for. */
typedef LY_ENUM(LY_MESSAGETYPE_) {
    LY_MESSAGETYPE_QUERY = 1,                /**< The engine asks which interactors lie in a region: the content is a query (@ref queries). */
    LY_MESSAGETYPE_EVENT = 2,                /**< Something happened to an interactor: the content is an interaction event (@ref events). */
    LY_MESSAGETYPE_NOTIFICATION = 10000000,  /**< A notification (@ref notifications), state changes among them. */
    LY_MESSAGETYPE_REQUEST = 10000001,       /**< A request from the engine; content as sent. */
    LY_MESSAGETYPE_RESPONSE = 10000002       /**< Responses complete their requests and reach no handler. */
} LY_MESSAGETYPE;

/**
 * Called with each change of a context's connection state (not with the state at registration).
 * It may enable the connection again, and disable it where it runs on an application thread.
 * @param state the new state.
 * @param userParam the value given at registration.
 */
typedef void (*LY_CONNECTIONSTATECHANGEDCALLBACK)(LY_CONNECTIONSTATE state, void* userParam);

/**
 * Reads a context's connection state.
 * @param hContext the context.
 * @param[out] pConnectionState receives the state; ::LY_CONNECTIONSTATE_DISCONNECTED before the first
 *             ::lyEnableConnection.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetConnectionState(const lyContext* hContext, LY_CONNECTIONSTATE* pConnectionState);

/**
 * Registers a handler of the context's connection-state changes. Handlers run one after the other in
 * the order they were registered.
 * @param hContext the context.
 * @param[out] pTicket receives the ticket for ::lyUnregisterConnectionStateChangedHandler.
 * @param handler the handler.
 * @param userParam passed back to it.
 * @return 2; 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyRegisterConnectionStateChangedHandler(lyContext* hContext, int* pTicket,
                                                         LY_CONNECTIONSTATECHANGEDCALLBACK handler, void* userParam);

/**
 * Removes a connection-state handler, waiting for a call of it that is running.
 * @param hContext the context.
 * @param ticket the handler's ticket.
 * @return 2, also for a ticket that names no such handler; 6 for ticket 0 or a bad context; 21 on a
 *         library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyUnregisterConnectionStateChangedHandler(lyContext* hContext, int ticket);

/**
 * Enables the context's connection: a library thread connects in the background, reconnects on its
 * own when the connection drops, and reports each change to the connection-state handlers. Requests
 * that cannot go out complete with 28. An enable or disable made while another one is at work returns
 * at once and leaves its request to that one, which carries out the last request made. After the
 * context was shut down it does nothing.
 * @param hContext the context.
 * @return 2, also when already enabled; 6 for a bad argument; 1 when the connection thread cannot be
 *         started.
 * @threads Any thread, connection-state handlers included.
 */
LY_API LY_RESULT lyEnableConnection(lyContext* hContext);

/**
 * Disables the context's connection: closes it, waits for the connection thread and for the handlers
 * of the last state change; the state becomes ::LY_CONNECTIONSTATE_DISCONNECTED and pending requests
 * complete with 28. ::lyEnableConnection may start it again.
 * @param hContext the context.
 * @return 2, also when not enabled; 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyDisableConnection(lyContext* hContext);

/**
 * Registers a handler of one kind of message from the engine.
 * @param hContext the context.
 * @param[out] pTicket receives the ticket.
 * @param messageType the kind of message, 1 to 10000003 (values ::LY_MESSAGETYPE does not name are
 *        accepted and reach a handler only when the engine sends such messages).
 * @param hOptions an object the handler keeps (the caller's handle stays its own), or ::LY_EMPTY_HANDLE.
 *        For ::LY_MESSAGETYPE_QUERY it must hold a string property "TargetProcessId", the process id in
 *        decimal, that the engine addresses its queries to (::lyRegisterQueryHandler makes it); for the
 *        other types it may be empty.
 * @param handler the handler; checked before every other argument.
 * @param userParam passed back to it.
 * @return 2; 8 for a query handler whose options are empty or lack "TargetProcessId", 16 when that
 *         property is not a string (nothing is registered); 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyRegisterMessageHandler(lyContext* hContext, int* pTicket, LY_MESSAGETYPE messageType,
                                          LY_HANDLE hOptions, LY_ASYNCDATACALLBACK handler, void* userParam);

/**
 * Removes a message handler of any type, waiting for a call of it that is running; a query handler's
 * removal is sent to the engine.
 * @param hContext the context.
 * @param ticket the handler's ticket.
 * @return 2; 8 for a ticket that names no message handler of this context; 6 for ticket 0 or a bad
 *         context; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyUnregisterMessageHandler(lyContext* hContext, int ticket);

/**
 * Registers a handler of the engine's queries for this process, and tells the engine (at once when
 * connected, and at every connection). Each query asks which interactors lie in a region of some
 * windows; the handler answers with a snapshot (see @ref snapshots). A query still waiting for the
 * handlers when a newer one arrives is dropped for the newer.
 * @param hContext the context.
 * @param[out] pTicket receives the ticket.
 * @param handler the handler.
 * @param userParam passed back to it.
 * @return 2; 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyRegisterQueryHandler(lyContext* hContext, int* pTicket, LY_ASYNCDATACALLBACK handler, void* userParam);

/**
 * Removes a query handler.
 * @param hContext the context.
 * @param ticket the handler's ticket.
 * @return 2; 8 for a ticket that names no query handler (the handler of another kind stays); 6 for
 *         ticket 0 or a bad context; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyUnregisterQueryHandler(lyContext* hContext, int ticket);

/**
 * Registers a handler of interaction events: what happened to the interactors of the snapshots the
 * application committed (see @ref events). Events reach it in the order the engine sent them.
 * @param hContext the context.
 * @param[out] pTicket receives the ticket.
 * @param handler the handler.
 * @param userParam passed back to it.
 * @return 2; 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyRegisterEventHandler(lyContext* hContext, int* pTicket, LY_ASYNCDATACALLBACK handler, void* userParam);

/**
 * Removes an event handler.
 * @param hContext the context.
 * @param ticket the handler's ticket.
 * @return 2; 8 for a ticket that names no event handler (the handler of another kind stays); 6 for
 *         ticket 0 or a bad context; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT lyUnregisterEventHandler(lyContext* hContext, int ticket);

/** @} */

#endif /* LYRA_CONTEXT_H */
