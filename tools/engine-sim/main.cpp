// lyra-engine-sim: serves the connector pipe of this session until its
// standard input ends, for trying the library against something.
//   --version TEXT        the GET_VERSION answer (default 1)
//   --minor-version TEXT  the GET_MINORVERSION answer (default 3)
//   --no-minor-version    leaves GET_MINORVERSION unanswered
//   --refuse              closes every CONNECT unanswered
#include <cstring>
#include <iostream>
#include <string>

#include "tools/engine-sim/engine_simulator.h"
#include "transport/connector_pipe.h"

int main(int argc, char** argv) {
    LyraSim::EngineSimulator engine;
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        if (option == "--version" && hasValue) {
            engine.SetReply("GET_VERSION", LyraSim::Reply::WithText(argv[++index]));
        } else if (option == "--minor-version" && hasValue) {
            engine.SetReply("GET_MINORVERSION", LyraSim::Reply::WithText(argv[++index]));
        } else if (option == "--no-minor-version") {
            engine.SetReply("GET_MINORVERSION", LyraSim::Reply::Held());
        } else if (option == "--refuse") {
            engine.SetReply("CONNECT", LyraSim::Reply::Closed());
        } else {
            std::cerr << "unknown option: " << option << "\n";
            return 2;
        }
    }
    if (!engine.Start()) {
        std::cerr << "cannot serve " << Lyra::ConnectorPipeName() << "\n";
        return 1;
    }
    std::cout << "serving " << Lyra::ConnectorPipeName() << "; end the input to stop" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    std::cout << engine.Requests().size() << " requests, " << engine.ConnectionCount() << " connections" << std::endl;
    return 0;
}
