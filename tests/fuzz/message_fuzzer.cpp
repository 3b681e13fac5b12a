// Arbitrary bytes as they could arrive on a message pipe: cut into frames,
// read as messages, and taken down the road a received message takes (its
// body into asynchronous data, the message written again). Refusals are
// expected; crashes, leaks, sanitizer reports, any other exception and a
// body whose content read ahead differs from its copy are findings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "objects/async_data.h"
#include "objects/binary_stream.h"
#include "objects/message.h"
#include "objects/object_reader.h"
#include "objects/property_copy.h"
#include "tests/wire/wire_context.h"
#include "transport/frame_splitter.h"

namespace {

const std::shared_ptr<LyraTest::TestContext>& Context() {
    static const auto context = LyraTest::MakeWireContext();
    return context;
}

std::string Written(const Lyra::IInteractionObject& object) {
    Lyra::BinaryStream stream;
    object.Serialize(stream);
    return {stream.buffer->begin(), stream.buffer->end()};
}

// What a handler would get, as the interaction layer makes it: the body
// read ahead as content, or read into a bag and copied.
std::string ContentOf(std::span<const uint8_t> bytes, bool readAhead) {
    Lyra::BinaryStream stream(std::make_shared<std::vector<unsigned char>>(bytes.begin(), bytes.end()));
    try {
        std::shared_ptr<Lyra::AsyncData> content;
        const auto message = readAhead
                                 ? Lyra::DeserializeMessage(
                                       Context(), stream, [](const Lyra::MessageHeader&) { return true; }, content)
                                 : Lyra::Message::Deserialize(Context(), stream);
        static_cast<void>(Written(*message));
        if (content == nullptr) {
            const auto body = message->GetBody();
            if (body == nullptr) return "no body";
            const Lyra::DisposableSourceScope disposable;
            content = Lyra::AsyncData::CreateFrom(Context(), body);
        }
        const auto typed = content->GetContent();
        return Written(*content) + (typed ? typed->GetTypeName() : "no content");
    } catch (const std::runtime_error& caught) {
        return caught.what();
    } catch (const std::bad_function_call&) {
        // A body naming a type without a class, as the context refuses it.
        return "no class";
    }
}

// The two ways must agree on every input, refusals included.
void ReadMessage(std::span<const uint8_t> bytes) {
    if (ContentOf(bytes, true) != ContentOf(bytes, false)) std::abort();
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
