// The result an operation's APIException carries, or LY_RESULT_OK when it
// returns normally.
#pragma once

#include "api/common/exceptions.h"
#include "lyra/client.h"

namespace LyraTest {

template <class Call>
LY_RESULT ResultOf(Call&& call) {
    try {
        call();
    } catch (const APIException& exception) {
        return exception.GetResult();
    }
    return LY_RESULT_OK;
}

}  // namespace LyraTest
