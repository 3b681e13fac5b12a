// The installed C++ header on its own, with the target's include directory alone.
#include "lyra/client.hpp"
