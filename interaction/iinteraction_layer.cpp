/*
 * Defines the abstract interface's special members out of line, so the library holds their code.
 */
#include "lyra/client.hpp"

namespace Lyra {

IInteractionLayer::IInteractionLayer() = default;
IInteractionLayer::IInteractionLayer(const IInteractionLayer&) = default;
// Assigns no state, as the interface has no data members.
IInteractionLayer& IInteractionLayer::operator=(const IInteractionLayer&) = default;
IInteractionLayer::~IInteractionLayer() = default;

}  // namespace Lyra
