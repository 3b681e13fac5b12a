// The largest single allocation a piece of code makes, to show that a
// declared size from outside never becomes an allocation by itself.
#pragma once

#include <cstddef>
#include <functional>

namespace LyraTest {

size_t LargestAllocationDuring(const std::function<void()>& code);

}  // namespace LyraTest
