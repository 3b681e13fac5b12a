/*
 * Vets state path arguments and reads a bag's path through the public getter.
 */
#include "api/state_path.h"

#include <cstring>

#include "api/common/exceptions.h"
#include "api/common/size_protocol.h"
#include "api/validators.h"

namespace Lyra {

const char* CheckStatePath(const char* statePath, const char* functionName, const char* parameterName) {
    CheckArgumentNotNull(statePath, functionName, parameterName);
    // A plain substring test, not one by path component: "a..b" is refused like "../a", while
    // "a.b" passes. It needs the null check above.
    if (std::strstr(statePath, "..") != nullptr) {
        ThrowInvalidArgument(functionName, parameterName,
                             "The argument was an invalid state path, may not contain '..'");
    }
    return statePath;
}

std::string FetchStateBagPath(LY_CONSTHANDLE stateBag) {
    std::string path;
    // The getter runs once for the size and again for the text, so path length has no fixed limit
    // here.
    ThrowIfFailed(FetchString(
        path, [stateBag](char* buffer, int32_t* size) { return lyGetStateBagPath(stateBag, buffer, size); }));
    return path;
}

}  // namespace Lyra
