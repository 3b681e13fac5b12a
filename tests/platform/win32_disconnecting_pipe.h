// A message pipe served straight through the system, for the Windows tests
// that need what the test server does not do: disconnect its client, as an
// engine that calls DisconnectNamedPipe does.
#pragma once

#include <windows.h>

#include <string>

namespace LyraTest {

class DisconnectingPipe {
public:
    explicit DisconnectingPipe(const std::string& name)
        : pipe_(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                 1, 4096, 4096, 0, nullptr)) {}
    ~DisconnectingPipe() {
        if (IsServed()) CloseHandle(pipe_);
    }
    DisconnectingPipe(const DisconnectingPipe&) = delete;
    DisconnectingPipe& operator=(const DisconnectingPipe&) = delete;

    bool IsServed() const { return pipe_ != INVALID_HANDLE_VALUE; }
    // Once the client has opened the pipe.
    bool Disconnect() { return DisconnectNamedPipe(pipe_) != FALSE; }

private:
    const HANDLE pipe_;
};

}  // namespace LyraTest
