// The shared library as an application loads it, connected to
// lyra-engine-sim in a process of its own: one command's round trip, and
// runs of events that the engine sends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "bench/stream_cost.h"
#include "lyra/client.h"
#include "tools/engine-sim/engine_process.h"

namespace LyraBench {

class LibraryRoad {
public:
    // Starts the simulator, connects, and learns the frame sizes from a
    // few warm-up requests and events; nothing when any of it fails.
    static std::unique_ptr<LibraryRoad> Open();
    ~LibraryRoad();
    LibraryRoad(const LibraryRoad&) = delete;
    LibraryRoad& operator=(const LibraryRoad&) = delete;

    // Executes the command and waits for its completion.
    bool RoundTrip();
    // Asks for count events and waits until the handler has seen them all.
    bool ReceiveEvents(uint32_t count);
    // Has count events, made beforehand, sent one a period (as fast as the
    // pipe takes them for 0) and waits until the handler has seen them all;
    // what the process spent between the first and the last.
    std::optional<StreamCost> ReceiveStream(uint32_t count, std::chrono::microseconds period);
    // Starts a commit of the snapshot; its completion counts as one. The
    // count before it, given to WaitForCompletionAfter, waits for it.
    bool CommitSnapshot(LY_HANDLE snapshot);
    uint64_t Completions();
    bool WaitForCompletionAfter(uint64_t before);

    lyContext* Context() const { return context_; }

    // Payload sizes of the frames on the pipes.
    uint32_t RequestSize() const { return requestSize_; }
    uint32_t ResponseSize() const { return responseSize_; }
    uint32_t EventSize() const { return eventSize_; }

private:
    LibraryRoad();
    bool Connect();
    bool LearnFrameSizes();
    static void OnState(LY_CONNECTIONSTATE state, void* self);
    static void OnCompleted(LY_CONSTHANDLE asyncData, void* self);
    static void OnEvent(LY_CONSTHANDLE asyncData, void* self);
    // Whether done() held within a few seconds; callbacks wake the wait.
    bool WaitUntil(const std::function<bool()>& done);

    LyraSim::EngineProcess engine_;
    lyContext* context_ = nullptr;
    LY_HANDLE command_ = LY_EMPTY_HANDLE;
    std::mutex mutex_;
    std::condition_variable woken_;
    // Guarded by mutex_.
    bool connected_ = false;
    uint64_t completions_ = 0;
    uint32_t events_ = 0;
    uint32_t eventTarget_ = 0;
    StreamCost firstEvent_;
    StreamCost stream_;
    uint32_t requestSize_ = 0;
    uint32_t responseSize_ = 0;
    uint32_t eventSize_ = 0;
};

}  // namespace LyraBench
