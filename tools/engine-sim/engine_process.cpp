/*
 * Runs the simulator as a child process and turns its output into lines that tests can wait for. A
 * reader thread started by the constructor splits the output and appends to lines_ under mutex_,
 * waking the waiting methods through changed_. Lines are never removed, so a wait also finds what
 * arrived before it began. Ending goes through Reap, which bounds the wait for the child's exit.
 */
#include "tools/engine-sim/engine_process.h"

#include <sstream>

namespace LyraSim {
namespace {

constexpr std::chrono::seconds kStartTimeout{10};
constexpr std::chrono::milliseconds kStopTimeout{10000};

std::optional<EngineRequest> ParseRequest(const std::string& line) {
    std::istringstream words(line);
    std::string request;
    std::string command;
    std::string result;
    EngineRequest parsed;
    // The result is read as text because it may be "held". A missing word or a non-numeric id puts
    // the stream in a failed state, which the next check rejects.
    words >> request >> parsed.requestId >> command >> parsed.commandType >> result >> parsed.result;
    if (!words || request != "request" || command != "command" || result != "result") return std::nullopt;
    for (std::string field; words >> field;) {
        // The split is at the first equals sign, so "a=b=c" stores "b=c" under "a"; a word without
        // one is ignored.
        const size_t equals = field.find('=');
        if (equals != std::string::npos) parsed.data[field.substr(0, equals)] = field.substr(equals + 1);
    }
    return parsed;
}

}  // namespace

EngineProcess::EngineProcess(const std::string& program, const std::vector<std::string>& options)
    : process_(Lyra::Platform::ChildProcess::Start(program, options)) {
    if (!process_) return;
    reader_ = std::thread([this] { ReadLines(); });
    // The reader thread has to be running by now, since it supplies the line this waits for.
    serving_ = WaitForLine("serving ", kStartTimeout).has_value();
}

EngineProcess::~EngineProcess() {
    // Closing the input asks the child to end, Reap waits for that, and the join comes last
    // because the reader runs until the output ends.
    if (process_) process_->CloseInput();
    Reap();
    if (reader_.joinable()) reader_.join();
}

void EngineProcess::Command(const std::string& line) {
    if (process_) process_->WriteInput(line + "\n");
}

void EngineProcess::Kill() {
    if (process_) process_->Kill();
    Reap();
}

// A simulator that does not end by itself within the time is killed.
void EngineProcess::Reap() {
    if (process_ && !process_->WaitForExit(static_cast<uint32_t>(kStopTimeout.count()))) process_->Kill();
}

void EngineProcess::ReadLines() {
    // An unfinished line stays here between reads, so a line split over two reads is stored whole.
    std::string pending;
    char buffer[4096];
    while (const size_t count = process_->ReadOutput(buffer, sizeof buffer)) {
        pending.append(buffer, count);
        std::lock_guard lock(mutex_);
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            // A Windows child may end its lines with a carriage return.
            const size_t length = end > 0 && pending[end - 1] == '\r' ? end - 1 : end;
            lines_.push_back(pending.substr(0, length));
            pending.erase(0, end + 1);
        }
        changed_.notify_all();
    }
}

std::optional<std::string> EngineProcess::WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout,
                                                      size_t skip) {
    std::optional<std::string> found;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (const std::string& line : lines_) {
            // Matches are counted from the oldest line: a skip of 2 returns the third line with
            // the prefix.
            if (line.rfind(prefix, 0) == 0 && seen++ == skip) {
                found = line;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<EngineRequest> EngineProcess::WaitForRequests(int commandType, size_t count,
                                                          std::chrono::milliseconds timeout) {
    std::vector<EngineRequest> matching;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] {
        // The predicate runs again on each wake-up and rescans all lines, so without clearing,
        // earlier matches would be listed twice. On a timeout the shorter list is returned.
        matching.clear();
        for (const std::string& line : lines_) {
            std::optional<EngineRequest> request = ParseRequest(line);
            if (request && request->commandType == commandType) matching.push_back(std::move(*request));
        }
        return matching.size() >= count;
    });
    return matching;
}

}  // namespace LyraSim
