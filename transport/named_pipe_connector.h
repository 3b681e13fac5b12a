// The context's connector: asks the engine's connector pipe for its
// version, registers the client with "CONNECT" and makes a named-pipe
// connection on the pipe name that the engine answers with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "environment/component_logger.h"
#include "transport/connection.h"
#include "transport/transport_owner.h"

namespace Lyra {

class BinaryStream;

// Second field of every "CONNECT"; the engine may tell clients apart by it.
inline constexpr const char* LY_PROTOCOL_IDENTIFIER = "6F1C2B7E-3D4A-4E8B-9C21-5A7D0E3F9B64";
inline constexpr int kSupportedServerVersion = 1;
inline constexpr uint32_t LY_CLIENT_VERSION_MAJOR = 1;
inline constexpr uint32_t LY_CLIENT_VERSION_MINOR = 3;
inline constexpr int LY_DEFAULT_CLIENT_MODE = 1;
inline constexpr uint32_t LY_MINOR_VERSION_WAIT_MS = 500;

// Returns for a supported major version; otherwise throws
// capability::ServerIncompatibilityException.
void CheckServerVersion(int major);

class NamedPipeConnector final : public IConnector {
public:
    explicit NamedPipeConnector(ITransportOwner* owner);

    bool Connect(std::shared_ptr<IConnection>& connection, const std::string& clientId) override;

    bool QueryInteger(const std::string& query, int& value);
    // The engine's minor version when it answers within the wait; a later
    // answer is dropped.
    bool QueryMinorVersion(int& value);
    bool SendConnectRequest(std::string& baseName, const std::string& clientId);
    bool CallConnectorPipe(BinaryStream& reply, const BinaryStream& request);

private:
    int ClientMode() const;
    void LogPipeError(uint32_t pipeError) const;

    ITransportOwner* const owner_;
    ComponentLogger logger_;
};

}  // namespace Lyra
