/*
 * Asks the engine single questions over the connector pipe of the current session. A request is
 * framed, sent in one pipe call, and the first frame of the answer is handed back;
 * QueryConnectorInteger adds the text and number conversion on top. Failures come back as an empty
 * optional, with the platform's code in pipeError when the pipe call itself failed. The remaining
 * functions build or check pipe names and put error codes into words.
 */
#include "transport/connector_pipe.h"

#include <array>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "transport/frame_splitter.h"
#include "transport/frame_writer.h"

namespace Lyra {
namespace {

constexpr std::string_view kLocalPipePrefix = "\\\\.\\pipe\\";

}  // namespace

std::string ConnectorPipeName() {
    uint32_t session = 0;
    Platform::SessionIdOfProcess(Platform::CurrentProcessId(), &session);
    return LY_CONNECTOR_PIPE_PREFIX + std::to_string(session);
}

// An empty result with pipeError at 0 means that the call went through but its answer held no
// complete frame.
std::optional<BinaryStream> ExchangeOnConnectorPipe(const BinaryStream& request, uint32_t& pipeError) {
    pipeError = 0;
    const std::vector<uint8_t> frame = BuildFrame(*request.buffer);
    // Fixed in size: a longer answer fails the call instead of being read in parts.
    std::array<uint8_t, LY_CONNECTOR_REPLY_BUFFER_SIZE> reply{};
    uint32_t bytesRead = 0;
    if (!Platform::CallNamedPipe(ConnectorPipeName(), frame.data(), static_cast<uint32_t>(frame.size()), reply.data(),
                                 static_cast<uint32_t>(reply.size()), &bytesRead, LY_CONNECTOR_CALL_TIMEOUT_MS)) {
        pipeError = Platform::LastError();
        return std::nullopt;
    }
    FrameSplitter splitter;
    std::vector<FramePayload> payloads;
    (void)splitter.Feed(std::span<const uint8_t>(reply.data(), bytesRead), payloads);
    if (payloads.empty()) return std::nullopt;
    return BinaryStream(std::make_shared<std::vector<unsigned char>>(std::move(payloads.front())));
}

std::optional<int> QueryConnectorInteger(const std::string& query, uint32_t& pipeError) {
    // Cleared here as well, so that no old code remains if building the request throws before the
    // exchange.
    pipeError = 0;
    try {
        BinaryStream request;
        request.WriteString(query);
        std::optional<BinaryStream> reply = ExchangeOnConnectorPipe(request, pipeError);
        if (!reply) return std::nullopt;
        return ParseDecimalInt(reply->ReadString());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<int> ParseDecimalInt(const std::string& text) {
    try {
        // stoi skips leading spaces and stops at the first character that is no digit, so "3.1"
        // gives 3 and "abc" gives nothing.
        return std::stoi(text);
    } catch (const std::logic_error&) {
        // invalid_argument for no number, out_of_range beyond 32 bits
        return std::nullopt;
    }
}

// A pipeError of 0, left when the answer could not be used, gets the default text.
const char* ConnectorPipeErrorText(uint32_t pipeError) {
    switch (pipeError) {
        case Platform::kErrorFileNotFound:
            return "Failed to call namped pipe - server pipe not found.";
        case Platform::kErrorPipeBusy:
            return "Failed to call namped pipe - pipe is busy.";
        case Platform::kErrorMoreData:
            return "Failed to call namped pipe - read buffer to small.";
        default:
            return "Failed to call namped pipe, unknown error.";
    }
}

bool IsMessagePipeBaseName(const std::string& name) {
    const std::string_view view(name);
    if (!view.starts_with(kLocalPipePrefix)) return false;
    const std::string_view plain = view.substr(kLocalPipePrefix.size());
    // The length 3 is needed to include the NUL character in the search; without it the set would
    // end before it. After the prefix, "a.b" passes, while "." alone or "a/b" does not.
    return !plain.empty() && plain != "." && plain != ".." &&
           plain.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace Lyra
