// Replaces one operation's hook for the life of a test.
#pragma once

namespace LyraTest {

template <class Hook>
class ScopedHook {
public:
    ScopedHook(Hook (*setter)(Hook), Hook hook) : setter_(setter), previous_(setter(hook)) {}
    ~ScopedHook() { setter_(previous_); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook (*setter_)(Hook);
    Hook previous_;
};

}  // namespace LyraTest
