// The client's pipe calls on POSIX. A pipe end is a Unix-domain stream
// socket; its handle is a table entry, so cancel and close from one thread
// are safe while another thread still reads.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/pipe_end.h"
#include "platform/posix/pipe_socket.h"

namespace Lyra::Platform {
namespace {

bool MakeBlocking(int socket) {
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags >= 0 && ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) == 0) return true;
    return Fail(ErrorFromErrno(errno));
}

}  // namespace

PipeHandle OpenPipe(std::string_view name, PipeAccess access) {
    // CreateFileA does not wait for a free instance: one connect attempt.
    const int socket = ConnectToPipe(name, Deadline::After(0));
    if (socket < 0) return PipeHandle::None;
    if (!MakeBlocking(socket)) {
        ::close(socket);
        return PipeHandle::None;
    }
    return AdoptSocket(socket, access == PipeAccess::Read ? PipeEndUse::Read : PipeEndUse::Write);
}

}  // namespace Lyra::Platform
