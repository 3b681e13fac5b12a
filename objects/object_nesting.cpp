/*
 * Counts the copy levels open on each thread and throws at the limit.
 */
#include "objects/object_nesting.h"

#include "api/common/exceptions.h"

namespace Lyra {
namespace {

thread_local int t_copyingDepth = 0;

}  // namespace

CopyNestingScope::CopyNestingScope() {
    // Throws before counting, since no destructor runs for a constructor that throws.
    if (t_copyingDepth >= kMaxObjectNesting) {
        throw APIException("Objects nested too deeply to copy", LY_RESULT_UNKNOWNERROR);
    }
    ++t_copyingDepth;
}

CopyNestingScope::~CopyNestingScope() { --t_copyingDepth; }

}  // namespace Lyra
