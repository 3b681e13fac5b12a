/*
 * Finds a window id by its position in a list; a list property that holds no bag counts as an
 * empty list.
 */
#include "objects/object_list.h"

#include "api/common/exceptions.h"

namespace Lyra {

std::string WindowIdAt(const Property& windowIds, int index) {
    const auto bag = ListIn(windowIds);
    const std::vector<Property*> entries = bag ? bag->GetProperties() : std::vector<Property*>();
    // With two entries, 0 and 1 pass while -1 and 2 throw.
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
        throw APIException("Window ID not found", LY_RESULT_NOTFOUND);
    }
    return entries[static_cast<size_t>(index)]->GetStringValue();
}

}  // namespace Lyra
