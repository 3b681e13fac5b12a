// The pipe calls that only look the end up and hand over to it, the same on
// every backend.
#include <cstdint>
#include <cstring>
#include <vector>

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

namespace {

// The end to write to, or none with LastError set.
std::shared_ptr<PipeEnd> WritableEnd(PipeHandle pipe) {
    std::shared_ptr<PipeEnd> end = PipeEnds().Find(pipe);
    if (!end) {
        Fail(kErrorInvalidHandle);
    } else if (end->Use() == PipeEndUse::Read) {
        Fail(kErrorAccessDenied);
        end.reset();
    }
    return end;
}

}  // namespace

bool PipeEnd::WriteInTwo(const void* head, uint32_t headSize, const void* body, uint32_t bodySize) {
    if (bodySize > UINT32_MAX - headSize) return Fail(kErrorGeneralFailure);
    std::vector<unsigned char> joined(size_t{headSize} + bodySize);
    if (headSize > 0) std::memcpy(joined.data(), head, headSize);
    if (bodySize > 0) std::memcpy(joined.data() + headSize, body, bodySize);
    return Write(joined.data(), static_cast<uint32_t>(joined.size()));
}

bool WritePipe(PipeHandle pipe, const void* data, uint32_t size) {
    const std::shared_ptr<PipeEnd> end = WritableEnd(pipe);
    return end && end->Write(data, size);
}

bool WritePipe(PipeHandle pipe, const void* head, uint32_t headSize, const void* body, uint32_t bodySize) {
    const std::shared_ptr<PipeEnd> end = WritableEnd(pipe);
    return end && end->WriteInTwo(head, headSize, body, bodySize);
}

bool CancelPipeIo(PipeHandle pipe) {
    const std::shared_ptr<PipeEnd> end = PipeEnds().Find(pipe);
    if (!end) return Fail(kErrorInvalidHandle);
    end->Cancel();
    return true;
}

bool ClosePipe(PipeHandle pipe) { return PipeEnds().Remove(pipe) ? true : Fail(kErrorInvalidHandle); }

}  // namespace Lyra::Platform
