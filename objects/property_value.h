// The value a property holds, kept in the property itself. Numbers and text
// are copied with it; objects and blobs are shared, so copying a value keeps
// referring to the same object or bytes. Text takes sixteen bytes, so that
// a value takes twenty-four.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "objects/compact_text.h"

namespace Lyra {

class IInteractionObject;

using Blob = std::shared_ptr<std::vector<unsigned char>>;

// In the order of the alternatives, std::monostate is the empty value.
using PropertyValue = std::variant<std::monostate, int, double, CompactText, std::shared_ptr<IInteractionObject>, Blob>;

}  // namespace Lyra
