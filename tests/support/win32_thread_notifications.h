// Windows: the test program's own notifications of every thread's start and
// end. The loader sends them on that thread, holding its lock: at the start
// before the thread's procedure runs, at the end after it has returned, when
// only the OS's exit path is left.
#pragma once

namespace LyraTest {

enum class ThreadNotification { Start, End };
using ThreadNotificationHook = void (*)(ThreadNotification notification);

// From now on every thread's notifications go to hook; nullptr stops them.
void SetThreadNotificationHook(ThreadNotificationHook hook);

}  // namespace LyraTest
