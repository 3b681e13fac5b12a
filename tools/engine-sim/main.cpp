// lyra-engine-sim: a stand-in for the engine. --help (kUsage in
// program_options.cpp) tells what it does, its options with their defaults,
// and the lines its standard input takes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "api/availability.h"
#include "context/context.h"
#include "platform/named_mutex_holder.h"
#include "tools/engine-sim/engine_protocol.h"
#include "tools/engine-sim/engine_simulator.h"
#include "tools/engine-sim/program_options.h"
#include "tools/engine-sim/report_lines.h"
#include "transport/connector_pipe.h"

namespace {

using LyraSim::EngineProtocol;

// Whole lines, whichever thread writes them.
class Console {
public:
    // The lock covers both the text and the flush, so lines from different threads cannot mix.
    // std::endl flushes each line, so a program reading the output through a pipe gets it at once
    // and not when a buffer fills.
    void Line(const std::string& text) {
        std::lock_guard lock(mutex_);
        std::cout << text << std::endl;
    }

private:
    std::mutex mutex_;
};

// The lines of the standard input, read on a thread of their own so that
// the program can end while a read still waits.
class InputLines {
public:
    static std::shared_ptr<InputLines> Start() {
        // The reading thread is detached and may still sit in std::getline when main leaves its
        // loop. Its lambda therefore holds a shared pointer of its own, which keeps the queue and
        // its mutex alive for as long as the thread uses them.
        auto lines = std::make_shared<InputLines>();
        std::thread([lines] {
            for (std::string line; std::getline(std::cin, line);) lines->Add(line);
            lines->Close();
        }).detach();
        return lines;
    }

    // Nothing once the input has ended or the deadline has passed.
    std::optional<std::string> Next(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        // The wait tests its condition before it looks at the clock, so a line already queued is
        // still handed out after the deadline. False means that the time ran out with nothing
        // queued and the input still open.
        if (!changed_.wait_until(lock, deadline, [this] { return closed_ || !lines_.empty(); })) return std::nullopt;
        // The queue can be empty here only because the input has ended. Lines read before the end
        // are handed out first: "stats" and "quit" piped in at once both reach the caller.
        if (lines_.empty()) return std::nullopt;
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        return line;
    }

private:
    void Add(const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> lines_;
    bool closed_ = false;
};

// The library's objects build and read the messages; its log stays silent.
class Library {
public:
    // The library must be initialized before a context can be made. A failure shows only in the
    // handle, which then stays null and leaves the context empty; main tests that before it uses
    // anything else.
    Library() {
        const LY_LOGGINGMODEL silent{0, nullptr, nullptr, nullptr};
        lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &silent, nullptr, nullptr, nullptr);
        lyCreateContext(&handle_, LY_FALSE);
        if (handle_ != nullptr) context = GetContext(handle_);
    }
    // This undoes the constructor backwards: the shared reference goes first, then the handle it
    // came from, and the library itself last. Objects that use the context have to be gone by
    // then, which main ensures by declaring them after the library.
    ~Library() {
        context.reset();
        if (handle_ != nullptr) lyReleaseContext(&handle_);
        lyUninitializeLyra();
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    std::shared_ptr<Lyra::Context> context;

private:
    lyContext* handle_ = nullptr;
};

// The request observer writes these and "stats" reads them, hence the atomics. The first one adds
// up over the run, while the frame sizes are those of the latest request. Each is atomic by
// itself, so one line of "stats" may combine figures from two neighbouring requests.
struct Figures {
    std::atomic<uint64_t> requests{0};
    std::atomic<size_t> requestFrame{0};
    std::atomic<size_t> responseFrame{0};
};

// False for "quit".
bool RunCommand(const std::string& line, EngineProtocol& protocol, const Figures& figures, Console& console) {
    // A number that is left out stays 0, so "stream 5" means five events without a pause, and
    // "result 7" sets code 0 for type 7. Words after the second number are ignored.
    std::istringstream words(line);
    std::string command;
    int first = 0;
    int second = 0;
    words >> command >> first >> second;
    // The control words come from the same function as the words in the "sent" lines, so the two
    // cannot drift apart. A negative count is turned away before the cast, which would make
    // 4294967295 of -1.
    for (const LY_MESSAGETYPE type : {LY_MESSAGETYPE_QUERY, LY_MESSAGETYPE_EVENT, LY_MESSAGETYPE_NOTIFICATION}) {
        if (command == LyraSim::MessageTypeWord(type)) {
            if (first < 0 || !protocol.Send(type, static_cast<uint32_t>(first))) console.Line("error no connection");
            return true;
        }
    }
    if (command == "stream") {
        if (first < 0 || second < 0 ||
            !protocol.Stream(static_cast<uint32_t>(first), std::chrono::microseconds(second))) {
            console.Line("error no connection");
        }
    } else if (command == "result") {
        protocol.SetResult(first, second);
    } else if (command == "hold" || command == "answer") {
        protocol.Hold(first, command == "hold");
    } else if (command == "drop") {
        if (!protocol.Drop()) console.Line("error no connection");
    } else if (command == "registrations") {
        // The list is taken once, so the closing count agrees with the lines before it and tells a
        // reader that the list is complete. Lines from other threads may still fall in between, as
        // the console locks for one line at a time.
        const auto registrations = protocol.Registrations();
        for (const auto& registration : registrations) console.Line(LyraSim::RegistrationLine(registration));
        console.Line("registrations " + std::to_string(registrations.size()));
    } else if (command == "stats") {
        console.Line("stats requests " + std::to_string(figures.requests.load()) + " request-frame " +
                     std::to_string(figures.requestFrame.load()) + " response-frame " +
                     std::to_string(figures.responseFrame.load()));
    } else if (command == "quit") {
        return false;
    } else if (!command.empty()) {
        // A blank line leaves the command empty and is passed over without an error.
        console.Line("error unknown command " + command);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<LyraSim::ProgramOptions> options = LyraSim::ParseProgramOptions(argc, argv);
    // The exit code is 2 for a bad command line, 1 when the context or the connector pipe cannot
    // be had, and 0 otherwise.
    if (!options) return 2;
    if (options->help) {
        std::cout << LyraSim::kUsage;
        return 0;
    }
    // Another engine that holds it already keeps the mutex there.
    const auto running = Lyra::Platform::NamedMutexHolder::Hold(Lyra::kEngineRunningMutexName);
    Library library;
    if (!library.context) {
        std::cerr << "cannot make a context for the messages\n";
        return 1;
    }
    Console console;
    Figures figures;
    LyraSim::EngineSimulator engine;
    // Only queries named on the command line are replaced here; the others keep the replies set by
    // the simulator's constructor.
    for (const auto& [query, reply] : options->replies) engine.SetReply(query, reply);
    {
        // The observers refer to the options, the console and the figures by reference. This block
        // ends the protocol before any of those, or the engine and the library, is destroyed.
        EngineProtocol::Observer observer;
        observer.connected = [&](const std::string& clientId) { console.Line(LyraSim::ConnectLine(clientId)); };
        observer.request = [&](const EngineProtocol::Request& request) {
            // Counting comes before the test for quiet, so that "stats" works with --quiet too.
            ++figures.requests;
            figures.requestFrame = request.frameSize;
            figures.responseFrame = request.responseSize;
            if (options->quiet) return;
            console.Line(LyraSim::RequestLine(request));
            if (!request.snapshot) return;
            for (const std::string& line : LyraSim::SnapshotLines(request.message.requestId, *request.snapshot)) {
                console.Line(line);
            }
        };
        observer.sent = [&](const EngineProtocol::Sent& sent) { console.Line(LyraSim::SentLine(sent)); };
        EngineProtocol protocol(engine, library.context, observer);
        // Everything is set before the engine starts, so even the first client meets the chosen
        // results, holds and greeting.
        for (const auto& [type, code] : options->results) protocol.SetResult(type, code);
        for (const int type : options->held) protocol.Hold(type, true);
        protocol.SetGreeting(options->greeting);
        protocol.SetInterval(options->intervalMs);
        protocol.SetQueryContent(options->queryContent);
        if (!engine.Start()) {
            std::cerr << "cannot serve " << Lyra::ConnectorPipeName() << "\n";
            return 1;
        }
        console.Line("serving " + Lyra::ConnectorPipeName() + "; end the input to stop");
        const auto deadline = options->exitAfterMs
                                  ? std::chrono::steady_clock::now() + std::chrono::milliseconds(*options->exitAfterMs)
                                  : std::chrono::steady_clock::time_point::max();
        const std::shared_ptr<InputLines> input = InputLines::Start();
        // The loop ends in one of three ways: the input ends, the deadline passes, or RunCommand
        // returns false for "quit".
        while (const std::optional<std::string> line = input->Next(deadline)) {
            if (!RunCommand(*line, protocol, figures, console)) break;
        }
        // Connections are dropped while the protocol and its observers still exist, so a request
        // that arrives until then finds them alive.
        engine.Stop();
    }
    console.Line(std::to_string(engine.Requests().size()) + " connector requests, " +
                 std::to_string(engine.ConnectionCount()) + " connections");
    return 0;
}
