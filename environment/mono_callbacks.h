// Support for hosts that run a Mono runtime: every call into application
// code on a library thread is bracketed by attaching that thread to the
// runtime and detaching it afterwards.
#pragma once

namespace Lyra {

// Finds mono_domain_get, mono_thread_attach and mono_thread_detach in the
// already loaded module `moduleName` (NULL: the program) and installs the
// thread hooks with them and the runtime's current domain. False, with the
// hooks and the runtime in use left as they were, when the module is not
// loaded, a function is missing or there is no domain.
bool EnableMonoCallbacks(const char* moduleName);

}  // namespace Lyra
