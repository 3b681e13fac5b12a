#include "tools/engine-sim/engine_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

extern char** environ;

namespace LyraSim {
namespace {

constexpr std::chrono::seconds kStartTimeout{10};

std::optional<EngineRequest> ParseRequest(const std::string& line) {
    std::istringstream words(line);
    std::string request;
    std::string command;
    std::string result;
    EngineRequest parsed;
    words >> request >> parsed.requestId >> command >> parsed.commandType >> result >> parsed.result;
    if (!words || request != "request" || command != "command" || result != "result") return std::nullopt;
    for (std::string field; words >> field;) {
        const size_t equals = field.find('=');
        if (equals != std::string::npos) parsed.data[field.substr(0, equals)] = field.substr(equals + 1);
    }
    return parsed;
}

}  // namespace

EngineProcess::EngineProcess(const std::string& program, const std::vector<std::string>& options) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(input[1]);
        ::close(output[0]);
        return;
    }
    input_ = input[1];
    reader_ = std::thread([this, fd = output[0]] { ReadLines(fd); });
    serving_ = WaitForLine("serving ", kStartTimeout).has_value();
}

EngineProcess::~EngineProcess() {
    if (input_ >= 0) ::close(input_);
    Reap();
    if (reader_.joinable()) reader_.join();
}

void EngineProcess::Command(const std::string& line) {
    const std::string text = line + "\n";
    if (input_ >= 0) (void)!::write(input_, text.data(), text.size());
}

void EngineProcess::Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    Reap();
}

// A simulator that does not end by itself within the time is killed.
void EngineProcess::Reap() {
    if (pid_ <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

void EngineProcess::ReadLines(int output) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(output, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        pending.append(buffer, static_cast<size_t>(count));
        std::lock_guard lock(mutex_);
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines_.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        changed_.notify_all();
    }
    ::close(output);
}

std::optional<std::string> EngineProcess::WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout,
                                                      size_t skip) {
    std::optional<std::string> found;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (const std::string& line : lines_) {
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
