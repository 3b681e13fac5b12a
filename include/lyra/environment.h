/**
 * @file lyra/environment.h
 * @brief The environment and logging families: initialising the library with its logging,
 *        threading and scheduling models, the availability probe, the invalid-argument handler,
 *        Mono callbacks, and writing into the log. Included by lyra/client.h.
 */
#ifndef LYRA_ENVIRONMENT_H
#define LYRA_ENVIRONMENT_H

/* Laid out by hand, as client.h is. */
/* clang-format off */

/** @defgroup environment Environment
 *  @brief Initialising and uninitialising the library, its models, and what works without it.
 *
 *  The library is initialised once per process with ::lyInitializeLyra, which fixes the logging,
 *  threading and scheduling models until the environment is gone; contexts are made after it.
 *  See @ref lifetime for the order of taking things down.
 *  @{ */

/** The log levels. Debug lines (level 1) are never written to any target. */
typedef LY_ENUM(LY_LOGLEVEL_) {
    LY_LOGLEVEL_DEBUG = 1,   /**< Debug: dropped. */
    LY_LOGLEVEL_INFO = 2,    /**< Information ("info"). */
    LY_LOGLEVEL_WARNING = 3, /**< A warning ("WARNING"). */
    LY_LOGLEVEL_ERROR = 4    /**< An error ("ERROR"); every failed call writes one with the scope "API". */
} LY_LOGLEVEL;

/** Where log lines go: bits of ::LY_LOGGINGMODEL::Targets. The console and debugger targets write
 *  "LEVEL@scope: message", for example "ERROR@API: ...". */
typedef LY_ENUM(LY_LOGTARGET_) {
    LY_LOGTARGET_CONSOLE = 1,  /**< Standard output. */
    LY_LOGTARGET_DEBUGGER = 2, /**< The debugger's output on Windows, standard error on Linux. */
    LY_LOGTARGET_CALLBACK = 4  /**< ::LY_LOGGINGMODEL::LogCallback. */
} LY_LOGTARGET;

/**
 * Receives each log line when ::LY_LOGTARGET_CALLBACK is set.
 * It runs on the thread that writes the line: the application's thread inside a failing call or
 * ::lyWriteLogMessage, or a library thread, whatever the scheduling mode. Calls never overlap: the
 * library holds its logging lock around each one. A line that the callback itself causes (a failing
 * call inside it, ::lyWriteLogMessage) is dropped, and the callback must not wait for another thread
 * that logs.
 * @param level the line's level, 2 to 4.
 * @param scope where the line comes from ("API", "Environment", "Platform", ...); never NULL.
 * @param message the text; never NULL. Both texts are valid during the call only.
 * @param userParam ::LY_LOGGINGMODEL::UserParam.
 */
typedef void (*LY_LOGCALLBACK)(LY_LOGLEVEL level, const char* scope, const char* message, void* userParam);

/** Called once when the logging model goes, as the environment is destroyed, with the logging lock
 *  held: it must not log. @param userParam ::LY_LOGGINGMODEL::UserParam. */
typedef void (*LY_DESTROYLOGGINGMODELCALLBACK)(void* userParam);

/** Where the library's log lines go. Without ::LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, or with a
 *  NULL model, nothing is logged. */
typedef struct LY_LOGGINGMODEL {
    uint32_t Targets;                                           /**< ::LY_LOGTARGET bits; 0 writes nothing. */
    LY_LOGCALLBACK LogCallback;                                 /**< The callback target; may be NULL, which turns that target off. */
    LY_DESTROYLOGGINGMODELCALLBACK DestroyLoggingModelCallback; /**< May be NULL. */
    void* UserParam;                                            /**< Passed back to both callbacks. */
} LY_LOGGINGMODEL;

/** A thread's body, handed to ::LY_CREATETHREADCALLBACK. @param argument the argument given with it. */
typedef void (*LY_THREADENTRY)(void* argument);
/** Starts a thread that runs `entry(argument)` and returns its id. Every id it returns, 0 included,
 *  names a started thread; a model that cannot start one throws instead, and the operation that
 *  needed the thread returns ::LY_RESULT_UNKNOWNERROR.
 *  @param entry the body. @param argument its argument. @param userParam ::LY_THREADINGMODEL::UserParam.
 *  @return the new thread's id, in the id space of ::LY_GETCURRENTTHREADIDCALLBACK. */
typedef uint32_t (*LY_CREATETHREADCALLBACK)(LY_THREADENTRY entry, void* argument, void* userParam);
/** @param userParam ::LY_THREADINGMODEL::UserParam. @return the id of the calling thread. */
typedef uint32_t (*LY_GETCURRENTTHREADIDCALLBACK)(void* userParam);
/** Waits until the thread has finished; the result is ignored.
 *  @param threadId an id ::LY_CREATETHREADCALLBACK returned. @param userParam ::LY_THREADINGMODEL::UserParam.
 *  @return anything. */
typedef LY_BOOL (*LY_JOINTHREADCALLBACK)(uint32_t threadId, void* userParam);
/** Frees what the model holds for a joined thread; the result is ignored.
 *  @param threadId an id ::LY_CREATETHREADCALLBACK returned. @param userParam ::LY_THREADINGMODEL::UserParam.
 *  @return anything. */
typedef LY_BOOL (*LY_DELETETHREADCALLBACK)(uint32_t threadId, void* userParam);
/** Called once, last of the model's callbacks, as the environment is destroyed.
 *  @param userParam ::LY_THREADINGMODEL::UserParam. */
typedef void (*LY_DESTROYTHREADINGMODELCALLBACK)(void* userParam);

/** How the library starts and recognises its threads. A model given with
 *  ::LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL must fill all five callbacks; one that lacks any is
 *  ignored and the built-in model (operating-system threads) serves instead. */
typedef struct LY_THREADINGMODEL {
    LY_CREATETHREADCALLBACK CreateThreadCallback;                   /**< Starts a thread. */
    LY_GETCURRENTTHREADIDCALLBACK GetCurrentThreadIdCallback;       /**< Names the calling thread. */
    LY_JOINTHREADCALLBACK JoinThreadCallback;                       /**< Waits for a thread. */
    LY_DELETETHREADCALLBACK DeleteThreadCallback;                   /**< Forgets a joined thread. */
    LY_DESTROYTHREADINGMODELCALLBACK DestroyThreadingModelCallback; /**< Ends the model. */
    void* UserParam;                                                /**< Passed back to every callback. */
} LY_THREADINGMODEL;

/**
 * Where a context's callbacks run: message handlers (queries, events, notifications and the
 * state-changed handlers), completions of asynchronous operations, and connection-state handlers.
 *
 * A library thread of each context rebuilds the messages as they are read and routes them, in every
 * mode; they are then delivered through four queues, each worked by a library thread of its own:
 * responses (every completion) and messages without a serial number; numbered messages (events,
 * notifications), in their order; queries, where a query still waiting when a newer one arrives is
 * dropped for it; and connection states. Each queue hands one delivery at a time to the scheduler as
 * a job, so the scheduler's jobs are the application's callbacks and nothing else:
 * - ::LY_SCHEDULINGMODE_DIRECTCALL (the default): the queue's own thread runs the callback. Calls
 *   from one queue are serial (so one handler's calls never overlap), callbacks of different queues
 *   may run at the same time, and each runs on a library thread, where the operations that wait for
 *   those threads return ::LY_RESULT_CALLEDFROMCALLBACKTHREAD.
 * - ::LY_SCHEDULINGMODE_USERFRAME: the callbacks wait until the application calls
 *   ::lyPerformScheduledJobs and run on that thread, one after another, each queue's in its order.
 *   ::lyShutdownContext and ::lyReleaseContext run them meanwhile on the thread that waits;
 *   ::lyGetState runs none of them.
 * - ::LY_SCHEDULINGMODE_CUSTOM: each job is handed to ::LY_SCHEDULINGMODEL::ScheduleCallback on the
 *   queue's thread; the application runs every one, where and when it likes. Whether calls overlap is
 *   then the application's choice; a job run inside the callback runs on the library thread.
 *
 * All handlers of one message are called one after the other, in the order they were registered.
 * A handler's calls end when its unregistration returns: it waits for a running call. The log
 * callback and the invalid-argument handler are never scheduled: they run on the thread that writes
 * the line or makes the failing call.
 */
typedef LY_ENUM(LY_SCHEDULINGMODE_) {
    LY_SCHEDULINGMODE_DIRECTCALL = 1, /**< On the library's threads, at once. Any value other than 2 and 3 works as this one. */
    LY_SCHEDULINGMODE_USERFRAME = 2,  /**< Queued for ::lyPerformScheduledJobs. */
    LY_SCHEDULINGMODE_CUSTOM = 3      /**< Handed to ::LY_SCHEDULINGMODEL::ScheduleCallback; without one, as direct call. */
} LY_SCHEDULINGMODE;

/** A scheduled job; run it exactly once, by calling it with its argument. It never throws.
 *  @param jobArgument the argument handed with it; freed by the job's run. */
typedef void (*LY_SCHEDULEDJOB)(void* jobArgument);
/** Receives each job in the custom scheduling mode, on a library thread. A job that is never run
 *  keeps what it would deliver alive.
 *  @param job the job. @param jobArgument its argument. @param userParam ::LY_SCHEDULINGMODEL::UserParam. */
typedef void (*LY_SCHEDULECALLBACK)(LY_SCHEDULEDJOB job, void* jobArgument, void* userParam);

/** Where callbacks run (::LY_SCHEDULINGMODE). Without ::LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL,
 *  or with a NULL model, the mode is direct call. */
typedef struct LY_SCHEDULINGMODEL {
    LY_SCHEDULINGMODE Mode;             /**< The mode. */
    LY_SCHEDULECALLBACK ScheduleCallback; /**< For ::LY_SCHEDULINGMODE_CUSTOM. */
    void* Reserved;                     /**< Never read. */
    void* UserParam;                    /**< Passed back to the callback. */
} LY_SCHEDULINGMODEL;

/** Which models ::lyInitializeLyra takes from its arguments; bits, others are ignored. */
typedef LY_ENUM(LY_LYRACOMPONENTOVERRIDEFLAGS_) {
    LY_LYRACOMPONENTOVERRIDEFLAGS_NONE = 0,            /**< The built-in models only: no logging, operating-system threads, direct call. */
    LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL = 1,    /**< Take the logging model. */
    LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL = 4,  /**< Take the threading model. */
    LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL = 8  /**< Take the scheduling model. */
} LY_LYRACOMPONENTOVERRIDEFLAGS;

/** Told of every argument that fails its check, inside the failing call and on its thread, before the
 *  log line is written. What it throws is ignored.
 *  @param functionName the operation, for example "lyGetAsyncDataResultCode" (for the `Ly::` forms
 *         the bare name, "ExecuteCommandAsync").
 *  @param parameterName the parameter, for example "pResult".
 *  @param userParam the value given with the handler. */
typedef void (*LY_INVALIDARGUMENTHANDLER)(const char* functionName, const char* parameterName, void* userParam);

/** What ::lyGetLyraAvailability finds. */
typedef LY_ENUM(LY_LYRAAVAILABILITY_) {
    LY_LYRAAVAILABILITY_NOTAVAILABLE = 1, /**< The engine is not installed. */
    LY_LYRAAVAILABILITY_NOTRUNNING = 2,   /**< Installed, not running. */
    LY_LYRAAVAILABILITY_RUNNING = 3       /**< Running. */
} LY_LYRAAVAILABILITY;

/**
 * Initialises the library: makes the environment with its models. Call it once, before anything else
 * that needs it; it does not need an initialised library itself.
 * @param overrideFlags which of the three models to take (::LY_LYRACOMPONENTOVERRIDEFLAGS); the others
 *        are the built-in ones. Unknown bits are ignored.
 * @param pLoggingModel copied; read only with the logging flag; may be NULL (nothing is logged).
 * @param pThreadingModel copied; read only with the threading flag; NULL, or a model that lacks a
 *        callback, leaves the built-in model in force.
 * @param pSchedulingModel copied; read only with the scheduling flag; NULL leaves direct call.
 * @param pReserved ignored; any value.
 * @return 2; ::LY_RESULT_ENVIRONMENTALREADYINITIALIZED (4) while an environment exists, initialised or
 *         still alive after ::lyUninitializeLyra (see @ref lifetime): the models in force stay.
 * @threads Any thread.
 */
LY_API LY_RESULT lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS overrideFlags, const LY_LOGGINGMODEL* pLoggingModel,
                                  const LY_THREADINGMODEL* pThreadingModel, const LY_SCHEDULINGMODEL* pSchedulingModel,
                                  void* pReserved);

/**
 * Gives up the library's initialisation. The environment is destroyed at once when nothing else holds
 * it, calling the logging model's and then the threading model's destroy callbacks; otherwise it lives
 * on, uninitialised, until the last released context has gone (see @ref lifetime).
 * @return 2; 3 when not initialised; ::LY_RESULT_ENVIRONMENTSTILLINUSE (5) while a context has not been
 *         released with ::lyReleaseContext (a context that was only shut down still counts).
 * @threads Any thread, outside the models' callbacks; on Windows never from a DLL's entry point (see
 *          @ref lifetime).
 */
LY_API LY_RESULT lyUninitializeLyra(void);

/**
 * Tells whether an environment exists. Works without an initialised library.
 * @param[out] pInitialized receives 1 from ::lyInitializeLyra until the environment is destroyed, and
 *             0 otherwise. It writes 1 too while an uninitialised environment lives on; 0 is the
 *             signal that no callback comes any more (see @ref lifetime).
 * @return 2; 6 for a NULL pointer.
 * @threads Any thread.
 */
LY_API LY_RESULT lyIsLyraInitialized(LY_BOOL* pInitialized);

/**
 * Sets the handler told of every argument that fails its check, replacing the one before. The
 * handler belongs to the process, not the environment: it stays after ::lyUninitializeLyra.
 * @param handler the handler; NULL turns the reports off (failures are still logged).
 * @param userParam passed back to the handler.
 * @return 2.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetInvalidArgumentHandler(LY_INVALIDARGUMENTHANDLER handler, void* userParam);

/**
 * Tells whether the engine is installed and running, looking again at every call. Works without an
 * initialised library.
 * @param[out] pLyraAvailability receives ::LY_LYRAAVAILABILITY_RUNNING while the engine's named mutex
 *             exists, else ::LY_LYRAAVAILABILITY_NOTRUNNING when its installation key opens in the
 *             32-bit view of `HKEY_LOCAL_MACHINE`, else ::LY_LYRAAVAILABILITY_NOTAVAILABLE. On Linux
 *             the README says where the two are looked for.
 * @return 2; 6 for a NULL pointer.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetLyraAvailability(LY_LYRAAVAILABILITY* pLyraAvailability);

/**
 * Lets a host that runs a Mono runtime have each library thread attached to the runtime's current
 * domain around every call into the application's code (handlers, completions, the log callback, the
 * invalid-argument handler), and detached after it. Application threads are never attached. Works
 * without an initialised library; stays in force for the rest of the process.
 * @param monoModuleName the name of the already loaded module that holds `mono_domain_get`,
 *        `mono_thread_attach` and `mono_thread_detach`; it is never loaded by the library. NULL names
 *        the program itself.
 * @return 2; 6, quietly (no handler call, no log line), when the module is not loaded, a function is
 *         missing or the runtime has no domain: what was enabled before stays.
 * @threads Any thread, before the library is used from several threads.
 */
LY_API LY_RESULT lyEnableMonoCallbacks(const char* monoModuleName);

/** @} */

/** @defgroup logging Logging
 *  @brief Writing into the library's log, through the targets of the logging model.
 *  @{ */

/**
 * Writes one line into the library's log, to every target of the logging model.
 * @param level ::LY_LOGLEVEL_INFO to ::LY_LOGLEVEL_ERROR are written; ::LY_LOGLEVEL_DEBUG is dropped;
 *        other values return 6.
 * @param scope the line's scope; NULL is written as empty.
 * @param message the text; NULL is written as empty.
 * @return 2 (also when the line is dropped, as inside the log callback).
 * @threads Any thread.
 */
LY_API LY_RESULT lyWriteLogMessage(LY_LOGLEVEL level, const char* scope, const char* message);

/** @} */

#endif /* LYRA_ENVIRONMENT_H */
