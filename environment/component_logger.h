// The logger handle of one component: writes through the environment with
// the scope "<owner name>.<component name>".
#pragma once

#include <functional>
#include <string>

#include "lyra/client.hpp"

namespace Lyra {

class ComponentLogger {
public:
    // ownerName yields the owning context's current name; empty for a
    // component without an owner. Throws APIException 3 without an environment.
    ComponentLogger(std::function<std::string()> ownerName, std::string name);

    std::string GetScope() const;
    void Log(LY_LOGLEVEL level, const std::string& message) const { logger_->Log(level, GetScope(), message); }

private:
    const ILogger* logger_;
    std::function<std::string()> ownerName_;
    std::string name_;
};

}  // namespace Lyra
