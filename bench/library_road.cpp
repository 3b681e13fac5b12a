/*
 * Connects the library in this process to a simulator it starts, and turns the library's
 * asynchronous callbacks into calls that block. The callbacks change counters and flags under one
 * mutex and signal one condition variable; the waiting methods test those same values. Requests to
 * the simulator are lines of text, and its printed lines give the frame sizes. Open has to succeed
 * before anything is measured, since it makes the connection and learns the sizes.
 */
#include "bench/library_road.h"

#include <chrono>
#include <sstream>
#include <string>

namespace LyraBench {
namespace {

// Bounds each wait, so a simulator that stops answering gives a failure and not a hang.
constexpr std::chrono::seconds kWait{10};

// The number after `word` in a line of the simulator, 0 when there is none.
uint32_t NumberAfter(const std::string& line, const std::string& word) {
    std::istringstream words(line);
    for (std::string each; words >> each;) {
        uint32_t number = 0;
        // Matches whole words only: for "request-frame", the line "stats request-frame 120" gives
        // 120. A word with no number after it fails the stream, which ends the loop with 0.
        if (each == word && words >> number) return number;
    }
    return 0;
}

}  // namespace

LibraryRoad::LibraryRoad() : engine_(LYRA_ENGINE_SIM_PATH, {"--quiet"}) {}

std::unique_ptr<LibraryRoad> LibraryRoad::Open() {
    std::unique_ptr<LibraryRoad> road(new LibraryRoad());
    // Each step needs the one before it. On failure the destructor cleans up whatever was made so
    // far.
    if (!road->engine_.Running() || !road->Connect() || !road->LearnFrameSizes()) return nullptr;
    return road;
}

LibraryRoad::~LibraryRoad() {
    // Released from the inside out: command, connection, context, library. The tests cover a
    // Connect that stopped early. The simulator, a member, goes only after this body.
    if (command_ != LY_EMPTY_HANDLE) lyReleaseObject(&command_);
    if (context_ != nullptr) {
        lyDisableConnection(context_);
        lyReleaseContext(&context_);
    }
    lyUninitializeLyra();
}

bool LibraryRoad::Connect() {
    if (lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr) != LY_RESULT_OK ||
        lyCreateContext(&context_, LY_FALSE) != LY_RESULT_OK ||
        lyCreateCommand(context_, &command_, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL) != LY_RESULT_OK) {
        return false;
    }
    int ticket = 0;
    // Registered before the connection is enabled, so that the first state change is not missed.
    // The handlers keep this pointer, so the road must not move.
    lyRegisterConnectionStateChangedHandler(context_, &ticket, &OnState, this);
    lyRegisterEventHandler(context_, &ticket, &OnEvent, this);
    lyEnableConnection(context_);
    return WaitUntil([this] { return connected_; });
}

bool LibraryRoad::LearnFrameSizes() {
    for (int warmUp = 0; warmUp < 100; ++warmUp) {
        if (!RoundTrip()) return false;
    }
    if (!ReceiveEvents(1000)) return false;
    engine_.Command("stats");
    const auto stats = engine_.WaitForLine("stats ", kWait);
    const auto sent = engine_.WaitForLine("sent events ", kWait);
    if (!stats || !sent) return false;
    requestSize_ = NumberAfter(*stats, "request-frame");
    responseSize_ = NumberAfter(*stats, "response-frame");
    eventSize_ = NumberAfter(*sent, "frame");
    // A 0 means the number was not found, so the road does not open with an unknown size.
    return requestSize_ != 0 && responseSize_ != 0 && eventSize_ != 0;
}

bool LibraryRoad::RoundTrip() {
    // Read before the command is sent: if it was 7 and the completion makes it 8 before the wait
    // begins, the wait returns at once.
    const uint64_t before = Completions();
    return lyExecuteCommandAsync(command_, &OnCompleted, this) == LY_RESULT_OK && WaitForCompletionAfter(before);
}

// Only starts the commit. Its completion raises the same count as a command's, so a caller reads
// Completions first and then waits for a change.
bool LibraryRoad::CommitSnapshot(LY_HANDLE snapshot) {
    return lyCommitSnapshotAsync(snapshot, &OnCompleted, this) == LY_RESULT_OK;
}

uint64_t LibraryRoad::Completions() {
    std::lock_guard lock(mutex_);
    return completions_;
}

bool LibraryRoad::WaitForCompletionAfter(uint64_t before) {
    return WaitUntil([&] { return completions_ != before; });
}

bool LibraryRoad::ReceiveEvents(uint32_t count) {
    {
        // Set before the simulator is asked, because OnEvent signals only when the count equals
        // the target.
        std::lock_guard lock(mutex_);
        events_ = 0;
        eventTarget_ = count;
    }
    engine_.Command("events " + std::to_string(count));
    return WaitUntil([&] { return events_ >= count; });
}

std::optional<StreamCost> LibraryRoad::ReceiveStream(uint32_t count, std::chrono::microseconds period) {
    {
        std::lock_guard lock(mutex_);
        events_ = 0;
        eventTarget_ = count;
    }
    engine_.Command("stream " + std::to_string(count) + " " + std::to_string(period.count()));
    // The stream's own length is cut to whole seconds: 60 events at 33333 us last 1.99998 s, which
    // counts as 1 s and gives 11 s in all. The added wait covers the part cut off.
    const auto longest = std::chrono::duration_cast<std::chrono::seconds>(period * count) + kWait;
    std::unique_lock lock(mutex_);
    if (!woken_.wait_for(lock, longest, [&] { return events_ >= count; })) return std::nullopt;
    return stream_;
}

// The condition runs with the mutex held, so it must read the members directly; calling
// Completions in it would lock the mutex twice.
bool LibraryRoad::WaitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, kWait, done);
}

void LibraryRoad::OnState(LY_CONNECTIONSTATE state, void* self) {
    auto* road = static_cast<LibraryRoad*>(self);
    std::lock_guard lock(road->mutex_);
    // Any other state clears the flag, so it follows the latest state reported.
    road->connected_ = state == LY_CONNECTIONSTATE_CONNECTED;
    road->woken_.notify_all();
}

void LibraryRoad::OnCompleted(LY_CONSTHANDLE, void* self) {
    auto* road = static_cast<LibraryRoad*>(self);
    std::lock_guard lock(road->mutex_);
    ++road->completions_;
    road->woken_.notify_all();
}

// Only the last event of a run wakes the waiting thread, which sleeps
// meanwhile; the first and the last tell what the process spent between.
void LibraryRoad::OnEvent(LY_CONSTHANDLE, void* self) {
    auto* road = static_cast<LibraryRoad*>(self);
    std::lock_guard lock(road->mutex_);
    ++road->events_;
    if (road->events_ == 1) road->firstEvent_ = StreamCost::Now();
    if (road->events_ == road->eventTarget_) {
        road->stream_ = StreamCost::Now().Since(road->firstEvent_);
        road->woken_.notify_all();
    }
}

}  // namespace LyraBench
