// Test helpers: collect what the library logs, and what it writes to the
// debugger output.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "lyra/client.h"
#include "platform/platform.h"

namespace LyraTest {

// Collects text that arrives through callbacks and hands tests copies taken under a lock.
// LogCapture's callback finds its object through the pointer stored in the logging model.
// DebugOutputCapture's callback gets no such pointer, so its text lives in function-local statics
// that its instances share. ScopedEnvironment ties a LogCapture to the library's initialisation.
struct LogLine {
    LY_LOGLEVEL level;
    std::string scope;
    std::string message;
};

class LogCapture {
public:
    // The model carries this object's address, so the object must outlive the calls made with it.
    LY_LOGGINGMODEL Model() { return {LY_LOGTARGET_CALLBACK, &LogCapture::Receive, nullptr, this}; }

    std::vector<LogLine> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Contains(LY_LOGLEVEL level, const std::string& scope, const std::string& message) const {
        // Lines() returns a copy, so the lock is free again while the lines are compared.
        for (const LogLine& line : Lines()) {
            if (line.level == level && line.scope == scope && line.message == message) return true;
        }
        return false;
    }
    // How many lines hold that text.
    int CountContaining(const std::string& needle) const {
        int count = 0;
        // Each comparison adds 0 or 1: a line holding the text twice still counts once.
        for (const LogLine& line : Lines()) count += line.message.find(needle) != std::string::npos;
        return count;
    }

private:
    static void Receive(LY_LOGLEVEL level, const char* scope, const char* message, void* self) {
        auto* capture = static_cast<LogCapture*>(self);
        std::lock_guard lock(capture->mutex_);
        // The strings are copied here, so the caller's pointers need to last only for this call.
        capture->lines_.push_back({level, scope, message});
    }

    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

// Initialises the library with a capturing log for the life of a test.
class ScopedEnvironment {
public:
    ScopedEnvironment() {
        LY_LOGGINGMODEL model = log.Model();
        result = lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL, &model, nullptr, nullptr, nullptr);
    }
    ~ScopedEnvironment() { lyUninitializeLyra(); }

    LogCapture log;
    // Stored without a check, so a test that depends on the library must look at it first.
    LY_RESULT result;
};

// Redirects the debugger output into a string while it lives.
class DebugOutputCapture {
public:
    DebugOutputCapture() { previous_ = Lyra::Platform::SetDebugOutputTap(&DebugOutputCapture::Receive); }
    ~DebugOutputCapture() { Lyra::Platform::SetDebugOutputTap(previous_); }

    std::string Text() const {
        std::lock_guard lock(Mutex());
        return Buffer();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Buffer() {
        static std::string buffer;
        return buffer;
    }
    static void Receive(const char* text) {
        std::lock_guard lock(Mutex());
        Buffer() += text;
    }

    // Members are initialised before the constructor's body runs, so text left by an earlier
    // capture is cleared before the tap is installed.
    struct Clear {
        Clear() {
            std::lock_guard lock(Mutex());
            Buffer().clear();
        }
    } clear_;
    Lyra::Platform::DebugOutputTap previous_ = nullptr;
};

}  // namespace LyraTest
