/*
 * Carries out the handshake that turns a client id into a connection. Connect asks for the
 * engine's version, rejects an unsupported one by exception, then sends a connect request whose
 * reply is the base name of the message pipes. Each step is a separate exchange on the connector
 * pipe, and a failed one, the minor version query aside, ends the attempt with false.
 */
#include "transport/named_pipe_connector.h"

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "objects/binary_stream.h"
#include "objects/literal_names.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "transport/connector_pipe.h"
#include "transport/named_pipe_connection.h"
#include "transport/server_incompatibility_exception.h"

namespace Lyra {

// Equality has returned already, so the flag passed on is true just for a version below the
// supported one. The cast makes a negative number huge: -1 is reported as 4294967295 and counts as
// above.
void CheckServerVersion(int major) {
    if (major == kSupportedServerVersion) return;
    const auto version = static_cast<uint32_t>(major);
    throw capability::ServerIncompatibilityException(
        "Server/client version mismatch. Actual server version: " + std::to_string(version),
        version <= static_cast<uint32_t>(kSupportedServerVersion));
}

NamedPipeConnector::NamedPipeConnector(ITransportOwner* owner) : owner_(owner), logger_(owner, "NamedPipeConnector") {}

bool NamedPipeConnector::Connect(std::shared_ptr<IConnection>& connection, const std::string& clientId) {
    int major = 0;
    if (!QueryInteger("GET_VERSION", major)) return false;
    int minor = 0;
    // The result is not tested: an engine that gives no minor version can still be connected to.
    QueryMinorVersion(minor);
    CheckServerVersion(major);
    std::string baseName;
    if (!SendConnectRequest(baseName, clientId)) return false;
    // The name comes out of the engine's reply and becomes part of two paths to open, so it is
    // checked before a connection is built from it.
    if (!IsMessagePipeBaseName(baseName)) {
        logger_.Log(LY_LOGLEVEL_DEBUG, "Refused message pipe name: " + baseName);
        return false;
    }
    // Handed over unopened; the caller still has to set its handler and call Open.
    connection = std::make_shared<NamedPipeConnection>(owner_, baseName);
    return true;
}

bool NamedPipeConnector::QueryInteger(const std::string& query, int& value) {
    uint32_t pipeError = 0;
    const std::optional<int> number = QueryConnectorInteger(query, pipeError);
    LogPipeError(pipeError);
    if (!number) return false;
    value = *number;
    return true;
}

bool NamedPipeConnector::QueryMinorVersion(int& value) {
    // The task owns everything it touches, so an answer after the wait
    // lands in the task's own state, never in this frame or connector.
    std::packaged_task<std::optional<int>()> task([] {
        // The error number stays local and unlogged, since the connector and its logger may be
        // gone by the time the call returns.
        uint32_t ignored = 0;
        return QueryConnectorInteger("GET_MINORVERSION", ignored);
    });
    std::future<std::optional<int>> answer = task.get_future();
    try {
        std::thread(std::move(task)).detach();
    } catch (const std::system_error&) {
        return false;
    }
    // A future from a packaged_task does not block when destroyed, unlike one from std::async, so
    // giving up here really ends the wait while the detached thread finishes alone.
    if (answer.wait_for(std::chrono::milliseconds(LY_MINOR_VERSION_WAIT_MS)) != std::future_status::ready) return false;
    const std::optional<int> minor = answer.get();
    if (!minor) return false;
    value = *minor;
    return true;
}

// The request is a flat run of strings and numbers, mostly a name followed by its value, so the
// order of the writes is the format. Any exception on the way counts as a refusal.
bool NamedPipeConnector::SendConnectRequest(std::string& baseName, const std::string& clientId) {
    try {
        BinaryStream request;
        request.WriteString("CONNECT");
        request.WriteString(LY_PROTOCOL_IDENTIFIER);
        request.WriteString("CLIENT_VERSION");
        request.WriteUInt32(LY_CLIENT_VERSION_MAJOR);
        request.WriteUInt32(LY_CLIENT_VERSION_MINOR);
        request.WriteString("CLIENT_ID");
        request.WriteString(clientId);
        request.WriteString("CLIENT_MODE");
        request.WriteUInt32(static_cast<uint32_t>(ClientMode()));
        request.WriteString("LITERAL_LIST");
        request.WriteUInt32(LY_LITERAL_COUNT);
        // The count written just before has to equal the number of names sent here.
        for (const char* name : LiteralNameTable) request.WriteString(name);
        BinaryStream reply;
        if (!CallConnectorPipe(reply, request)) return false;
        baseName = reply.ReadString();
        return true;
    } catch (...) {
        return false;
    }
}

bool NamedPipeConnector::CallConnectorPipe(BinaryStream& reply, const BinaryStream& request) {
    uint32_t pipeError = 0;
    std::optional<BinaryStream> payload = ExchangeOnConnectorPipe(request, pipeError);
    LogPipeError(pipeError);
    if (!payload) return false;
    reply = std::move(*payload);
    return true;
}

int NamedPipeConnector::ClientMode() const {
    // Held for the whole method, because mode is a plain pointer obtained from this bag.
    const std::shared_ptr<PropertyBag> params = owner_->GetParams();
    Property* mode = nullptr;
    // The order matters: mode is dereferenced only after the lookup succeeded, and its type is
    // tested because the read below does not check it.
    if (!params || !params->TryGetProperty(mode, "ClientMode") || mode->valueType != LY_PROPERTYVALUETYPE_INTEGER) {
        return LY_DEFAULT_CLIENT_MODE;
    }
    return mode->ReadIntegerUnchecked();
}

void NamedPipeConnector::LogPipeError(uint32_t pipeError) const {
    if (pipeError != 0) logger_.Log(LY_LOGLEVEL_DEBUG, ConnectorPipeErrorText(pipeError));
}

}  // namespace Lyra
