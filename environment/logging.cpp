/*
 * Builds the text of a log line and writes it to the console or the debugger. Both sinks use
 * FormatLogLine, so a line reads alike in either.
 */
#include "environment/logging.h"

#include <iostream>

#include "platform/platform.h"

namespace Lyra {

std::string GetLogLevelName(LY_LOGLEVEL level) {
    switch (level) {
        case LY_LOGLEVEL_DEBUG:
            return "debug";
        case LY_LOGLEVEL_INFO:
            return "info";
        case LY_LOGLEVEL_WARNING:
            return "WARNING";
        case LY_LOGLEVEL_ERROR:
            return "ERROR";
    }
    // Reached when a caller passes a number outside the enumeration.
    return "UNKNOWN-LOG-LEVEL";
}

std::string FormatLogLine(LY_LOGLEVEL level, const std::string& scope, const std::string& message) {
    // Level 3, scope "Net" and message "lost" give "WARNING@Net: lost".
    return GetLogLevelName(level) + "@" + scope + ": " + message;
}

void WriteLogLineToConsole(LY_LOGLEVEL level, const char* scope, const char* message) {
    std::cout << FormatLogLine(level, scope, message) << std::endl;
}

void WriteLogLineToDebugger(LY_LOGLEVEL level, const char* scope, const char* message) {
    Platform::OutputDebugText((FormatLogLine(level, scope, message) + "\n").c_str());
}

}  // namespace Lyra
