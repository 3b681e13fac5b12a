// Lyra Client: the C++ part of the interface: the exported interface classes
// and the Ly:: convenience operations.
#ifndef LYRA_CLIENT_HPP
#define LYRA_CLIENT_HPP

#include <string>

#include "lyra/client.h"

namespace Lyra {

// The library's logger. The environment is its only implementation.
class LY_API ILogger {
public:
    ILogger();
    ILogger(const ILogger& other);
    ILogger& operator=(const ILogger& other);

    virtual void Log(LY_LOGLEVEL level, const std::string& scope, const std::string& message) const = 0;

    void LogDebug(const std::string& scope, const std::string& message) const;
    void LogInfo(const std::string& scope, const std::string& message) const;
    void LogWarning(const std::string& scope, const std::string& message) const;
    void LogError(const std::string& scope, const std::string& message) const;

protected:
    // Never deleted through this interface.
    ~ILogger() = default;
};

}  // namespace Lyra

#endif  // LYRA_CLIENT_HPP
