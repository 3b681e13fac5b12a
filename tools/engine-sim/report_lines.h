// The lines lyra-engine-sim writes on its standard output, one for each
// thing that happened, for people and for tests that read them.
#pragma once

#include <string>
#include <vector>

#include "tools/engine-sim/engine_protocol.h"

namespace LyraSim {

// "connect CLIENTID"
std::string ConnectLine(const std::string& clientId);
// "request ID command TYPE result CODE|held" and the command's plain data as NAME=VALUE.
std::string RequestLine(const EngineProtocol::Request& request);
// A commit's snapshot: "snapshot ID timestamp MS bounds BOUNDS windows A,B
// interactors N", then for each interactor "interactor ID INTERACTORID
// parent P window W z Z enabled E deleted D bounds BOUNDS behaviors 3,4
// mask COLUMNSxROWS". BOUNDS is "none", "rectangular X,Y,WIDTH,HEIGHT",
// "rectangular unset" or "-" (no bounds); an empty list is "-".
std::vector<std::string> SnapshotLines(int requestId, const CommittedSnapshot& snapshot);
// "registered CLIENTID TargetProcessId=TEXT AgentId=TEXT"
std::string RegistrationLine(const EngineProtocol::Registration& registration);
// "sent queries|events|notifications COUNT frame BYTES"
std::string SentLine(const EngineProtocol::Sent& sent);

// The word of a message type in the lines and the control commands.
const char* MessageTypeWord(LY_MESSAGETYPE messageType);

}  // namespace LyraSim
