// How deep objects may nest inside each other when they are written, read
// or copied. Each of these recurses once per level, and the API can build
// cyclic or arbitrarily deep trees, so the limit keeps the stack bounded.
#pragma once

namespace Lyra {

// The outermost object is level 1.
inline constexpr int kMaxObjectNesting = 64;

enum class NestingWalk { Writing, Copying };

// One more level of the walk on this thread for the scope's life; refuses a
// level beyond kMaxObjectNesting with APIException 1 (the walk's counter is
// left as it was).
class NestingScope {
public:
    explicit NestingScope(NestingWalk walk);
    ~NestingScope();
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;

private:
    int& depth_;
};

}  // namespace Lyra
