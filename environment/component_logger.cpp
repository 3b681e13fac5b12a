/*
 * Ties a component to the current environment's logger through a non-owning pointer and composes
 * its scope anew on each call.
 */
#include "environment/component_logger.h"

#include "environment/environment.h"

namespace Lyra {

ComponentLogger::ComponentLogger(OwnerName ownerName, std::string name)
    : logger_(Environment::GetInstance().get()), ownerName_(std::move(ownerName)), name_(std::move(name)) {}

std::string ComponentLogger::GetScope() const {
    if (!ownerName_) return name_;
    return ownerName_() + "." + name_;
}

}  // namespace Lyra
