// The logger handle of one component: writes through the environment with
// the scope "<owner name>.<component name>", or the bare component name for
// a component without an owner.
#pragma once

#include <functional>
#include <string>

#include "lyra/client.hpp"

namespace Lyra {

class ComponentLogger {
public:
    // owner is the component's context, or null for a component that has
    // none; its GetName is read at each line, as a context may be renamed.
    // Throws APIException 3 without an environment.
    template <class Owner>
    ComponentLogger(const Owner* owner, std::string name) : ComponentLogger(NameOf(owner), std::move(name)) {}

    std::string GetScope() const;
    void Log(LY_LOGLEVEL level, const std::string& message) const { logger_->Log(level, GetScope(), message); }
    // For a catch block whose failure goes no further: an error line of
    // what, followed by the caught exception's text. Never throws, so that
    // a failing sink cannot turn the failure swallowed into another one.
    void LogCurrentException(const char* what) const noexcept;

private:
    using OwnerName = std::function<std::string()>;

    ComponentLogger(OwnerName ownerName, std::string name);

    template <class Owner>
    static OwnerName NameOf(const Owner* owner) {
        if (owner == nullptr) return {};
        return [owner] { return owner->GetName(); };
    }

    const ILogger* logger_;
    OwnerName ownerName_;
    std::string name_;
};

}  // namespace Lyra
