/*
 * Every operation of namespace Ly, one line each: LY_CPP_OPERATION(Name, (parameters)).
 * Includers define LY_CPP_OPERATION to make the hooks, setters and implementations
 * of the operations or to list them; each operation's documented declaration is in
 * lyra/client.hpp, and api/hooks.cpp stops the build when one is missing or differs.
 * This file deliberately has no include guard.
 */

/* Snapshots */
LY_CPP_OPERATION(CommitSnapshotAsync, (LY_HANDLE hSnapshot, const std::function<void(LY_CONSTHANDLE)>& completion))

/* Commands */
LY_CPP_OPERATION(ExecuteCommandAsync,
                 (LY_HANDLE hCommand, const std::function<void(LY_CONSTHANDLE)>& completionHandler))

/* Connection and handlers */
LY_CPP_OPERATION(RegisterConnectionStateChangedHandler,
                 (lyContext * hContext, int* pTicket, const std::function<void(LY_CONNECTIONSTATE)>& handler))
LY_CPP_OPERATION(RegisterMessageHandler, (lyContext * hContext, int* pTicket, LY_MESSAGETYPE messageType,
                                          LY_HANDLE hOptions, const std::function<void(LY_CONSTHANDLE)>& handler))

/* Engine state */
LY_CPP_OPERATION(GetStateAsync, (lyContext * hContext, const char* statePath,
                                 const std::function<void(LY_CONSTHANDLE)>& completionHandler))
LY_CPP_OPERATION(SetStateAsync, (LY_HANDLE hStateBag, const std::function<void(LY_CONSTHANDLE)>& completionHandler))
LY_CPP_OPERATION(RegisterStateChangedHandler, (lyContext * hContext, int* pTicket, const char* statePath,
                                               const std::function<void(LY_CONSTHANDLE)>& handler))

/* Built-in keys and the configuration tool */
LY_CPP_OPERATION(EnableBuiltinKeys,
                 (lyContext * hContext, const char* windowId, const std::function<void(LY_CONSTHANDLE)>& callback))
LY_CPP_OPERATION(DisableBuiltinKeys,
                 (lyContext * hContext, const char* windowId, const std::function<void(LY_CONSTHANDLE)>& callback))
LY_CPP_OPERATION(LaunchConfigurationTool, (lyContext * hContext, LY_CONFIGURATIONTOOL value,
                                           const std::function<void(LY_CONSTHANDLE)>& callback))
