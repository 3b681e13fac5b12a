/* The smallest application: initialise with a console log, write a line,
 * trip an argument check, and uninitialise. */
#include <stdio.h>

#include "lyra/client.h"

static void ReportInvalidArgument(const char* functionName, const char* parameterName, void* userParam) {
    (void)userParam;
    printf("application: invalid argument \"%s\" reported by %s\n", parameterName, functionName);
}

int main(void) {
    LY_LOGGINGMODEL logging = {LY_LOGTARGET_CONSOLE, NULL, NULL, NULL};
    /* Only the logging bit is set, so the other models can be NULL. */
    LY_RESULT result = lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &logging, NULL, NULL, NULL);
    printf("application: lyInitializeLyra -> %d\n", (int)result);
    if (result != LY_RESULT_OK) return 1;

    /* Installed before the deliberate mistake below, so that there is a handler to report it. */
    lySetInvalidArgumentHandler(ReportInvalidArgument, NULL);
    lyWriteLogMessage(LY_LOGLEVEL_INFO, "Demo", "Hello from the application");

    /* The levels run from 1 to 4, so 7 is an invalid argument. */
    result = lyWriteLogMessage((LY_LOGLEVEL)7, "Demo", "this level does not exist");
    printf("application: lyWriteLogMessage with level 7 -> %d\n", (int)result);

    result = lyUninitializeLyra();
    printf("application: lyUninitializeLyra -> %d\n", (int)result);
    /* The refused call does not count: its result has been overwritten by then. */
    return result == LY_RESULT_OK ? 0 : 1;
}
