// The C++ side of the library: the Ly:: forms with lambdas. The application
// answers each query with a snapshot, listens to events, to its connection's
// state and to changes of the eye tracker's state, writes and reads that
// state, executes a command, and then takes everything down in order, waiting
// until the library reports that no callback can come any more.
// Every callback runs on this thread, inside lyPerformScheduledJobs.
// Usage: lyra_cpp_demo [seconds to listen, default 2]
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
static unsigned long ProcessId() { return GetCurrentProcessId(); }
#else
#include <unistd.h>
static unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }
#endif

#include "lyra/client.hpp"

namespace {

// One object handle and the reference it carries, given back on every way out.
class Handle {
public:
    Handle() = default;
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // As an out-parameter: empty, as the library requires.
    LY_HANDLE* Out() {
        Reset();
        return &handle_;
    }
    LY_HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != LY_EMPTY_HANDLE; }

private:
    void Reset() {
        if (handle_ != LY_EMPTY_HANDLE) lyReleaseObject(&handle_);
    }
    LY_HANDLE handle_ = LY_EMPTY_HANDLE;
};

LY_RESULT ResultOf(LY_CONSTHANDLE asyncData) {
    LY_RESULT result = LY_RESULT_UNKNOWNERROR;
    lyGetAsyncDataResultCode(asyncData, &result);
    return result;
}

// A string through the size protocol: ask for the size, then fetch.
std::string Text(const std::function<LY_RESULT(char*, int*)>& getter) {
    int size = 0;
    if (getter(nullptr, &size) != LY_RESULT_OK || size <= 0) return "";
    std::vector<char> buffer(static_cast<size_t>(size));
    if (getter(buffer.data(), &size) != LY_RESULT_OK) return "";
    return buffer.data();
}

struct Demo {
    lyContext* context = LY_EMPTY_HANDLE;
    LY_CONNECTIONSTATE state = LY_CONNECTIONSTATE_DISCONNECTED;
    int queries = 0;
    int events = 0;
    int stateChanges = 0;
    bool commandDone = false;
    bool stateWritten = false;
    bool stateRead = false;

    // Runs the queued callbacks for up to that long, or until done() holds.
    void Pump(
        std::chrono::milliseconds time, const std::function<bool()>& done = [] { return false; }) {
        const auto end = std::chrono::steady_clock::now() + time;
        do {
            lyPerformScheduledJobs(context);
            if (done()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
        lyPerformScheduledJobs(context);
    }

    // The answer: one gaze-aware button over the queried region, in the
    // query's first window, at the top of that window ("_RootId").
    void AnswerQuery(LY_CONSTHANDLE asyncData) {
        ++queries;
        Handle query;
        Handle snapshot;
        if (lyGetAsyncDataContent(asyncData, query.Out()) != LY_RESULT_OK ||
            lyCreateSnapshotForQuery(query.Get(), snapshot.Out()) != LY_RESULT_OK) {
            std::cout << "<- a query that cannot be answered\n";
            return;
        }
        const std::string window =
            Text([&](char* buffer, int* size) { return lyGetSnapshotWindowId(snapshot.Get(), 0, buffer, size); });
        Handle bounds;
        LY_RECT region{0, 0, 0, 0};
        lyGetSnapshotBounds(snapshot.Get(), bounds.Out());
        lyGetRectangularBoundsDataRect(bounds.Get(), &region);
        LY_RECT button{region.X + 10, region.Y + 10, region.Width / 4, region.Height / 4};
        Handle interactor;
        const LY_GAZEAWAREPARAMS gazeAware{1, 100.0};
        if (lyCreateRectangularInteractor(snapshot.Get(), interactor.Out(), "button", &button, "_RootId",
                                          window.c_str()) == LY_RESULT_OK) {
            lyCreateGazeAwareBehavior(interactor.Get(), &gazeAware);
        }
        std::cout << "<- query " << queries << " for window " << window << "; committing a snapshot\n";
        // The pending commit holds the snapshot: the handles go at the end of this scope.
        Ly::CommitSnapshotAsync(snapshot.Get(), [this](LY_CONSTHANDLE committed) {
            std::cout << "<- snapshot committed: result " << ResultOf(committed) << "\n";
        });
    }

    void ReadEvent(LY_CONSTHANDLE asyncData) {
        ++events;
        Handle event;
        if (lyGetAsyncDataContent(asyncData, event.Out()) != LY_RESULT_OK) return;
        const std::string id =
            Text([&](char* buffer, int* size) { return lyGetEventInteractorId(event.Get(), buffer, size); });
        std::cout << "<- event for " << id;
        Handle behavior;
        LY_GAZEAWAREEVENTPARAMS gaze{};
        if (lyGetEventBehavior(event.Get(), behavior.Out(), LY_BEHAVIORTYPE_GAZEAWARE) == LY_RESULT_OK &&
            lyGetGazeAwareBehaviorEventParams(behavior.Get(), &gaze) == LY_RESULT_OK) {
            std::cout << (gaze.HasGaze ? ": has gaze" : ": no gaze");
        }
        std::cout << "\n";
    }

    // A state bag that reached us, read by the full value path: that fits
    // whichever path under "eyeTracking" the bag itself has.
    static void PrintTrackerState(const char* what, LY_CONSTHANDLE asyncData) {
        Handle bag;
        int value = 0;
        if (lyGetAsyncDataContent(asyncData, bag.Out()) == LY_RESULT_OK &&
            lyGetStateValueAsInteger(bag.Get(), LY_STATEPATH_EYETRACKINGSTATE, &value) == LY_RESULT_OK) {
            std::cout << "<- " << what << ": " << LY_STATEPATH_EYETRACKINGSTATE << " = " << value << "\n";
        } else {
            std::cout << "<- " << what << " without " << LY_STATEPATH_EYETRACKINGSTATE << "\n";
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const auto listen = std::chrono::milliseconds(argc > 1 ? static_cast<int>(std::atof(argv[1]) * 1000) : 2000);
    const LY_LOGGINGMODEL logging{LY_LOGTARGET_CALLBACK,
                                  [](LY_LOGLEVEL level, const char* scope, const char* message, void*) {
                                      if (level >= LY_LOGLEVEL_WARNING) {
                                          std::cout << "   lyra log [" << scope << "] " << message << "\n";
                                      }
                                  },
                                  nullptr, nullptr};
    const LY_SCHEDULINGMODEL scheduling{LY_SCHEDULINGMODE_USERFRAME, nullptr, nullptr, nullptr};
    const auto flags = static_cast<LY_LYRACOMPONENTOVERRIDEFLAGS>(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL |
                                                                  LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL);
    if (lyInitializeLyra(flags, &logging, nullptr, &scheduling, nullptr) != LY_RESULT_OK) return 1;
    Demo demo;
    if (lyCreateContext(&demo.context, LY_FALSE) != LY_RESULT_OK) return 1;

    int connectionTicket = 0;
    Ly::RegisterConnectionStateChangedHandler(demo.context, &connectionTicket, [&demo](LY_CONNECTIONSTATE state) {
        demo.state = state;
        std::cout << "<- connection state " << state << "\n";
    });
    // Queries are addressed to a process: the options name this one.
    int queryTicket = 0;
    {
        Handle options;
        lyProperty* target = nullptr;
        lyCreatePropertyBag(demo.context, options.Out(), LY_PROPERTYBAGTYPE_OBJECT);
        lyCreateProperty(options.Get(), &target, "TargetProcessId");
        lySetPropertyValueAsString(target, std::to_string(ProcessId()).c_str());
        Ly::RegisterMessageHandler(demo.context, &queryTicket, LY_MESSAGETYPE_QUERY, options.Get(),
                                   [&demo](LY_CONSTHANDLE asyncData) { demo.AnswerQuery(asyncData); });
    }
    int eventTicket = 0;
    Ly::RegisterMessageHandler(demo.context, &eventTicket, LY_MESSAGETYPE_EVENT, LY_EMPTY_HANDLE,
                               [&demo](LY_CONSTHANDLE asyncData) { demo.ReadEvent(asyncData); });
    int stateTicket = 0;
    Ly::RegisterStateChangedHandler(demo.context, &stateTicket, LY_STATEPATH_EYETRACKING,
                                    [&demo](LY_CONSTHANDLE asyncData) {
                                        ++demo.stateChanges;
                                        Demo::PrintTrackerState("state changed", asyncData);
                                    });

    std::cout << "cpp demo: handlers registered; enabling the connection\n";
    lyEnableConnection(demo.context);
    demo.Pump(std::chrono::seconds(5), [&demo] { return demo.state == LY_CONNECTIONSTATE_CONNECTED; });
    const bool connected = demo.state == LY_CONNECTIONSTATE_CONNECTED;
    if (!connected) std::cout << "cpp demo: no engine answered; is lyra-engine-sim running?\n";

    if (connected) {
        Handle command;
        lyCreateCommand(demo.context, command.Out(), LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL);
        std::cout << "-> command 14 (launch configuration tool)\n";
        Ly::ExecuteCommandAsync(command.Get(), [&demo](LY_CONSTHANDLE asyncData) {
            demo.commandDone = true;
            std::cout << "<- command 14: result " << ResultOf(asyncData) << "\n";
        });

        // Written relative to the bag's own path: "state" under "eyeTracking".
        Handle written;
        lyCreateStateBag(demo.context, written.Out(), LY_STATEPATH_EYETRACKING);
        lySetStateValueAsInteger(written.Get(), "state", 1);
        std::cout << "-> " << LY_STATEPATH_EYETRACKINGSTATE << " = 1\n";
        Ly::SetStateAsync(written.Get(), [&demo](LY_CONSTHANDLE asyncData) {
            demo.stateWritten = ResultOf(asyncData) == LY_RESULT_OK;
            std::cout << "<- state written: result " << ResultOf(asyncData) << "\n";
            Ly::GetStateAsync(demo.context, LY_STATEPATH_EYETRACKING, [&demo](LY_CONSTHANDLE read) {
                demo.stateRead = ResultOf(read) == LY_RESULT_OK;
                Demo::PrintTrackerState("state read", read);
            });
        });
        demo.Pump(std::chrono::seconds(2), [&demo] { return demo.commandDone && demo.stateRead; });
        std::cout << "cpp demo: listening for " << listen.count() << " ms\n";
        demo.Pump(listen);
    }

    std::cout << "cpp demo: " << demo.queries << " queries answered, " << demo.events << " events, "
              << demo.stateChanges << " state changes; taking everything down\n";
    // Handlers first, then the connection; a last frame runs what is queued.
    lyUnregisterStateChangedHandler(demo.context, stateTicket);
    lyUnregisterMessageHandler(demo.context, eventTicket);
    lyUnregisterQueryHandler(demo.context, queryTicket);
    lyUnregisterConnectionStateChangedHandler(demo.context, connectionTicket);
    lyDisableConnection(demo.context);
    lyPerformScheduledJobs(demo.context);
    const LY_RESULT released = lyReleaseContext(&demo.context);
    const LY_RESULT uninitialized = lyUninitializeLyra();
    std::cout << "cpp demo: lyReleaseContext -> " << released << ", lyUninitializeLyra -> " << uninitialized << "\n";
    // Only once the library reports 0 may what the callbacks use go.
    LY_BOOL initialized = LY_TRUE;
    for (int waited = 0; waited < 5000 && initialized == LY_TRUE; waited += 10) {
        lyIsLyraInitialized(&initialized);
        if (initialized == LY_TRUE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::cout << "cpp demo: " << (initialized ? "the library is still alive" : "everything is gone") << "\n";
    const bool ok = connected && demo.commandDone && demo.stateWritten && demo.stateRead && released == LY_RESULT_OK &&
                    uninitialized == LY_RESULT_OK && initialized == LY_FALSE;
    return ok ? 0 : 1;
}
