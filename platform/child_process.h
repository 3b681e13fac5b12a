// A program started as a process of its own, with its standard input and
// output connected to the starting process: how the tests, the benchmarks
// and the demo run the engine simulator, as the real engine runs. Never
// part of the library, which starts no process; link lyra_child_process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Lyra::Platform {

class ChildProcess {
public:
    // Starts `program` with `arguments` (posix_spawn; CreateProcess with a
    // command line quoted as the C runtime splits it). The child inherits
    // the environment and the standard error, and no other handle of this
    // process. Null when it cannot be started.
    static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& arguments);

    // Kills a child that still runs, then waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes all of `text` to the child's standard input. False once the
    // input is closed or the child has gone; never raises a signal.
    bool WriteInput(std::string_view text);
    // The child reads the end of its input from now on.
    void CloseInput();
    // Blocks until the child writes to its standard output; at most `size`
    // bytes. 0 once that output is closed, as when the child has ended.
    // One thread reads, while others may write, kill or wait.
    size_t ReadOutput(char* buffer, size_t size);
    // Whether the child has ended within the time.
    bool WaitForExit(uint32_t timeoutMilliseconds);
    // Ends the child at once, as a crash would (SIGKILL; TerminateProcess).
    void Kill();

private:
    // The backend's handles of the child and of its two streams.
    struct Native;

    explicit ChildProcess(std::unique_ptr<Native> native);

    std::unique_ptr<Native> native_;
};

}  // namespace Lyra::Platform
