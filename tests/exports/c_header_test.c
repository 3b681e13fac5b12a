/* The public header compiles as C and its entry points link. */
#include "lyra/client.h"

int main(void) {
    LY_BOOL initialized = LY_TRUE;
    LY_RECT rect = {0.0, 0.0, 1.0, 1.0};
    lyWriteLogMessageHook previous = lySetWriteLogMessageHook(NULL);
    lySetWriteLogMessageHook(previous);
    (void)rect;
    if (sizeof(LY_RESULT) != 4 || sizeof(LY_LOGLEVEL) != 4) return 1;
    if (lyIsLyraInitialized(&initialized) != LY_RESULT_OK || initialized != LY_FALSE) return 1;
    return previous != NULL ? 0 : 1;
}
