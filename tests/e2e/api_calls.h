// The public API calls that the end-to-end tests share: reading what a
// handler or a completion receives, and executing commands.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "lyra/client.h"
#include "tests/e2e/application.h"

namespace LyraTest {

std::optional<int> IntegerOf(LY_CONSTHANDLE object, const char* name);
std::optional<std::string> StringOf(LY_CONSTHANDLE object, const char* name);

// What one completion received.
struct Completion {
    LY_RESULT result = LY_RESULT_UNKNOWNERROR;
    // lyGetAsyncDataContent's result, and the content's string properties.
    LY_RESULT contentResult = LY_RESULT_UNKNOWNERROR;
    std::map<std::string, std::string> content;
    bool operator==(const Completion&) const = default;
};

// Records every completion it is given as the user parameter of. It must
// outlive the Application whose completions it records: a pending request
// completes, cancelled, as the application releases its context.
class Completions {
public:
    static void Callback(LY_CONSTHANDLE asyncData, void* self);

    Recorder<Completion> seen;
};

// Executes a command of that type whose data (when given) is an object bag
// of these string properties; the result of lyExecuteCommandAsync.
LY_RESULT ExecuteCommand(lyContext* context, LY_COMMANDTYPE type, const std::map<std::string, std::string>& data,
                         LY_ASYNCDATACALLBACK callback, void* userParam);

// Answers the query that the asynchronous data holds as an application
// does: a snapshot for the query with one rectangular interactor of that id
// over the top-left quarter of the queried region, in the query's first
// window, committed with that completion. The first result that is not 2.
LY_RESULT AnswerQuery(LY_CONSTHANDLE asyncData, const std::string& interactorId, LY_ASYNCDATACALLBACK callback,
                      void* userParam);

}  // namespace LyraTest
