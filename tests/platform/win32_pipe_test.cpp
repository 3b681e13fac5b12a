// Win32 backend: what its pipes do beyond what every backend must (see
// pipe_contract_test.cpp): which names reach the system, a name served
// once, and serving from any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/platform/pipe_fixture.h"
#include "tests/platform/win32_disconnecting_pipe.h"

using namespace Lyra::Platform;
using namespace LyraTest;

namespace {

using Win32Pipe = PipeTest;

TEST_F(Win32Pipe, ReadsAfterTheServerDisconnectedReportTheSystemsNumber) {
    constexpr uint32_t kPipeNotConnected = 233;  // ERROR_PIPE_NOT_CONNECTED
    DisconnectingPipe server(Name("disconnected"));
    ASSERT_TRUE(server.IsServed()) << "error " << GetLastError();
    const PipeHandle client = OpenPipe(Name("disconnected"), PipeAccess::Read);
    ASSERT_NE(client, PipeHandle::None) << "error " << LastError();
    ASSERT_TRUE(server.Disconnect()) << "error " << GetLastError();
    uint8_t buffer[8];
    uint32_t got = 0;
    EXPECT_FALSE(ReadPipe(client, buffer, sizeof(buffer), &got));
    EXPECT_EQ(LastError(), kPipeNotConnected) << "not the 109 of a peer that closed its end";
    ClosePipe(client);
}

TEST_F(Win32Pipe, OnlyLocalPipeNamesReachTheSystem) {
    auto listener = Listen("Engine");
    // What CreateFileA would open as a file, a device or a remote pipe is no pipe of ours.
    const std::string refused[] = {"C:\\windows\\win.ini",
                                   "\\\\.\\NUL",
                                   "\\\\server\\pipe\\x",
                                   "\\\\.\\pipe\\",
                                   Name("Engine") + std::string(1, '\0') + "x",
                                   "x"};
    for (const std::string& name : refused) {
        ExpectNotFound(name, 50);
        EXPECT_EQ(PipeListener::Listen(name), nullptr) << name;
        EXPECT_EQ(LastError(), kErrorFileNotFound) << name;
    }
    std::string upperCase = Name("Engine");
    upperCase.replace(4, 4, "PIPE");
    const PipeHandle client = OpenPipe(upperCase, PipeAccess::Read);
    EXPECT_NE(client, PipeHandle::None) << "the system's prefix knows no case";
    ClosePipe(client);
}

TEST_F(Win32Pipe, ANameIsServedOnceAndFreeAgainWithoutItsListener) {
    auto first = Listen("engine");
    EXPECT_EQ(PipeListener::Listen(Name("engine")), nullptr);
    EXPECT_EQ(LastError(), kErrorAccessDenied);

    first.reset();
    EXPECT_NE(Listen("engine"), nullptr) << "the name is free again";
}

// The system ends a connect call with the thread that made it: serving must
// not depend on which thread listened, accepts or lets go.
TEST_F(Win32Pipe, AnyThreadListensAcceptsAndStops) {
    std::unique_ptr<PipeListener> listener;
    std::thread([&] { listener = Listen("threads"); }).join();
    const PipeHandle first = OpenPipe(Name("threads"), PipeAccess::Read);
    ASSERT_NE(first, PipeHandle::None) << "error " << LastError();
    PipeHandle served = PipeHandle::None;
    std::thread([&] { served = listener->Accept(5000); }).join();
    ASSERT_NE(served, PipeHandle::None) << "error " << LastError();
    ASSERT_TRUE(WritePipe(served, "abc", 3));
    uint8_t buffer[3];
    EXPECT_TRUE(ReadExactly(first, buffer, sizeof(buffer)));

    // Connect calls outstanding from a thread that is still alive.
    std::atomic<bool> connecting{false};
    std::atomic<bool> release{false};
    std::thread accepting([&] {
        EXPECT_EQ(listener->Accept(10), PipeHandle::None);
        connecting = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!connecting) std::this_thread::yield();
    listener.reset();
    release = true;
    accepting.join();
    ClosePipe(first);
    ClosePipe(served);
}

TEST(Win32SessionId, OfThisProcessOrZeroOnFailure) {
    uint32_t session = 77;
    EXPECT_TRUE(SessionIdOfProcess(CurrentProcessId(), &session));
    uint32_t unknown = 77;
    EXPECT_FALSE(SessionIdOfProcess(0xFFFFFFF0u, &unknown));
    EXPECT_EQ(unknown, 0u) << "callers fall back to session 0 either way";
    EXPECT_NE(LastError(), 0u);
}

}  // namespace
