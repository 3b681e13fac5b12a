// What both backends share about open pipe ends: the end as the pipe calls
// use it, and the table that hands out their handles. What an end is made
// of stays inside its backend, which makes ends with AdoptSocket (POSIX)
// or AdoptPipe (Windows).
#pragma once

#include <cstdint>

#include "platform/handle_table.h"

namespace Lyra::Platform {

// Client ends go one way; a served end (PipeListener) both reads and writes.
enum class PipeEndUse { Read, Write, ReadWrite };

// One open pipe end. The pipe calls have found the handle and checked that
// the end's use allows the call before Read or Write runs; failures set
// LastError as platform.h lists.
class PipeEnd {
public:
    explicit PipeEnd(PipeEndUse use) : use_(use) {}
    virtual ~PipeEnd() = default;
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    PipeEndUse Use() const noexcept { return use_; }

    virtual bool Read(void* buffer, uint32_t size, uint32_t* bytesRead) = 0;
    // Concurrent writers take turns, so frames never interleave.
    virtual bool Write(const void* data, uint32_t size) = 0;
    // Two pieces, head first, as one write. Joined into one buffer for
    // Write unless the backend sends them as they are.
    virtual bool WriteInTwo(const void* head, uint32_t headSize, const void* body, uint32_t bodySize);
    // Releases every call inside Read or Write and fails every later one
    // with 995. The OS object stays until the last user is gone.
    virtual void Cancel() = 0;

private:
    const PipeEndUse use_;
};

HandleTable<PipeEnd>& PipeEnds();

}  // namespace Lyra::Platform
