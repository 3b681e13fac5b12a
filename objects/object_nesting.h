// How deep objects may nest inside each other when they are written, read
// or copied. Each of these recurses once per level, and the API can build
// cyclic or arbitrarily deep trees, so the limit keeps the stack bounded.
#pragma once

#include "environment/thread_innermost.h"

namespace Lyra {

// The outermost object is level 1.
inline constexpr int kMaxObjectNesting = 64;

// One more level of copying on this thread for the scope's life; refuses a
// level beyond kMaxObjectNesting with APIException 1. Copies of nested
// objects run through their classes' CreateFrom, so the count is the
// thread's.
class CopyNestingScope : public ThreadInnermost<CopyNestingScope> {
public:
    CopyNestingScope();

private:
    // The level this scope copies.
    const int level_;
};

}  // namespace Lyra
