/*
 * Every plain operation of the library, one line each: LY_OPERATION(Name, (parameters)).
 * Includers define LY_OPERATION to declare, define or list the operations.
 * This file deliberately has no include guard.
 */

/* Environment */
LY_OPERATION(InitializeLyra, (LY_LYRACOMPONENTOVERRIDEFLAGS overrideFlags, const LY_LOGGINGMODEL* pLoggingModel,
                              const LY_THREADINGMODEL* pThreadingModel, const LY_SCHEDULINGMODEL* pSchedulingModel,
                              void* pReserved))
LY_OPERATION(UninitializeLyra, (void))
LY_OPERATION(IsLyraInitialized, (LY_BOOL* pInitialized))
LY_OPERATION(SetInvalidArgumentHandler, (LY_INVALIDARGUMENTHANDLER handler, void* userParam))

/* Logging */
LY_OPERATION(WriteLogMessage, (LY_LOGLEVEL level, const char* scope, const char* message))
