/*
 * Formats what the simulator observed as lines of text and leaves the printing to the caller.
 * Fields are separated by spaces and list items by commas, and an absent list, bounds or mask
 * becomes "-", so that later fields keep their place. The helpers write into the stream of the
 * line being built, and no state is kept between calls.
 */
#include "tools/engine-sim/report_lines.h"

#include <iomanip>
#include <sstream>

#include "objects/interaction_object.h"
#include "objects/property.h"

namespace LyraSim {
namespace {

// The reads do not check the type, so each may be made only under its own case. Objects and blobs
// are shown by a marker without their content, and an empty property writes nothing, which leaves
// "NAME=" in the request line.
void WriteValue(std::ostream& line, const Lyra::Property& property) {
    switch (property.valueType) {
        case LY_PROPERTYVALUETYPE_INTEGER:
            line << property.ReadIntegerUnchecked();
            return;
        case LY_PROPERTYVALUETYPE_REAL:
            line << property.ReadRealUnchecked();
            return;
        case LY_PROPERTYVALUETYPE_STRING:
            line << property.ReadStringUnchecked().View();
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

// The callback writes one item to the same stream, while this function places the commas. The
// separator starts out empty, so 3 and 4 become "3,4" with no comma at either end.
template <class List, class Write>
void WriteList(std::ostream& line, const List& list, Write write) {
    if (list.empty()) line << '-';
    const char* separator = "";
    for (const auto& item : list) {
        line << separator;
        write(item);
        separator = ",";
    }
}

// The order of the tests matters: the rectangle is looked at only once the bounds are known to
// exist and to be rectangular, and it is read only when it is set.
void WriteBounds(std::ostream& line, const std::optional<CommittedBounds>& bounds) {
    if (!bounds) {
        line << '-';
    } else if (bounds->type == LY_BOUNDSTYPE_NONE) {
        line << "none";
    } else if (bounds->type != LY_BOUNDSTYPE_RECTANGULAR) {
        line << "type-" << bounds->type;
    } else if (!bounds->rectangle) {
        line << "rectangular unset";
    } else {
        const Rectangle& r = *bounds->rectangle;
        // Numbers use the stream's default format of six significant digits, so 0 stays "0" and
        // 1920.5 stays "1920.5".
        line << "rectangular " << r.x << ',' << r.y << ',' << r.width << ',' << r.height;
    }
}

}  // namespace

std::vector<std::string> SnapshotLines(int requestId, const CommittedSnapshot& snapshot) {
    std::vector<std::string> lines;
    std::ostringstream head;
    std::ostringstream timestamp;
    // The timestamp has a stream of its own because fixed and setprecision stay in force. On the
    // head line they would also turn a bound of 0 into "0.000". A timestamp of 1234.5 is written
    // "1234.500".
    timestamp << std::fixed << std::setprecision(3) << snapshot.timestamp;
    head << "snapshot " << requestId << " timestamp " << timestamp.str() << " bounds ";
    WriteBounds(head, snapshot.bounds);
    head << " windows ";
    WriteList(head, snapshot.windowIds, [&](const std::string& id) { head << id; });
    head << " interactors " << snapshot.interactors.size();
    lines.push_back(head.str());
    // Interactors follow in the snapshot's order. Each line repeats the request id, so it can be
    // matched to its head line even when other output comes between them.
    for (const CommittedInteractor& interactor : snapshot.interactors) {
        std::ostringstream line;
        line << "interactor " << requestId << ' ' << interactor.id << " parent " << interactor.parentId << " window "
             << interactor.windowId << " z " << interactor.z << " enabled " << interactor.enabled << " deleted "
             << interactor.deleted << " bounds ";
        WriteBounds(line, interactor.bounds);
        line << " behaviors ";
        WriteList(line, interactor.behaviorTypes, [&](int type) { line << type; });
        line << " mask ";
        if (interactor.maskSize) {
            line << interactor.maskSize->first << 'x' << interactor.maskSize->second;
        } else {
            line << '-';
        }
        lines.push_back(line.str());
    }
    return lines;
}

std::string ConnectLine(const std::string& clientId) { return "connect " + clientId; }

std::string RequestLine(const EngineProtocol::Request& request) {
    std::ostringstream line;
    line << "request " << request.message.requestId << " command " << request.message.commandType << " result ";
    // A request without a result is one whose answer is being held back, so the word takes the
    // place of the code.
    if (request.result) {
        line << *request.result;
    } else {
        line << "held";
    }
    // A command may carry no data, and then the line ends after the result.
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

// The default covers message types that are never offered as a control command: RunCommand
// compares its input with the three named words only, so "messages" typed there is unknown.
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
