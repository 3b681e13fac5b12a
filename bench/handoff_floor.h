// The least CPU that the threads a received event passes through can spend,
// written by hand in a child process of its own: a reader thread blocked in
// read, splitting each frame off and handing it down three hand-offs (to a
// publisher, a deserialization worker and an ordered worker that runs the
// handler), each a mutex and a condition variable. Its frames come from a
// raw stream peer of its own, the sender the library's figures use too.
// Made before the benchmark starts any thread, since it is forked.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "bench/raw_peers.h"
#include "bench/stream_cost.h"

namespace LyraBench {

class HandOffFloor {
public:
    static std::unique_ptr<HandOffFloor> Fork();

    // Has count frames of that payload size sent one a period and handled;
    // nothing when the child stopped answering.
    std::optional<StreamCost> Receive(uint32_t count, uint32_t payloadSize, std::chrono::microseconds period);

private:
    explicit HandOffFloor(std::unique_ptr<ForkedChild> child) : child_(std::move(child)) {}

    const std::unique_ptr<ForkedChild> child_;
};

}  // namespace LyraBench
