// One open pipe end on Windows: a pipe handle opened for overlapped I/O,
// which the handle table keeps alive while any call still uses it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>

#include "platform/pipe_ends.h"

namespace Lyra::Platform {

class PipeEnd {
public:
    // Owns both handles from here on; `cancelled` is a manual-reset event.
    PipeEnd(HANDLE pipe, HANDLE cancelled, PipeEndUse use) : pipe_(pipe), cancelled_(cancelled), use_(use) {}
    ~PipeEnd();
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    bool Read(void* buffer, uint32_t size, uint32_t* bytesRead);
    bool Write(const void* data, uint32_t size);
    // Releases every call inside Read or Write and fails every later one
    // with 995. The handle stays open until the last user is gone.
    void Cancel();
    // A served end only, for the test server (pipe_server.cpp): ends the
    // client's connection as DisconnectNamedPipe does.
    bool Disconnect();

private:
    bool IsCancelled() const;
    // Waits for an overlapped call that `started` reports on, or for the
    // cancel, and then for the call's own end.
    bool Await(BOOL started, OVERLAPPED& overlapped, DWORD* transferred);

    const HANDLE pipe_;
    const HANDLE cancelled_;
    const PipeEndUse use_;
    // Message pipes keep frames whole; writers take turns on byte pipes too.
    std::mutex writeLock_;
};

// Takes ownership of an overlapped pipe handle; closes it when even the
// handle cannot be made.
PipeHandle AdoptPipe(HANDLE pipe, PipeEndUse use);

}  // namespace Lyra::Platform
