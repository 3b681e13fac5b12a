// How an operation built on other operations runs one of them below its
// entry point, as the builders of whole snapshots need to do cheaply. It may
// do so only while that operation's hook still holds the library's own
// implementation, so that an application's replacement is called exactly as
// before, and only with arguments that its own checks or its own making
// vouch for, so that the checks it leaves out could not have failed. The
// nested frame stays: a failure is reported under the nested operation's
// name (its own log line, and the application's handler for an invalid
// argument) and comes back as the nested result, as from the entry point.
#pragma once

#include "api/common/exceptions.h"
#include "api/frame.h"
#include "api/hooks.h"

// Whether the operation's hook holds the library's own implementation.
#define LY_RUNS_OWN_IMPLEMENTATION(Name) (::Lyra::Hooks::Name == &ly##Name##_impl)

// The operation's result: of its own implementation in a frame of its name,
// or of its entry point while an application's implementation replaces it.
#define LY_CALL_BELOW_FRAME(Name, ...)                                                                            \
    (LY_RUNS_OWN_IMPLEMENTATION(Name)                                                                             \
         ? ::Lyra::EnterWithoutEnvironment("ly" #Name, [&](const char*) { return ly##Name##_impl(__VA_ARGS__); }) \
         : ly##Name(__VA_ARGS__))

namespace Lyra {

// One step of a nested operation whose implementation the caller runs on
// the objects themselves: body(functionName) returns the operation's result,
// and a failure is raised for the outer frame. The environment is not
// checked again: the outer frame has, and it stays while the objects the
// caller works on keep their context.
template <class Body>
void RunBelowFrame(const char* functionName, Body&& body) {
    ThrowIfFailed(EnterWithoutEnvironment(functionName, body));
}

}  // namespace Lyra
