// A snapshot as an application builds one through the public interface:
// interactors laid out in a grid on one window, each with rectangular
// bounds and two behaviors (gaze-aware and activatable, with their
// parameters).
#pragma once

#include <span>
#include <string>

#include "lyra/client.h"

namespace LyraBench {

// One interactor per id; LY_EMPTY_HANDLE when a call fails.
LY_HANDLE BuildSnapshot(lyContext* context, std::span<const std::string> ids);

}  // namespace LyraBench
