// lyra-engine-sim in a process of its own, as the real engine is: started
// with options, steered through its standard input, watched through the
// lines it writes, and stopped by closing its input or killed as in a
// crash. It links nothing of the library, so applications' tests and
// benchmarks that load the shared library use it too. The child inherits
// the environment, XDG_RUNTIME_DIR included.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"

namespace LyraSim {

// "request 7 command 11 result 2 TargetProcessId=12 AgentId=AgentId00..."
struct EngineRequest {
    int requestId = 0;
    int commandType = 0;
    // The code, or "held".
    std::string result;
    std::map<std::string, std::string> data;
};

class EngineProcess {
public:
    // Starts the program with these options and waits until it serves
    // its connector pipe; Running() tells whether it got that far.
    EngineProcess(const std::string& program, const std::vector<std::string>& options);
    // Closes its input and waits for it to end.
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool Running() const { return serving_; }
    // One line of the control language, e.g. "events 20".
    void Command(const std::string& line);
    // Ends it at once, as when the engine crashes; waits until it is gone.
    void Kill();

    // The first line with that prefix after `skip` such lines.
    std::optional<std::string> WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout,
                                           size_t skip = 0);
    // The requests of that command type, waiting until there are `count`.
    std::vector<EngineRequest> WaitForRequests(int commandType, size_t count, std::chrono::milliseconds timeout);

private:
    void ReadLines();
    void Reap();

    std::unique_ptr<Lyra::Platform::ChildProcess> process_;
    bool serving_ = false;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

}  // namespace LyraSim
