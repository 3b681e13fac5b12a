// The engine's connector pipe: every exchange is one request frame and one
// reply frame, made with one pipe call. These pieces touch nothing but the
// pipe, so an exchange may outlive the connector that started it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "objects/binary_stream.h"

namespace Lyra {

inline constexpr const char* LY_CONNECTOR_PIPE_PREFIX = "\\\\.\\pipe\\VARNO_Connector_Pipe_1.1_";
inline constexpr uint32_t LY_CONNECTOR_REPLY_BUFFER_SIZE = 1024;
inline constexpr uint32_t LY_CONNECTOR_CALL_TIMEOUT_MS = 1000;

// The prefix and the session id of this process; session 0 when it is unknown.
std::string ConnectorPipeName();

// The payload of the reply's first frame. Without one, nothing: pipeError
// is the failed call's error number, or 0 when the call succeeded but the
// reply held no complete frame.
std::optional<BinaryStream> ExchangeOnConnectorPipe(const BinaryStream& request, uint32_t& pipeError);

// Asks a query whose reply is one number in decimal text. Nothing when the
// exchange fails (pipeError as above) or the reply is no number in range.
std::optional<int> QueryConnectorInteger(const std::string& query, uint32_t& pipeError);

// Read the way std::stoi reads: leading white space and a sign, then digits;
// the rest is ignored.
std::optional<int> ParseDecimalInt(const std::string& text);

// The debug line for a failed pipe call.
const char* ConnectorPipeErrorText(uint32_t pipeError);

// The engine names the message pipes; only a local pipe name whose NAME is
// plain (non-empty, no separator, not "." or "..") is ever opened.
bool IsMessagePipeBaseName(const std::string& name);

}  // namespace Lyra
