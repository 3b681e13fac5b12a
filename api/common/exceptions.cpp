/*
 * Words the message for a rejected argument and raises it as the exception that reaches the
 * application's handler.
 */
#include "api/common/exceptions.h"

namespace Lyra {

std::string BuildInvalidArgumentMessage(const std::string& functionName, const std::string& parameterName,
                                        const std::string& detail) {
    std::string message = "An invalid argument was passed as parameter: \"";
    message += parameterName;
    message += "\" when calling function: \"";
    message += functionName;
    message += "\". ";
    message += detail;
    return message;
}

void ThrowInvalidArgument(const char* functionName, const char* parameterName, const std::string& detail) {
    // Both names also travel on their own, because the handler receives them as separate arguments
    // and not cut out of the message.
    throw InvalidArgumentException(BuildInvalidArgumentMessage(functionName, parameterName, detail), functionName,
                                   parameterName);
}

}  // namespace Lyra
