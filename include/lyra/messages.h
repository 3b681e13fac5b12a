/**
 * @file lyra/messages.h
 * @brief Reading queries, interaction events and notifications; commands, actions, built-in keys
 *        and the configuration tool. Included by lyra/client.h.
 */
#ifndef LYRA_MESSAGES_H
#define LYRA_MESSAGES_H

/* Laid out by hand, as client.h is. */
/* clang-format off */

/** @defgroup queries Queries
 *  @brief The region and the windows an engine query asks about.
 *
 *  A query handler (::lyRegisterQueryHandler) receives the query as the content of its asynchronous
 *  data. Answer it with ::lyCreateSnapshotForQuery, which copies both. All may be called from any
 *  thread.
 *  @{ */

/**
 * Takes the region a query asks about.
 * @param hQuery the query.
 * @param[out] phBounds must hold ::LY_EMPTY_HANDLE; receives the bounds, with a reference; read them
 *             with ::lyGetRectangularBoundsData.
 * @return 2; 8, quietly, when the query has none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetQueryBounds(LY_CONSTHANDLE hQuery, LY_HANDLE* phBounds);

/**
 * Counts the windows a query asks about.
 * @param hQuery the query.
 * @param[out] pWindowIdsCount receives the count.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetQueryWindowIdCount(LY_CONSTHANDLE hQuery, int* pWindowIdsCount);

/**
 * Reads the id of one window a query asks about.
 * @param hQuery the query.
 * @param windowIdIndex from 0.
 * @param[out] pWindowId the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pWindowIdSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 8 for an index past the last; 6 for a bad argument, a
 *         negative index included.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetQueryWindowId(LY_CONSTHANDLE hQuery, int windowIdIndex, char* pWindowId, int* pWindowIdSize);

/** @} */

/** @defgroup events Interaction events
 *  @brief Which interactor an event is for and the behaviors it carries.
 *
 *  An event handler (::lyRegisterEventHandler) receives the event as the content of its asynchronous
 *  data. Each behavior it carries holds the event's values for that behavior type and is read with
 *  the @ref behaviors family. All may be called from any thread.
 *  @{ */

/**
 * Reads the id of the interactor an event is for, as the application committed it.
 * @param hEvent the event.
 * @param[out] pInteractorId the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pInteractorIdSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetEventInteractorId(LY_CONSTHANDLE hEvent, char* pInteractorId, int* pInteractorIdSize);

/**
 * Takes an event's behavior of one type.
 * @param hEvent the event.
 * @param[out] phBehavior must hold ::LY_EMPTY_HANDLE; receives the behavior, with a reference.
 * @param behaviorType its type, 1 to 10000002.
 * @return 2; 8, quietly, when the event has no behavior of that type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetEventBehavior(LY_CONSTHANDLE hEvent, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType);

/**
 * Lists an event's behaviors in the order they were received.
 * @param hEvent the event.
 * @param[out] phBehaviors the array (see @ref sizes): each handle written carries a reference; may be
 *             NULL to ask for the count.
 * @param[in,out] pBehaviorsSize the array's length; receives the count.
 * @return 2; 9 when the array is too small (no handle written); 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetEventBehaviors(LY_CONSTHANDLE hEvent, LY_HANDLE* phBehaviors, int* pBehaviorsSize);

/** @} */

/** @defgroup notifications Notifications
 *  @brief What the engine announced, and its data.
 *
 *  A handler registered for ::LY_MESSAGETYPE_NOTIFICATION receives the notification as the content of
 *  its asynchronous data. State changes arrive as notifications too; ::lyRegisterStateChangedHandler
 *  picks those of one path. All may be called from any thread.
 *  @{ */

/** The kinds of notification. Other values pass through as the engine sends them. */
typedef LY_ENUM(LY_NOTIFICATIONTYPE_) {
    LY_NOTIFICATIONTYPE_STATECHANGED = 1 /**< A state value changed: the data is a state bag (@ref state). */
} LY_NOTIFICATIONTYPE;

/**
 * Reads a notification's kind.
 * @param hNotification the notification.
 * @param[out] pNotificationType receives it, as the engine sent it.
 * @return 2; 16 when the engine sent no integer kind; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetNotificationType(LY_CONSTHANDLE hNotification, LY_NOTIFICATIONTYPE* pNotificationType);

/**
 * Takes a notification's data: a state bag for ::LY_NOTIFICATIONTYPE_STATECHANGED, the engine's data
 * as it arrived for any other kind.
 * @param hNotification the notification.
 * @param[out] phObject must hold ::LY_EMPTY_HANDLE; receives the data, with a reference.
 * @return 2; 8, quietly, when it arrived without data; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetNotificationData(LY_CONSTHANDLE hNotification, LY_HANDLE* phObject);

/** @} */

/** @defgroup commands Commands
 *  @brief Making a command, its type and data, and executing it.
 *
 *  A command is a request to the engine: its type and its "Data" object. Most are made for you (the
 *  state, snapshot, action, key and configuration-tool operations); ::lyCreateCommand is for the
 *  rest. An executed command is held by its pending request until the answer, so its handle may be
 *  released at once. Its completion receives the engine's "Result", or ::LY_RESULT_CANCELLED (28) when
 *  the command could not be sent or the connection or context went first; it never runs inside the
 *  call that sent it, but for one case: a command of a released user-frame context completes with 28
 *  before the call returns (one executed again from that completion completes after it). All may be
 *  called from any thread.
 *  @{ */

/** The kinds of command, with the data each carries. */
typedef LY_ENUM(LY_COMMANDTYPE_) {
    LY_COMMANDTYPE_EXECUTEACTION = 1,            /**< Carry out an action: data {"ActionType": integer} (::lyCreateActionCommand). */
    LY_COMMANDTYPE_SETSTATE = 2,                 /**< Write state: data a state bag (::lySetStateAsync). */
    LY_COMMANDTYPE_GETSTATE = 3,                 /**< Read state: data {"StatePath": string}; the answer holds a state bag (::lyGetStateAsync). */
    LY_COMMANDTYPE_REGISTERSTATEOBSERVER = 4,    /**< Sent by the library for ::lyRegisterStateObserver. */
    LY_COMMANDTYPE_UNREGISTERSTATEOBSERVER = 5,  /**< Sent by the library for ::lyUnregisterStateObserver. */
    LY_COMMANDTYPE_COMMITSNAPSHOT = 6,           /**< Commit a snapshot: data the snapshot (::lyCommitSnapshotAsync). */
    LY_COMMANDTYPE_ENABLEBUILTINKEYS = 7,        /**< Data {"WindowId": string} (::lyEnableBuiltinKeys). */
    LY_COMMANDTYPE_DISABLEBUILTINKEYS = 8,       /**< Data {"WindowId": string} (::lyDisableBuiltinKeys). */
    LY_COMMANDTYPE_REGISTERQUERYHANDLER = 11,    /**< Sent by the library for its query handlers. */
    LY_COMMANDTYPE_UNREGISTERQUERYHANDLER = 12,  /**< Sent by the library as a query handler goes. */
    LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL = 14  /**< Data {"ConfigurationTool": integer} (::lyLaunchConfigurationTool). */
} LY_COMMANDTYPE;

/** The kind of request a context sends; commands are the only one. */
typedef LY_ENUM(LY_REQUESTTYPE_) {
    LY_REQUESTTYPE_COMMAND = 1 /**< A command. */
} LY_REQUESTTYPE;

/**
 * Makes a command of a type, without data.
 * @param hContext the context.
 * @param[out] phCommand must hold ::LY_EMPTY_HANDLE; receives the command, with a reference.
 * @param commandType 1 to 14 (values ::LY_COMMANDTYPE does not name are sent as they are).
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateCommand(lyContext* hContext, LY_HANDLE* phCommand, LY_COMMANDTYPE commandType);

/**
 * Reads a command's type.
 * @param hCommand the command.
 * @param[out] pCommandType receives it.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetCommandType(LY_CONSTHANDLE hCommand, LY_COMMANDTYPE* pCommandType);

/**
 * Sets a command's data. The command holds the object itself, not a copy; the caller's handle stays
 * its own.
 * @param hCommand the command.
 * @param hObject any interaction object, usually a property bag.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetCommandData(LY_HANDLE hCommand, LY_HANDLE hObject);

/**
 * Takes a command's data.
 * @param hCommand the command.
 * @param[out] phObject must hold ::LY_EMPTY_HANDLE; receives the data, with a reference.
 * @return 2; 8, quietly, when it has none; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetCommandData(LY_CONSTHANDLE hCommand, LY_HANDLE* phObject);

/**
 * Sends a command to the engine. It goes out as it is then; executing the same command again sends it
 * again.
 * @param hCommand the command.
 * @param callback called once with the engine's answer or 28; may be NULL.
 * @param userParam passed back to it.
 * @return 2 once the command is on its way (a command that cannot be sent is reported to the
 *         callback, not here); 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyExecuteCommandAsync(LY_HANDLE hCommand, LY_ASYNCDATACALLBACK callback, void* userParam);

/** @} */

/** @defgroup actions Actions, built-in keys and the configuration tool
 *  @brief Commands for the engine's actions, its built-in keys in a window, and its configuration tool.
 *
 *  Each builds a command whose data holds one value ("ActionType", "WindowId", "ConfigurationTool")
 *  through the other entry points, whose hooks therefore apply. Their result is not the engine's: that
 *  arrives in the completion, 28 when the command could not be sent. All may be called from any thread.
 *  @{ */

/** The engine's actions, by number: what each one does is the engine's business, so only the
 *  accepted range is named. */
typedef LY_ENUM(LY_ACTIONTYPE_) {
    LY_ACTIONTYPE_LOWEST = 1, /**< The lowest action number. */
    LY_ACTIONTYPE_HIGHEST = 9 /**< The highest action number. */
} LY_ACTIONTYPE;

/** The engine's configuration tools, by number; only the accepted range is named. */
typedef LY_ENUM(LY_CONFIGURATIONTOOL_) {
    LY_CONFIGURATIONTOOL_LOWEST = 1,        /**< The lowest tool number. */
    LY_CONFIGURATIONTOOL_HIGHEST = 10000001 /**< The highest tool number. */
} LY_CONFIGURATIONTOOL;

/**
 * Makes the command that carries out one of the engine's actions; execute it when you like with
 * ::lyExecuteCommandAsync. A command that cannot be built completely is released and never written.
 * @param hContext the context.
 * @param[out] phCommand must hold ::LY_EMPTY_HANDLE; receives the command, with a reference.
 * @param actionType ::LY_ACTIONTYPE_LOWEST to ::LY_ACTIONTYPE_HIGHEST.
 * @return 2; 6 for a bad argument; a failing step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateActionCommand(lyContext* hContext, LY_HANDLE* phCommand, LY_ACTIONTYPE actionType);

/**
 * Asks the engine to turn its built-in keys on for a window; sent at once.
 * @param hContext the context.
 * @param windowId non-empty: the window.
 * @param callback called once with the engine's answer or 28; may be NULL.
 * @param userParam passed back to it.
 * @return 2 once sent; 6 for a bad argument; a failing step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyEnableBuiltinKeys(lyContext* hContext, const char* windowId, LY_ASYNCDATACALLBACK callback,
                                     void* userParam);

/**
 * Asks the engine to turn its built-in keys off for a window; sent at once.
 * @param hContext the context.
 * @param windowId non-empty: the window.
 * @param callback called once with the engine's answer or 28; may be NULL.
 * @param userParam passed back to it.
 * @return 2 once sent; 6 for a bad argument; a failing step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyDisableBuiltinKeys(lyContext* hContext, const char* windowId, LY_ASYNCDATACALLBACK callback,
                                      void* userParam);

/**
 * Asks the engine to open one of its configuration tools; sent at once.
 * @param hContext the context.
 * @param value ::LY_CONFIGURATIONTOOL_LOWEST to ::LY_CONFIGURATIONTOOL_HIGHEST.
 * @param callback called once with the engine's answer or 28; may be NULL.
 * @param userParam passed back to it.
 * @return 2 once sent; 6 for a bad argument (the value is reported as "ConfigurationTool"); a failing
 *         step's result.
 * @threads Any thread.
 */
LY_API LY_RESULT lyLaunchConfigurationTool(lyContext* hContext, LY_CONFIGURATIONTOOL value,
                                           LY_ASYNCDATACALLBACK callback, void* userParam);

/** @} */

#endif /* LYRA_MESSAGES_H */
