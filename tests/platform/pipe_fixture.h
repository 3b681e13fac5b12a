// What the pipe tests of every backend share: names of the test's own,
// listeners, connected pairs, whole frames and the one-call exchange.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/pipe_server.h"
#include "platform/platform.h"

#ifndef _WIN32
#include "tests/platform/temporary_directory.h"
#endif

namespace LyraTest {

using Bytes = std::vector<uint8_t>;

Bytes Frame(const std::string& payload);

bool ReadExactly(Lyra::Platform::PipeHandle pipe, uint8_t* buffer, size_t size);

// A whole frame as sent; the header alone when it announces more than
// `largest` bytes, so that a garbled stream cannot make the test wait.
Bytes ReadFrame(Lyra::Platform::PipeHandle pipe, uint32_t largest = 16 << 20);

double MillisecondsSince(std::chrono::steady_clock::time_point start);

struct CallResult {
    bool ok;
    uint32_t error;
    uint32_t bytesRead;
    Bytes reply;
};

// CallNamedPipe with a reply buffer of 1024 bytes.
CallResult Call(const std::string& name, const Bytes& request, uint32_t timeoutMilliseconds = 1000);

// Neither a call nor an open finds a pipe of that name (2).
void ExpectNotFound(const std::string& name, uint32_t callTimeoutMilliseconds = 1000);

// Serves one call: takes the request frame, then writes the reply in the
// given pieces, a little apart, and hangs up.
std::thread AnswerOnce(Lyra::Platform::PipeListener& listener, std::vector<Bytes> pieces, Bytes* request);

class PipeTest : public testing::Test {
protected:
    // A name no other test process uses at the same time.
    static std::string Name(const std::string& base);

    // Throws, failing the test, when the name cannot be served.
    static std::unique_ptr<Lyra::Platform::PipeListener> Listen(const std::string& base, int backlog = 16);

    // One client connected through OpenPipe, and the server's end of it.
    struct Connection {
        Lyra::Platform::PipeHandle client;
        Lyra::Platform::PipeHandle server;
    };
    Connection Connect(Lyra::Platform::PipeListener& listener, const std::string& base,
                       Lyra::Platform::PipeAccess access);

    // Whatever a test has not closed itself; closing twice only fails.
    void TearDown() override;

#ifndef _WIN32
    // POSIX serves the pipes as sockets in a runtime directory of the test's own.
    std::string SocketPath(const std::string& base) const;

    TemporaryDirectory runtime;
    ScopedRuntimeDirectory runtimeVariable{runtime.Path().c_str()};
#endif

private:
    std::vector<Lyra::Platform::PipeHandle> opened_;
};

}  // namespace LyraTest
