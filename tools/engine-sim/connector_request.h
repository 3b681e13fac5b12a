// What the engine simulator makes of the requests on its connector pipe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LyraSim {

using Bytes = std::vector<uint8_t>;

struct ConnectorRequest {
    // The first String of the payload: "GET_VERSION", "CONNECT", ...
    std::string query;
    Bytes payload;
    // The performance counter when the request had arrived, and when its
    // exchange ended (0 while it is in progress).
    double arrivedMs = 0;
    double endedMs = 0;
};

// The fields of a "CONNECT" request in their order on the wire.
struct ConnectRequest {
    std::string protocolIdentifier;
    uint32_t clientVersionMajor = 0;
    uint32_t clientVersionMinor = 0;
    std::string clientId;
    uint32_t clientMode = 0;
    std::vector<std::string> literals;
};

// Nothing when a keyword is missing or out of place, or bytes are left over.
std::optional<ConnectRequest> ParseConnectRequest(const Bytes& payload);

// The first String of a payload; empty when there is none.
std::string QueryOf(const Bytes& payload);

}  // namespace LyraSim
