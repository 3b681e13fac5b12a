// The pipe calls that only look the end up and hand over to it, the same on
// every backend.
#include "platform/fail.h"
#include "platform/pipe_ends.h"
#include "platform/platform.h"

namespace Lyra::Platform {

HandleTable<PipeEnd>& PipeEnds() {
    // Never destroyed: threads may still close pipes while the process exits.
    static auto* table = new HandleTable<PipeEnd>;
    return *table;
}

bool ReadPipe(PipeHandle pipe, void* buffer, uint32_t size, uint32_t* bytesRead) {
    *bytesRead = 0;
    const std::shared_ptr<PipeEnd> end = PipeEnds().Find(pipe);
    if (!end) return Fail(kErrorInvalidHandle);
    if (end->Use() == PipeEndUse::Write) return Fail(kErrorAccessDenied);
    return end->Read(buffer, size, bytesRead);
}

bool WritePipe(PipeHandle pipe, const void* data, uint32_t size) {
    const std::shared_ptr<PipeEnd> end = PipeEnds().Find(pipe);
    if (!end) return Fail(kErrorInvalidHandle);
    if (end->Use() == PipeEndUse::Read) return Fail(kErrorAccessDenied);
    return end->Write(data, size);
}

bool CancelPipeIo(PipeHandle pipe) {
    const std::shared_ptr<PipeEnd> end = PipeEnds().Find(pipe);
    if (!end) return Fail(kErrorInvalidHandle);
    end->Cancel();
    return true;
}

bool ClosePipe(PipeHandle pipe) { return PipeEnds().Remove(pipe) ? true : Fail(kErrorInvalidHandle); }

}  // namespace Lyra::Platform
