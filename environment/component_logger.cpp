/*
 * Builds the scope and the exception lines for one component's log. The scope is composed anew for
 * each line, while the environment is kept as a raw pointer taken at construction, so a logger
 * must not be used after it is gone.
 */
#include "environment/component_logger.h"

#include <exception>

#include "environment/environment.h"

namespace Lyra {

ComponentLogger::ComponentLogger(OwnerName ownerName, std::string name)
    : logger_(Environment::GetInstance().get()), ownerName_(std::move(ownerName)), name_(std::move(name)) {}

std::string ComponentLogger::GetScope() const {
    if (!ownerName_) return name_;
    return ownerName_() + "." + name_;
}

void ComponentLogger::LogCurrentException(const char* what) const noexcept {
    try {
        std::string line(what);
        try {
            // Rethrown only to reach its text by type; outside a catch block there is none, and
            // the line is just what.
            if (const std::exception_ptr failure = std::current_exception()) std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            line += error.what();
        } catch (...) {
            line += "unknown failure";
        }
        Log(LY_LOGLEVEL_ERROR, line);
    } catch (...) {
        // The log itself failed; there is nowhere left to say so.
    }
}

}  // namespace Lyra
