/*
 * Counts copy levels by the scopes open on the thread: inside 64, a 65th throws.
 */
#include "objects/object_nesting.h"

#include "api/common/exceptions.h"

namespace Lyra {

CopyNestingScope::CopyNestingScope() : level_(Outer() != nullptr ? Outer()->level_ + 1 : 1) {
    if (level_ > kMaxObjectNesting) throw APIException("Objects nested too deeply to copy", LY_RESULT_UNKNOWNERROR);
}

}  // namespace Lyra
