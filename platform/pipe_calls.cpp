// The pipe calls that only look the end up and hand over to it, the same on
// every backend. "pipe_end.h" is the backend's (see CMakeLists.txt).
#include "pipe_end.h"
#include "platform/fail.h"
#include "platform/platform.h"

namespace Lyra::Platform {

bool ReadPipe(PipeHandle pipe, void* buffer, uint32_t size, uint32_t* bytesRead) {
    *bytesRead = 0;
    const std::shared_ptr<PipeEnd> end = PipeEnds().Find(pipe);
    return end ? end->Read(buffer, size, bytesRead) : Fail(kErrorInvalidHandle);
}

bool WritePipe(PipeHandle pipe, const void* data, uint32_t size) {
    const std::shared_ptr<PipeEnd> end = PipeEnds().Find(pipe);
    return end ? end->Write(data, size) : Fail(kErrorInvalidHandle);
}

bool CancelPipeIo(PipeHandle pipe) {
    const std::shared_ptr<PipeEnd> end = PipeEnds().Find(pipe);
    if (!end) return Fail(kErrorInvalidHandle);
    end->Cancel();
    return true;
}

bool ClosePipe(PipeHandle pipe) { return PipeEnds().Remove(pipe) ? true : Fail(kErrorInvalidHandle); }

}  // namespace Lyra::Platform
