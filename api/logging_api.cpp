// lyWriteLogMessage: the application writes into the library's log.
#include "api/frame.h"
#include "api/hooks.h"
#include "api/validators.h"
#include "environment/environment.h"

using namespace Lyra;

LY_RESULT lyWriteLogMessage(LY_LOGLEVEL level, const char* scope, const char* message) {
    return Enter(__func__, [&](const char* fn) {
        CheckLogLevelRange(level, fn);
        return Hooks::WriteLogMessage(level, scope, message);
    });
}

// A NULL scope or message is written as an empty text. A line written from
// inside a log callback is dropped before the environment lock is taken, so
// the logging lock is never held while waiting for it.
LY_RESULT lyWriteLogMessage_impl(LY_LOGLEVEL level, const char* scope, const char* message) {
    if (Environment::IsLoggingOnThisThread()) return LY_RESULT_OK;
    auto environment = Environment::GetInstance();
    environment->Log(level, scope ? scope : "", message ? message : "");
    return LY_RESULT_OK;
}
