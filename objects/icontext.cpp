/*
 * Defines IContext's default constructor and its memberwise copy operations out of line.
 */
#include "lyra/client.hpp"

namespace Lyra {

IContext::IContext() = default;
IContext::IContext(const IContext&) = default;
IContext& IContext::operator=(const IContext&) = default;

}  // namespace Lyra
