// The engine speaks a major version this client does not support.
#pragma once

#include <stdexcept>
#include <string>

namespace Lyra::capability {

class ServerIncompatibilityException : public virtual std::runtime_error {
public:
    ServerIncompatibilityException(const std::string& text, bool tooLow)
        : std::runtime_error(text), serverVersionTooLow(tooLow) {}

    // Below the supported versions (state 4) rather than above (state 5).
    bool serverVersionTooLow;
};

}  // namespace Lyra::capability
