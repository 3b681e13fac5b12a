// POSIX backend: what its pipes do beyond what every backend must (see
// pipe_contract_test.cpp): replies over several writes, stale sockets, and
// listeners that take names over from one another.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "tests/platform/pipe_fixture.h"

using namespace Lyra::Platform;
using namespace LyraTest;

namespace {

using PosixPipe = PipeTest;

// bind() creates the socket file and close() does not remove it, so a file stays behind that
// nobody listens on, as after a crashed server.
void LeaveStaleSocket(const std::string& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(socket);
}

// A stream carries no message bounds: the call reads until the frame is whole.
TEST_F(PosixPipe, CallGathersAReplyFromSeveralWrites) {
    auto listener = Listen("connector");
    // The frame has 4 header bytes and 5 of payload. It is sent as 2 + 4 + 3 bytes, so the first
    // cut falls inside the length and the second inside the payload.
    const Bytes reply = Frame("12345");
    Bytes request;
    std::thread server =
        AnswerOnce(*listener,
                   {Bytes(reply.begin(), reply.begin() + 2), Bytes(reply.begin() + 2, reply.begin() + 6),
                    Bytes(reply.begin() + 6, reply.end())},
                   &request);
    const CallResult result = Call(Name("connector"), Frame("GET_VERSION"));
    // Joined before request is read, since the thread writes it, and before the ASSERT, which
    // could otherwise return and destroy a thread that is still joinable.
    server.join();

    EXPECT_EQ(request, Frame("GET_VERSION"));
    ASSERT_TRUE(result.ok) << "error " << result.error;
    EXPECT_EQ(result.reply, reply);
}

TEST_F(PosixPipe, AStaleSocketOrANameWithASlashIsNotFound) {
    LeaveStaleSocket(SocketPath("stale"));
    // The first name has a file but no listener, the second cannot become a file name; callers see
    // the same error for both.
    for (const std::string name : {Name("stale"), std::string("\\\\.\\pipe\\a/b")}) ExpectNotFound(name);
}

TEST_F(PosixPipe, ListenersTakeNamesOverAndRemoveOnlyTheirOwnSocket) {
    LeaveStaleSocket(SocketPath("engine"));
    auto first = Listen("engine");
    // Takes the name over while the first listener is still alive; the connection below must reach
    // this one.
    auto second = Listen("engine");
    Connect(*second, "engine", PipeAccess::Read);
    // The path now leads to the second listener's socket, so the first must not remove it merely
    // because the name matches.
    first.reset();
    EXPECT_EQ(::access(SocketPath("engine").c_str(), F_OK), 0) << "the first listener left the second's socket";

    second.reset();
    EXPECT_EQ(::access(SocketPath("engine").c_str(), F_OK), -1);
}

TEST_F(PosixPipe, ListenerNeverRemovesAFileThatIsNoSocket) {
    std::ofstream(SocketPath("file")) << "keep";
    // A stale socket is replaced, but an ordinary file makes Listen fail and stays where it is.
    EXPECT_EQ(PipeListener::Listen(Name("file")), nullptr);
    EXPECT_EQ(LastError(), kErrorAccessDenied);
    EXPECT_EQ(::access(SocketPath("file").c_str(), F_OK), 0);
}

}  // namespace
