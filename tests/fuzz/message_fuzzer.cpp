// Arbitrary bytes as they could arrive on a message pipe: cut into frames,
// read as messages, and taken down the road a received message takes (its
// body into asynchronous data, the message written again). Refusals are
// expected; crashes, leaks, sanitizer reports and any other exception are
// findings.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "objects/async_data.h"
#include "objects/binary_stream.h"
#include "objects/message.h"
#include "tests/wire/wire_context.h"
#include "transport/frame_splitter.h"

namespace {

const std::shared_ptr<LyraTest::TestContext>& Context() {
    static const auto context = LyraTest::MakeWireContext();
    return context;
}

void ReadMessage(std::span<const uint8_t> bytes) {
    Lyra::BinaryStream stream(std::make_shared<std::vector<unsigned char>>(bytes.begin(), bytes.end()));
    try {
        const auto message = Lyra::Message::Deserialize(Context(), stream);
        if (const auto body = message->GetBody()) Lyra::AsyncData::CreateFrom(Context(), body);
        Lyra::BinaryStream written;
        message->Serialize(written);
    } catch (const std::runtime_error&) {
    } catch (const std::bad_function_call&) {
        // A body naming a type without a class, as the context refuses it.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    ReadMessage(input);

    // The first byte chooses where the pipe's read splits the rest.
    if (input.empty()) return 0;
    const std::span<const uint8_t> pipe = input.subspan(1);
    const size_t split = pipe.empty() ? 0 : input[0] % (pipe.size() + 1);
    Lyra::FrameSplitter splitter;
    std::vector<Lyra::FramePayload> frames;
    if (splitter.Feed(pipe.first(split), frames) == Lyra::FrameSplitter::Result::Ok) {
        static_cast<void>(splitter.Feed(pipe.subspan(split), frames));
    }
    for (const Lyra::FramePayload& frame : frames) ReadMessage(frame);
    return 0;
}
