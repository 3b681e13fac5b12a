/*
 * Reads connector payloads through one forward-moving stream, so the order of the read statements
 * is the wire format itself. QueryOf takes just the leading string, while ParseConnectRequest
 * checks keywords between the fields and gives up at the first mismatch.
 */
#include "tools/engine-sim/connector_request.h"

#include <memory>

#include "objects/binary_stream.h"

namespace LyraSim {
namespace {

Lyra::BinaryStream StreamOver(const Bytes& payload) {
    return Lyra::BinaryStream(std::make_shared<std::vector<unsigned char>>(payload.begin(), payload.end()));
}

}  // namespace

std::string QueryOf(const Bytes& payload) { return StreamOver(payload).ReadString(); }

std::optional<ConnectRequest> ParseConnectRequest(const Bytes& payload) {
    Lyra::BinaryStream stream = StreamOver(payload);
    // A call consumes a string even when it does not match, so a keyword can be tested only once.
    const auto keyword = [&stream](const char* expected) { return stream.ReadString() == expected; };
    ConnectRequest request;
    if (!keyword("CONNECT")) return std::nullopt;
    request.protocolIdentifier = stream.ReadString();
    if (!keyword("CLIENT_VERSION")) return std::nullopt;
    request.clientVersionMajor = stream.ReadUInt32();
    request.clientVersionMinor = stream.ReadUInt32();
    if (!keyword("CLIENT_ID")) return std::nullopt;
    request.clientId = stream.ReadString();
    if (!keyword("CLIENT_MODE")) return std::nullopt;
    request.clientMode = stream.ReadUInt32();
    if (!keyword("LITERAL_LIST")) return std::nullopt;
    // The count is checked against the bytes left before anything is stored: with 12 bytes
    // remaining, 3 passes and 4 is refused.
    const uint32_t count = stream.ReadUInt32();
    // Each name takes at least its length word.
    if (count > static_cast<uint32_t>(stream.Remaining()) / 4) return std::nullopt;
    for (uint32_t index = 0; index < count; ++index) request.literals.push_back(stream.ReadString());
    if (stream.Remaining() != 0) return std::nullopt;
    return request;
}

}  // namespace LyraSim
