// The traces the engine leaves on the machine, which the availability probe
// looks for: its named mutex while it runs, its installation's key in the
// 32-bit view of HKEY_LOCAL_MACHINE.
#pragma once

namespace Lyra {

inline constexpr const char* kEngineRunningMutexName = "Global\\{2267DCC8-12DD-463D-A817-50BBCFFD4EF3}";
inline constexpr const char* kEngineInstallationKeyPath = "SOFTWARE\\Varno\\VarnoUpdater\\QDR";

}  // namespace Lyra
