/*
 * Runs a child program with its standard input and output joined to this process. Start makes a
 * socket pair and a pipe, spawns the child on one end of each and keeps the other ends in Native.
 * Input and process state have separate mutexes, so Kill can get through while WriteInput is
 * blocked on a child that does not read. Destruction kills and reaps the child before it closes
 * the descriptors.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

extern char** environ;

namespace Lyra::Platform {

// The input is a socket rather than a pipe: a send to a child that has
// gone fails instead of raising SIGPIPE in the whole starting process.
struct ChildProcess::Native {
    Native(pid_t child, int inputEnd, int outputEnd) : process(child), input(inputEnd), output(outputEnd) {}

    // Never kills once the child is reaped: its id may belong to another by then.
    bool Reap() {
        // Held across waitpid and the update of reaped, so Kill cannot send its signal between the
        // two.
        std::lock_guard lock(processMutex);
        if (reaped) return true;
        int status = 0;
        const pid_t ended = ::waitpid(process, &status, WNOHANG);
        // waitpid gives 0 while the child runs. An error other than EINTR, such as ECHILD, counts
        // as ended, or a wait would never finish.
        reaped = ended == process || (ended < 0 && errno != EINTR);
        return reaped;
    }

    std::mutex inputMutex;
    std::mutex processMutex;
    const pid_t process;
    int input;
    const int output;
    bool reaped = false;
};

ChildProcess::ChildProcess(std::unique_ptr<Native> native) : native_(std::move(native)) {}

ChildProcess::~ChildProcess() {
    Kill();
    while (!WaitForExit(1000)) {
    }
    CloseInput();
    ::close(native_->output);
}

bool ChildProcess::WriteInput(std::string_view text) {
    // Held for the whole text, so texts from two threads do not mix and CloseInput cannot close
    // the descriptor during a send.
    std::lock_guard lock(native_->inputMutex);
    while (!text.empty()) {
        if (native_->input < 0) return false;
        const ssize_t sent = ::send(native_->input, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        text.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void ChildProcess::CloseInput() {
    std::lock_guard lock(native_->inputMutex);
    if (native_->input >= 0) ::close(native_->input);
    // Makes a second CloseInput harmless and later writes fail, instead of touching a descriptor
    // number that may be in use again.
    native_->input = -1;
}

size_t ChildProcess::ReadOutput(char* buffer, size_t size) {
    for (;;) {
        const ssize_t count = ::read(native_->output, buffer, size);
        if (count < 0 && errno == EINTR) continue;
        // End of output and a read error both come back as 0.
        return count > 0 ? static_cast<size_t>(count) : 0;
    }
}

bool ChildProcess::WaitForExit(uint32_t timeoutMilliseconds) {
    constexpr long kPollNanoseconds = 2'000'000;
    // Counts the pauses asked for, not the clock. A time-out of 5 ms checks at 0, 2, 4 and 6 ms
    // and then gives up; 0 checks once without a pause.
    for (uint64_t waited = 0;; waited += kPollNanoseconds) {
        if (native_->Reap()) return true;
        if (waited >= uint64_t{timeoutMilliseconds} * 1'000'000) return false;
        const timespec pause{0, kPollNanoseconds};
        ::nanosleep(&pause, nullptr);
    }
}

void ChildProcess::Kill() {
    std::lock_guard lock(native_->processMutex);
    if (!native_->reaped) ::kill(native_->process, SIGKILL);
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
    int input[2];
    int output[2];
    // Close-on-exec keeps the parent's ends out of the child; a child holding input[1] would never
    // see its input end. The dup2 copies below do not carry the flag.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return nullptr;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return nullptr;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop and
    // outlive the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t process = -1;
    const int spawned = ::posix_spawn(&process, argv[0], &actions, nullptr, argv.data(), environ);
    // The child's ends are closed next in either case: with output[1] still open here, ReadOutput
    // would not see the end of output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(input[1]);
        ::close(output[0]);
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(std::make_unique<Native>(process, input[1], output[0])));
}

}  // namespace Lyra::Platform
