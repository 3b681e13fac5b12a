#include "api/frame.h"

#include <string>

#include "api/common/exceptions.h"
#include "api/invalid_argument_handler.h"
#include "environment/environment.h"
#include "environment/logging.h"
#include "platform/platform.h"

namespace Lyra {
namespace {

constexpr const char* kApiScope = "API";

LY_RESULT Report(const char* message, const char* functionName, LY_RESULT result) noexcept {
    LogApiError(message, functionName);
    return result;
}

// A pointer thrown as an exception may be NULL (throw nullptr matches every
// pointer clause); report it like any unknown error rather than crash.
template <class E>
LY_RESULT ReportPointer(const E* exception, const char* functionName, LY_RESULT result) noexcept {
    if (exception == nullptr) return Report("Unknown error occurred", functionName, LY_RESULT_UNKNOWNERROR);
    return Report(exception->what(), functionName, result);
}

}  // namespace

void LogApiError(const char* message, const char* functionName) noexcept {
    try {
        std::string text = std::string(message) + " @ " + functionName;
        try {
            auto environment = Environment::GetInstance();
            environment->Log(LY_LOGLEVEL_ERROR, kApiScope, text);
        } catch (const APIException&) {
            Platform::OutputDebugText((FormatLogLine(LY_LOGLEVEL_ERROR, kApiScope, text) + "\n").c_str());
        }
    } catch (...) {
        // A failing sink must not turn a reported failure into a crash.
    }
}

LY_RESULT ConvertCurrentException(const char* functionName) noexcept {
    try {
        throw;
    } catch (const InvalidArgumentException& exception) {
        try {
            InvokeInvalidArgumentHandler(exception);
        } catch (...) {
            // The application's handler threw; the call still reports its own result.
        }
        return Report(exception.what(), functionName, exception.GetResult());
    } catch (const APIException& exception) {
        return Report(exception.what(), functionName, exception.GetResult());
    } catch (const APIException* exception) {
        return ReportPointer(exception, functionName, exception ? exception->GetResult() : LY_RESULT_UNKNOWNERROR);
    } catch (const std::runtime_error& exception) {
        return Report(exception.what(), functionName, LY_RESULT_UNKNOWNERROR);
    } catch (const std::runtime_error* exception) {
        return ReportPointer(exception, functionName, LY_RESULT_UNKNOWNERROR);
    } catch (const std::exception* exception) {
        return ReportPointer(exception, functionName, LY_RESULT_UNKNOWNERROR);
    } catch (const std::exception& exception) {
        return Report(exception.what(), functionName, LY_RESULT_UNKNOWNERROR);
    } catch (...) {
        return Report("Unknown error occurred", functionName, LY_RESULT_UNKNOWNERROR);
    }
}

}  // namespace Lyra
