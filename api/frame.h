// The frame that every exported operation shares: the environment check,
// one try region around the argument checks and the hooked call, and the
// catch ladder that turns every failure into a result.
//
// An entry point is written as its checks followed by the call through its
// hook:
//
//   LY_RESULT lyWriteLogMessage(LY_LOGLEVEL level, const char* scope, const char* message) {
//       return Lyra::Enter(__func__, [&](const char* fn) {
//           CheckLogLevelRange(level, fn);
//           return Lyra::Hooks::WriteLogMessage(level, scope, message);
//       });
//   }
//
// `__func__` is the exported name for the ly operations and the bare name for
// the Ly:: ones, which is exactly the name every message must carry.
#pragma once

#include "environment/environment.h"
#include "lyra/client.h"

namespace Lyra {

// The catch ladder. Called from inside a catch-all handler; rethrows the
// current exception and converts it. Never throws.
LY_RESULT ConvertCurrentException(const char* functionName) noexcept;

// Writes one error line for a failed call, falling back to the debugger
// output when no environment exists. Never throws.
void LogApiError(const char* message, const char* functionName) noexcept;

template <class Body>
LY_RESULT Enter(const char* functionName, Body&& body) noexcept {
    try {
        CheckEnvironmentInitialized();
        return body(functionName);
    } catch (...) {
        return ConvertCurrentException(functionName);
    }
}

// For the operations that must work before the library is initialised.
template <class Body>
LY_RESULT EnterWithoutEnvironment(const char* functionName, Body&& body) noexcept {
    try {
        return body(functionName);
    } catch (...) {
        return ConvertCurrentException(functionName);
    }
}

}  // namespace Lyra
