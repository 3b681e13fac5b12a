/*
 * Turns four per-level calls into calls of the one Log function, passing scope and message on
 * unchanged, so what happens to a line depends on Log alone. Construction and copying keep their
 * default meaning.
 */
#include "lyra/client.hpp"

namespace Lyra {

ILogger::ILogger() = default;
ILogger::ILogger(const ILogger&) = default;
ILogger& ILogger::operator=(const ILogger&) = default;

void ILogger::LogDebug(const std::string& scope, const std::string& message) const {
    Log(LY_LOGLEVEL_DEBUG, scope, message);
}
void ILogger::LogInfo(const std::string& scope, const std::string& message) const {
    Log(LY_LOGLEVEL_INFO, scope, message);
}
void ILogger::LogWarning(const std::string& scope, const std::string& message) const {
    Log(LY_LOGLEVEL_WARNING, scope, message);
}
void ILogger::LogError(const std::string& scope, const std::string& message) const {
    Log(LY_LOGLEVEL_ERROR, scope, message);
}

}  // namespace Lyra
