#include "objects/object_nesting.h"

#include "api/exceptions.h"

namespace Lyra {
namespace {

thread_local int t_writingDepth = 0;
thread_local int t_copyingDepth = 0;

int& DepthOf(NestingWalk walk) noexcept { return walk == NestingWalk::Writing ? t_writingDepth : t_copyingDepth; }

}  // namespace

NestingScope::NestingScope(NestingWalk walk) : depth_(DepthOf(walk)) {
    if (depth_ >= kMaxObjectNesting) {
        throw APIException(walk == NestingWalk::Writing ? "Objects nested too deeply to serialize"
                                                        : "Objects nested too deeply to copy",
                           LY_RESULT_UNKNOWNERROR);
    }
    ++depth_;
}

NestingScope::~NestingScope() { --depth_; }

}  // namespace Lyra
