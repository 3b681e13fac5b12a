// Turns a C callback and its user parameter into the completion and
// handler type of the Ly:: operations.
#pragma once

#include "lyra/client.h"

namespace Lyra {

struct AsyncDataCallbackAdapter {
    LY_ASYNCDATACALLBACK callback;
    void* userParam;

    void operator()(LY_CONSTHANDLE asyncData) const {
        if (callback != nullptr) callback(asyncData, userParam);
    }
};

}  // namespace Lyra
