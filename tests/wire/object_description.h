// A canonical text of an object tree for comparing objects in tests: names,
// value types and values, nested objects inline, array bags as [...].
#pragma once

#include <string>

namespace Lyra {
class IInteractionObject;
}

namespace LyraTest {

std::string Describe(const Lyra::IInteractionObject& object);

}  // namespace LyraTest
