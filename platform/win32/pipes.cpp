// The client's pipe calls on Windows. Ends are opened for overlapped I/O so
// that a cancel releases a blocked call however close it comes to the call
// starting; their handles are table entries, so cancel and close from one
// thread are safe while another thread still reads.
#include <windows.h>

#include <optional>

#include "platform/platform.h"
#include "platform/win32/last_error.h"
#include "platform/win32/pipe_end.h"
#include "platform/win32/pipe_name.h"

namespace Lyra::Platform {

PipeHandle OpenPipe(std::string_view name, PipeAccess access) {
    const std::optional<std::string> path = LocalPipeName(name);
    if (!path) return FailWith(kErrorFileNotFound, PipeHandle::None);
    const bool reads = access == PipeAccess::Read;
    const HANDLE pipe =
        CreateFileA(path->c_str(), reads ? GENERIC_READ : GENERIC_WRITE, reads ? FILE_SHARE_WRITE : FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return FailWith(PipeErrorOf(GetLastError()), PipeHandle::None);
    return AdoptPipe(pipe, reads ? PipeEndUse::Read : PipeEndUse::Write);
}

}  // namespace Lyra::Platform
