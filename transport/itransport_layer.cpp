/*
 * Gives the transport interface's defaulted special members their out-of-line definitions.
 */
#include "lyra/client.hpp"

namespace Lyra {

ITransportLayer::ITransportLayer() = default;
ITransportLayer::~ITransportLayer() = default;
ITransportLayer& ITransportLayer::operator=(const ITransportLayer&) = default;

}  // namespace Lyra
