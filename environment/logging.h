// Formatting of log lines and the built-in sinks.
#pragma once

#include <string>

#include "lyra/client.h"

namespace Lyra {

std::string GetLogLevelName(LY_LOGLEVEL level);
std::string FormatLogLine(LY_LOGLEVEL level, const std::string& scope, const std::string& message);

void WriteLogLineToConsole(LY_LOGLEVEL level, const char* scope, const char* message);
void WriteLogLineToDebugger(LY_LOGLEVEL level, const char* scope, const char* message);

}  // namespace Lyra
