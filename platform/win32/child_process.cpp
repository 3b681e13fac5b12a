#include "platform/child_process.h"

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <mutex>

namespace Lyra::Platform {
namespace {

// One argument as the C runtime splits a command line: quoted when it holds
// white space or a quote, backslashes doubled where a quote follows them.
std::string QuotedArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char character : argument) {
        if (character == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(character == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += character;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// An inheritable copy of a handle, for one start; NULL for none.
HANDLE InheritableCopy(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, handle, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return nullptr;
    return copy;
}

void CloseAll(std::initializer_list<HANDLE> handles) {
    for (HANDLE handle : handles) {
        if (handle != nullptr) CloseHandle(handle);
    }
}

// Calls of one pipe transfer at most this much.
constexpr size_t kMaxTransfer = 1u << 20;

}  // namespace

struct ChildProcess::Native {
    Native(HANDLE child, HANDLE inputEnd, HANDLE outputEnd) : process(child), input(inputEnd), output(outputEnd) {}

    std::mutex inputMutex;
    const HANDLE process;
    HANDLE input;
    const HANDLE output;
};

ChildProcess::ChildProcess(std::unique_ptr<Native> native) : native_(std::move(native)) {}

ChildProcess::~ChildProcess() {
    Kill();
    WaitForExit(INFINITE);
    CloseInput();
    CloseAll({native_->output, native_->process});
}

bool ChildProcess::WriteInput(std::string_view text) {
    std::lock_guard lock(native_->inputMutex);
    while (!text.empty()) {
        if (native_->input == nullptr) return false;
        DWORD written = 0;
        const auto size = static_cast<DWORD>(std::min(text.size(), kMaxTransfer));
        if (!WriteFile(native_->input, text.data(), size, &written, nullptr) || written == 0) return false;
        text.remove_prefix(written);
    }
    return true;
}

void ChildProcess::CloseInput() {
    std::lock_guard lock(native_->inputMutex);
    CloseAll({native_->input});
    native_->input = nullptr;
}

// A read of nothing is a write of nothing by the child, not the end.
size_t ChildProcess::ReadOutput(char* buffer, size_t size) {
    for (;;) {
        DWORD count = 0;
        const auto wanted = static_cast<DWORD>(std::min(size, kMaxTransfer));
        if (!ReadFile(native_->output, buffer, wanted, &count, nullptr)) return 0;
        if (count > 0) return count;
    }
}

bool ChildProcess::WaitForExit(uint32_t timeoutMilliseconds) {
    return WaitForSingleObject(native_->process, timeoutMilliseconds) == WAIT_OBJECT_0;
}

// Ending a process that has ended already does nothing.
void ChildProcess::Kill() { TerminateProcess(native_->process, 1); }

// The child's ends are inheritable only for the one CreateProcess call and
// under one lock, so that no other start hands them to its child too (that
// copy would keep this child's output open after the child has gone). The
// library itself makes no inheritable handle.
std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
    HANDLE childInput = nullptr, input = nullptr, output = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &input, nullptr, 0)) return nullptr;
    if (!CreatePipe(&output, &childOutput, nullptr, 0)) {
        CloseAll({childInput, input});
        return nullptr;
    }
    std::string commandLine = QuotedArgument(program);
    for (const std::string& argument : arguments) commandLine += " " + QuotedArgument(argument);

    static std::mutex startLock;
    PROCESS_INFORMATION started{};
    bool ok = false;
    {
        std::lock_guard lock(startLock);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = InheritableCopy(childInput);
        startup.hStdOutput = InheritableCopy(childOutput);
        startup.hStdError = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
        ok = startup.hStdInput != nullptr && startup.hStdOutput != nullptr &&
             CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &started);
        CloseAll({startup.hStdInput, startup.hStdOutput, startup.hStdError});
    }
    CloseAll({childInput, childOutput});
    if (!ok) {
        CloseAll({input, output});
        return nullptr;
    }
    CloseHandle(started.hThread);
    return std::unique_ptr<ChildProcess>(new ChildProcess(std::make_unique<Native>(started.hProcess, input, output)));
}

}  // namespace Lyra::Platform
