// The exceptions that carry failures to the entry points, and the routines
// that raise them.
#pragma once

#include <stdexcept>
#include <string>

#include "lyra/client.h"

class APIException : public std::runtime_error {
public:
    APIException(const std::string& text, LY_RESULT code) : std::runtime_error(text), code_(code) {}
    LY_RESULT GetResult() const noexcept { return code_; }

private:
    LY_RESULT code_;
};

class InvalidArgumentException : public APIException {
public:
    InvalidArgumentException(const std::string& message, std::string functionName, std::string parameterName)
        : APIException(message, LY_RESULT_INVALIDARGUMENT),
          functionName_(std::move(functionName)),
          parameterName_(std::move(parameterName)) {}
    const std::string& FunctionName() const noexcept { return functionName_; }
    const std::string& ParameterName() const noexcept { return parameterName_; }

private:
    std::string functionName_;
    std::string parameterName_;
};

namespace Lyra {

std::string BuildInvalidArgumentMessage(const std::string& functionName, const std::string& parameterName,
                                        const std::string& detail);

[[noreturn]] void ThrowInvalidArgument(const char* functionName, const char* parameterName, const std::string& detail);

// Raises a nested operation's failure so the outer entry point returns it.
inline bool ThrowIfFailed(LY_RESULT result) {
    if (result == LY_RESULT_OK) return true;
    throw APIException("Error", result);
}

}  // namespace Lyra
