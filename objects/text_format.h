// The text form of objects, for people: indented, one property a line.
// Nothing parses it, but its form is fixed so that reports stay comparable.
#pragma once

#include <ostream>
#include <string>

#include "lyra/client.h"
#include "objects/interaction_object.h"
#include "objects/object_nesting.h"

namespace Lyra {

// Objects nested deeper than this, and objects met again inside themselves,
// are written as their first line only: the API can build cyclic and very
// deep trees, and formatting recurses once per level.
inline constexpr unsigned kMaxFormatNesting = kMaxObjectNesting;

// The object's text at indentation level `level`, without a final line feed.
void FormatObject(const IInteractionObject& object, std::ostream& stream, unsigned level);

// The object's text at level 0, reals in fixed notation.
std::string FormatObjectAsString(const IInteractionObject& object);

}  // namespace Lyra

#define LY_DEBUG_FORMAT_BUFFER_SIZE 65536

namespace {
// For the debugger only: every file that includes this header has its own
// copy and buffer. A text that does not fit leaves the buffer as it was.
[[maybe_unused, gnu::used]] const char* DebugFormatObject(LY_CONSTHANDLE object) {
    static char buffer[LY_DEBUG_FORMAT_BUFFER_SIZE];
    int size = LY_DEBUG_FORMAT_BUFFER_SIZE;
    lyFormatObjectAsText(object, buffer, &size);
    return buffer;
}
}  // namespace
