// What both backends share about open pipe ends: what an end is used for,
// and the table that hands out their handles. Each backend defines PipeEnd
// with Read, Write and Cancel.
#pragma once

#include "platform/handle_table.h"

namespace Lyra::Platform {

// Client ends go one way; a served end (PipeListener) both reads and writes.
enum class PipeEndUse { Read, Write, ReadWrite };

class PipeEnd;
HandleTable<PipeEnd>& PipeEnds();

}  // namespace Lyra::Platform
