// The command line of lyra-engine-sim.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "tools/engine-sim/engine_protocol.h"
#include "tools/engine-sim/engine_simulator.h"

namespace LyraSim {

struct ProgramOptions {
    std::map<std::string, Reply> replies;
    std::map<int, int> results;
    std::set<int> held;
    EngineProtocol::Greeting greeting;
    uint32_t intervalMs = 0;
    std::optional<uint32_t> exitAfterMs;
    QueryContent queryContent;
    bool quiet = false;
    // --help: print kUsage and end.
    bool help = false;
};

// The options with their defaults and the lines the input takes, as --help prints them.
extern const char* const kUsage;

// Nothing, after a line on the error stream, for an unknown option or a bad value.
std::optional<ProgramOptions> ParseProgramOptions(int argc, char** argv);

}  // namespace LyraSim
