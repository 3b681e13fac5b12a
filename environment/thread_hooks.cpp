/*
 * Defines the two process-wide hook pointers, both null until installed.
 */
#include "environment/thread_hooks.h"

namespace Lyra {
std::atomic<ThreadAttachHookFn> ThreadAttachHook{nullptr};
std::atomic<ThreadDetachHookFn> ThreadDetachHook{nullptr};
}  // namespace Lyra
