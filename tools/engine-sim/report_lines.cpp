#include "tools/engine-sim/report_lines.h"

#include <sstream>

#include "objects/interaction_object.h"
#include "objects/property.h"

namespace LyraSim {
namespace {

void WriteValue(std::ostream& line, const Lyra::Property& property) {
    switch (property.valueType) {
        case LY_PROPERTYVALUETYPE_INTEGER:
            line << property.ReadIntegerUnchecked();
            return;
        case LY_PROPERTYVALUETYPE_REAL:
            line << property.ReadRealUnchecked();
            return;
        case LY_PROPERTYVALUETYPE_STRING:
            line << property.ReadStringUnchecked();
            return;
        case LY_PROPERTYVALUETYPE_OBJECT:
            line << "{object}";
            return;
        case LY_PROPERTYVALUETYPE_BLOB:
            line << "{blob}";
            return;
        case LY_PROPERTYVALUETYPE_EMPTY:
            return;
    }
}

}  // namespace

std::string ConnectLine(const std::string& clientId) { return "connect " + clientId; }

std::string RequestLine(const EngineProtocol::Request& request) {
    std::ostringstream line;
    line << "request " << request.message.requestId << " command " << request.message.commandType << " result ";
    if (request.result) {
        line << *request.result;
    } else {
        line << "held";
    }
    if (request.message.data) {
        for (const Lyra::Property* property : request.message.data->GetProperties()) {
            line << ' ' << property->GetName() << '=';
            WriteValue(line, *property);
        }
    }
    return line.str();
}

std::string RegistrationLine(const EngineProtocol::Registration& registration) {
    return "registered " + registration.clientId + " TargetProcessId=" + registration.targetProcessId +
           " AgentId=" + registration.agentId;
}

std::string SentLine(const EngineProtocol::Sent& sent) {
    return std::string("sent ") + MessageTypeWord(sent.messageType) + " " + std::to_string(sent.count) + " frame " +
           std::to_string(sent.frameSize);
}

const char* MessageTypeWord(LY_MESSAGETYPE messageType) {
    switch (messageType) {
        case LY_MESSAGETYPE_QUERY:
            return "queries";
        case LY_MESSAGETYPE_EVENT:
            return "events";
        case LY_MESSAGETYPE_NOTIFICATION:
            return "notifications";
        default:
            return "messages";
    }
}

}  // namespace LyraSim
