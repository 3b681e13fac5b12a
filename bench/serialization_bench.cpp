// Writing and reading messages next to msgpack-cxx doing the same with an
// equivalent tree of string-keyed maps, in one run and on the same data:
// (a) a commit request carrying a snapshot-like tree of 100 interactors,
// (b) one small event message. Lyra writes the client's form (literal names
// by index) and reads the engine's (every name a string); msgpack writes and
// reads its tree, and decoding includes building and dropping the tree on
// both sides. Each figure is per message; the ratio is Lyra's over msgpack's.
// After them, the heap blocks each side asks for to read one message.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

#include "bench/allocation_counter.h"
#include "bench/goal_table.h"
#include "bench/peer_reporter.h"
#include "context/context.h"
#include "objects/behavior.h"
#include "objects/binary_stream.h"
#include "objects/bounds.h"
#include "objects/command.h"
#include "objects/literal_names.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"

namespace {

using Lyra::IInteractionObject;
using Lyra::Property;
using Lyra::PropertyBag;

// ---- The msgpack side: a tree of string-keyed maps.

struct Node;
using NodeMap = std::map<std::string, Node>;
using NodeList = std::vector<Node>;
using Blob = std::vector<unsigned char>;
// Holds one msgpack value of one kind; a default Node is monostate and is packed as nil. A new
// alternative falls into Pack's last branch unless it gets its own, and needs a case in Unpack and
// in ValueToNode.
struct Node {
    std::variant<std::monostate, int32_t, double, std::string, Blob, NodeMap, NodeList> value;
};

// Walks the tree depth first. The format has no end marks, so a map or list writes its element
// count ahead of its elements, and the count must match what follows: a map of two entries is the
// header, then key, value, key, value.
void Pack(msgpack::packer<msgpack::sbuffer>& packer, const Node& node) {
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                packer.pack_nil();
            } else if constexpr (std::is_same_v<T, NodeMap>) {
                packer.pack_map(static_cast<uint32_t>(value.size()));
                for (const auto& [key, child] : value) {
                    packer.pack(key);
                    Pack(packer, child);
                }
            } else if constexpr (std::is_same_v<T, NodeList>) {
                packer.pack_array(static_cast<uint32_t>(value.size()));
                for (const Node& child : value) Pack(packer, child);
            } else if constexpr (std::is_same_v<T, Blob>) {
                // Written as binary and not as an array of numbers, so that Unpack meets BIN and
                // rebuilds a Blob.
                packer.pack_bin(static_cast<uint32_t>(value.size()));
                packer.pack_bin_body(reinterpret_cast<const char*>(value.data()), static_cast<uint32_t>(value.size()));
            } else {
                packer.pack(value);
            }
        },
        node.value);
}

// Builds a tree that owns all its data: strings and blobs are copied out of the parsed object,
// which points into memory held by its handle. The Node may therefore outlive the handle, but the
// handle must live until this returns.
Node Unpack(const msgpack::object& object) {
    switch (object.type) {
        case msgpack::type::NIL:
            return {};
        // The format's integer type depends on the sign, so both cases lead to the same
        // alternative. The conversion throws when the number does not fit 32 bits.
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER:
            return {object.as<int32_t>()};
        // The parser widens a 32-bit float to double as it stores it, so one field serves both
        // widths.
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            return {object.via.f64};
        case msgpack::type::STR:
            return {std::string(object.via.str.ptr, object.via.str.size)};
        case msgpack::type::BIN:
            return {Blob(object.via.bin.ptr, object.via.bin.ptr + object.via.bin.size)};
        case msgpack::type::MAP: {
            NodeMap map;
            for (const msgpack::object_kv& entry : std::span(object.via.map.ptr, object.via.map.size)) {
                // A key that is not a string throws in the conversion, and of two equal keys the
                // first one stays.
                map.emplace(entry.key.as<std::string>(), Unpack(entry.val));
            }
            return {std::move(map)};
        }
        case msgpack::type::ARRAY: {
            NodeList list;
            list.reserve(object.via.array.size);
            for (const msgpack::object& element : std::span(object.via.array.ptr, object.via.array.size)) {
                list.push_back(Unpack(element));
            }
            return {std::move(list)};
        }
        // Booleans and extension types end here; Pack writes neither, so reaching this means the
        // bytes did not come from Pack.
        default:
            throw std::runtime_error("unexpected msgpack type");
    }
}

// The same tree as a Lyra object, so both sides carry the same data.
Node ToNode(const IInteractionObject& object);

// Object and blob properties are dereferenced without a check, so they must hold a value. Any
// value type without a case becomes nil, which keeps the property's name in the msgpack tree.
Node ValueToNode(const Property& property) {
    switch (property.valueType) {
        case LY_PROPERTYVALUETYPE_OBJECT:
            return ToNode(*property.GetObjectValue());
        case LY_PROPERTYVALUETYPE_INTEGER:
            return {property.GetIntegerValue()};
        case LY_PROPERTYVALUETYPE_REAL:
            return {property.GetRealValue()};
        case LY_PROPERTYVALUETYPE_STRING:
            return {property.GetStringValue()};
        case LY_PROPERTYVALUETYPE_BLOB:
            return {*property.GetBlobValue()};
        default:
            return {};
    }
}

Node ToNode(const IInteractionObject& object) {
    // The type test has to come before the cast, which is valid for property bags only. Arrays
    // become lists and lose the names of their elements; all other objects, such as messages,
    // commands and behaviors, become maps of their properties.
    if (object.GetType() == LY_INTERACTIONOBJECTTYPE_PROPERTYBAG && static_cast<const PropertyBag&>(object).IsArray()) {
        NodeList list;
        for (const Property* property : object.GetProperties()) list.push_back(ValueToNode(*property));
        return {std::move(list)};
    }
    NodeMap map;
    // The map sorts its entries by name, so msgpack writes them in that order and not in the order
    // in which the Lyra object holds them. Of two properties with one name the first would stay.
    for (const Property* property : object.GetProperties()) map.emplace(property->GetName(), ValueToNode(*property));
    return {std::move(map)};
}

// ---- The Lyra side.

using ContextPtr = std::shared_ptr<Lyra::Context>;

// Adds a property named by its index in the literal table and lets set fill it. The object must
// really be a PropertyBag, since the cast is unchecked. The callback runs before this returns, so
// callers may capture their locals by reference.
void Literal(IInteractionObject& object, int32_t index, const std::function<void(Property&)>& set) {
    set(*static_cast<PropertyBag&>(object).AddLiteralProperty(index, LY_PROPERTYFLAG_BUILTIN));
}

// Only x and y differ between rectangles; the other two numbers are fixed. They sit in a bag of
// their own under bounds->data, so each rectangle adds two levels to the tree that both sides have
// to walk.
std::shared_ptr<Lyra::Bounds> Rectangle(const ContextPtr& context, double x, double y) {
    auto bounds = Lyra::Bounds::Create(context, LY_BOUNDSTYPE_RECTANGULAR);
    auto data = context->CreatePropertyBag();
    Literal(*data, 11, [&](Property& p) { p.SetRealValue(x); });
    Literal(*data, 12, [&](Property& p) { p.SetRealValue(y); });
    Literal(*data, 22, [](Property& p) { p.SetRealValue(120.0); });
    Literal(*data, 23, [](Property& p) { p.SetRealValue(32.0); });
    bounds->data->SetObjectValue(data);
    return bounds;
}

std::shared_ptr<Lyra::Behavior> BehaviorOf(const ContextPtr& context, LY_BEHAVIORTYPE type, int32_t parameter) {
    auto behavior = Lyra::Behavior::Create(context, type);
    auto data = context->CreatePropertyBag();
    // The parameter goes under 45 for a gaze-aware behavior and under 38 for every other type, so
    // a further type with a different name for it needs its own case here. Property 46 gets the
    // same value for all.
    Literal(*data, type == LY_BEHAVIORTYPE_GAZEAWARE ? 45 : 38, [&](Property& p) { p.SetIntegerValue(parameter); });
    Literal(*data, 46, [](Property& p) { p.SetRealValue(250.0); });
    behavior->data->SetObjectValue(data);
    return behavior;
}

// An interactor as the snapshot's interactor class lays it out.
std::shared_ptr<PropertyBag> Interactor(const ContextPtr& context, int number) {
    // The number makes each interactor different: number 7 is "interactor-7", has 3.5 under 13 and
    // a rectangle whose x is 70. The remaining values repeat, so the whole message is the same in
    // every run.
    auto interactor = context->CreatePropertyBag();
    Literal(*interactor, 2, [&](Property& p) { p.SetStringValue("interactor-" + std::to_string(number)); });
    Literal(*interactor, 102, [](Property& p) { p.SetStringValue("root"); });
    Literal(*interactor, 96, [](Property& p) { p.SetStringValue("window-1"); });
    Literal(*interactor, 13, [&](Property& p) { p.SetRealValue(number * 0.5); });
    Literal(*interactor, 104, [](Property& p) { p.SetIntegerValue(1); });
    Literal(*interactor, 105, [](Property& p) { p.SetIntegerValue(0); });
    // An object bag keyed by "3" and "4", which ToNode turns into a map; the behaviors of
    // SmallEvent are in an array bag instead.
    auto behaviors = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, true);
    Lyra::SetObjectProperty(*behaviors, "3", BehaviorOf(context, LY_BEHAVIORTYPE_GAZEAWARE, 1));
    Lyra::SetObjectProperty(*behaviors, "4", BehaviorOf(context, LY_BEHAVIORTYPE_ACTIVATABLE, 0));
    Literal(*interactor, 101, [&](Property& p) { p.SetObjectValue(behaviors); });
    Literal(*interactor, 14, [&](Property& p) { p.SetObjectValue(Rectangle(context, number * 10.0, 20.0)); });
    return interactor;
}

// Fills in the header of the message it is given and returns that same message. The request id is
// a constant, so the encoded size does not vary between runs.
std::shared_ptr<Lyra::Message> WithRequestMetadata(const ContextPtr& context, std::shared_ptr<Lyra::Message> message) {
    auto metadata = context->CreatePropertyBag();
    Lyra::FindOrCreateProperty(*metadata, "RequestType").SetIntegerValue(1);
    Lyra::FindOrCreateProperty(*metadata, "RequestId").SetIntegerValue(12345);
    message->GetHeader()->metadata->SetObjectValue(metadata);
    return message;
}

// Nests the snapshot bag in a command's data and the command in the body of a request message.
// ToNode later walks this very object, which is how msgpack gets the same content.
std::shared_ptr<Lyra::Message> SnapshotRequest(const ContextPtr& context) {
    auto snapshot = context->CreatePropertyBag();
    Literal(*snapshot, 14, [&](Property& p) { p.SetObjectValue(Rectangle(context, 0.0, 0.0)); });
    Literal(*snapshot, 8, [](Property& p) { p.SetRealValue(123456.789); });
    auto windowIds = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
    windowIds->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue("window-1");
    Literal(*snapshot, 91, [&](Property& p) { p.SetObjectValue(windowIds); });
    auto interactors = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, true);
    // Interactor adds eight properties to each bag, so the loop makes 800 of them, with 200
    // behaviors and 100 rectangles below. This part makes up nearly all of the message, and
    // changing the count shifts the figures that the snapshot goals are compared with.
    for (int i = 0; i < 100; ++i) {
        Lyra::SetObjectProperty(*interactors, "interactor-" + std::to_string(i), Interactor(context, i));
    }
    Literal(*snapshot, 92, [&](Property& p) { p.SetObjectValue(interactors); });
    // The callback sets nothing: the property is added for its name alone.
    Literal(*snapshot, 26, [](Property&) {});
    auto command = Lyra::Command::Create(context, LY_COMMANDTYPE_COMMITSNAPSHOT);
    command->data->SetObjectValue(snapshot);
    auto message = WithRequestMetadata(context, Lyra::Message::Create(context, LY_MESSAGETYPE_REQUEST));
    message->body->SetObjectValue(command);
    return message;
}

// An activation event for one interactor.
std::shared_ptr<Lyra::Message> SmallEvent(const ContextPtr& context) {
    // Builds the tree from the inside out: one activatable behavior in an array, the array in the
    // event's bag, and that bag under "Data" in the body. No request metadata is added, which
    // keeps the message small.
    auto eventData = context->CreatePropertyBag();
    Literal(*eventData, 34, [](Property& p) { p.SetIntegerValue(1); });
    auto behaviors = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
    behaviors->CreateProperty("", LY_PROPERTYFLAG_NONE)
        ->SetObjectValue(BehaviorOf(context, LY_BEHAVIORTYPE_ACTIVATABLE, 1));
    auto event = context->CreatePropertyBag();
    Literal(*event, 103, [](Property& p) { p.SetStringValue("interactor-17"); });
    Literal(*event, 8, [](Property& p) { p.SetRealValue(98765.4321); });
    Literal(*event, 101, [&](Property& p) { p.SetObjectValue(behaviors); });
    auto body = context->CreatePropertyBag();
    // The body is a plain bag that gives its object type as a number next to the data, where
    // SnapshotRequest puts a real Command object in the body.
    Lyra::FindOrCreateProperty(*body, "Type").SetIntegerValue(LY_INTERACTIONOBJECTTYPE_EVENT);
    Lyra::SetObjectProperty(*body, "Data", event);
    auto message = Lyra::Message::Create(context, LY_MESSAGETYPE_EVENT);
    message->body->SetObjectValue(body);
    return message;
}

// What the engine would send: the same tree with every name a string.
Lyra::BinaryStream ReceivedForm(const ContextPtr& context, const std::shared_ptr<Lyra::Message>& message) {
    // Goes through a plain property bag made from the message, because serializing the message
    // itself gives the client's form, the one LyraEncode measures.
    Lyra::BinaryStream stream;
    PropertyBag::CreateFrom(context, message)->Serialize(stream);
    return stream;
}

// The library's own context, without object tracking.
struct Library {
    // The library is initialized before the context is made and uninitialized after it is
    // released; the destructor undoes the two steps in reverse.
    Library() {
        lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
        handle = Lyra::Context::Create(false);
    }
    ~Library() {
        lyReleaseContext(&handle);
        lyUninitializeLyra();
    }
    lyContext* handle = nullptr;
};

ContextPtr LibraryContext() {
    // Made at the first call and kept until the program ends. Each Workload calls this while it is
    // being constructed, so the library is complete before the workload is, and static destruction
    // then drops the workload, with its messages and context pointer, before the library goes
    // away.
    static Library library;
    return GetContext(library.handle);
}

struct Workload {
    // The initializers depend on the order in which the members are declared: context first, then
    // the message built from it, then the two forms made from the message. Moving context below
    // message would pass build an unconstructed pointer. The packed bytes are filled in last, from
    // the finished tree.
    explicit Workload(std::shared_ptr<Lyra::Message> (*build)(const ContextPtr&))
        : message(build(context)), received(ReceivedForm(context, message)), tree(ToNode(*message)) {
        msgpack::packer<msgpack::sbuffer> packer(packed);
        Pack(packer, tree);
    }

    ContextPtr context = LibraryContext();
    std::shared_ptr<Lyra::Message> message;
    Lyra::BinaryStream received;
    Node tree;
    msgpack::sbuffer packed;
};

// Built at first use and shared by the encode, decode and allocation measurements, so none of them
// may change it. The benchmarks fetch it as an argument, before their timed loop starts, which
// keeps the building out of the figures.
Workload& Snapshot() {
    static Workload workload(&SnapshotRequest);
    return workload;
}
Workload& Event() {
    static Workload workload(&SmallEvent);
    return workload;
}

// The client writes literal names by index, so its bytes are fewer than
// those it reads.
void LyraEncode(benchmark::State& state, Workload& workload) {
    size_t written = 0;
    for (auto _ : state) {
        // A new stream for each message, so the growth of its buffer is part of the cost, as it is
        // for the new sbuffer in MsgpackEncode.
        Lyra::BinaryStream stream;
        workload.message->Serialize(stream);
        written = stream.buffer->size();
        benchmark::DoNotOptimize(stream.buffer->data());
    }
    // Set after the loop so that the counter costs no measured time; the size is the same in each
    // iteration.
    state.counters["bytes"] = static_cast<double>(written);
}

std::shared_ptr<Lyra::Message> LyraDecodeOnce(Workload& workload) {
    Lyra::BinaryStream stream = workload.received;
    // The copy takes over the position of the stored stream, which was left by writing, so it is
    // set back to the first byte. The stored stream keeps its own position and can be read again.
    stream.position = 0;
    return Lyra::Message::Deserialize(workload.context, stream);
}

void LyraDecode(benchmark::State& state, Workload& workload) {
    state.counters["bytes"] = static_cast<double>(workload.received.buffer->size());
    // The message is a temporary that dies within its iteration, so the time includes taking it
    // apart.
    for (auto _ : state) benchmark::DoNotOptimize(LyraDecodeOnce(workload));
}

void MsgpackEncode(benchmark::State& state, Workload& workload) {
    for (auto _ : state) {
        msgpack::sbuffer buffer;
        msgpack::packer<msgpack::sbuffer> packer(buffer);
        Pack(packer, workload.tree);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Taken from the bytes packed in the Workload constructor, which come from the same tree and
    // so have the same size as those written in the loop.
    state.counters["bytes"] = static_cast<double>(workload.packed.size());
}

void MsgpackDecode(benchmark::State& state, Workload& workload) {
    for (auto _ : state) {
        // Decoding takes two steps, parsing into msgpack's own objects and copying these into a
        // Node tree, and both are timed along with their release. The handle is a named variable
        // because the Node is built from memory it owns.
        const msgpack::object_handle handle = msgpack::unpack(workload.packed.data(), workload.packed.size());
        benchmark::DoNotOptimize(Unpack(handle.get()));
    }
}

// PrintRows finds these by name: a prefix from kComparisons followed by _Lyra or _Msgpack. If one
// is renamed without its table entry, its figure reads as 0 and the row is left out without a
// message.
void Snapshot_Encode_Lyra(benchmark::State& state) { LyraEncode(state, Snapshot()); }
void Snapshot_Encode_Msgpack(benchmark::State& state) { MsgpackEncode(state, Snapshot()); }
void Snapshot_Decode_Lyra(benchmark::State& state) { LyraDecode(state, Snapshot()); }
void Snapshot_Decode_Msgpack(benchmark::State& state) { MsgpackDecode(state, Snapshot()); }
void Event_Encode_Lyra(benchmark::State& state) { LyraEncode(state, Event()); }
void Event_Encode_Msgpack(benchmark::State& state) { MsgpackEncode(state, Event()); }
void Event_Decode_Lyra(benchmark::State& state) { LyraDecode(state, Event()); }
void Event_Decode_Msgpack(benchmark::State& state) { MsgpackDecode(state, Event()); }

// Repeated supplies the "min" aggregate that PeerReporter takes as the figure. No unit is set, so
// the times are in nanoseconds, as Duration expects; a unit on one side only would also falsify
// the ratio.
BENCHMARK(Snapshot_Encode_Lyra)->Apply(LyraBench::Repeated);
BENCHMARK(Snapshot_Encode_Msgpack)->Apply(LyraBench::Repeated);
BENCHMARK(Snapshot_Decode_Lyra)->Apply(LyraBench::Repeated);
BENCHMARK(Snapshot_Decode_Msgpack)->Apply(LyraBench::Repeated);
BENCHMARK(Event_Encode_Lyra)->Apply(LyraBench::Repeated);
BENCHMARK(Event_Encode_Msgpack)->Apply(LyraBench::Repeated);
BENCHMARK(Event_Decode_Lyra)->Apply(LyraBench::Repeated);
BENCHMARK(Event_Decode_Msgpack)->Apply(LyraBench::Repeated);

// Heap blocks asked for while one message is read (the stream shares the
// message's bytes, so they are not copied); after an earlier read of the
// same message, as in the timed loop, so that the records the context keeps
// for reuse are in place.
uint64_t LyraDecodeAllocations(Workload& workload) {
    LyraDecodeOnce(workload);
    // Created after the first read, so that read's blocks are not in the count.
    const LyraBench::AllocationCounter counter;
    const auto message = LyraDecodeOnce(workload);
    return counter.Count();
}

// Counts both steps of the timed decode, the parse and the building of the tree. Both results are
// still alive when the count is taken.
uint64_t MsgpackDecodeAllocations(Workload& workload) {
    const LyraBench::AllocationCounter counter;
    const msgpack::object_handle handle = msgpack::unpack(workload.packed.data(), workload.packed.size());
    const Node tree = Unpack(handle.get());
    return counter.Count();
}

// Switches to microseconds at 100000 ns: 99999 prints as "99999 ns" and 250400 as "250 us".
std::string Duration(double nanoseconds) {
    return nanoseconds < 1e5 ? LyraBench::Text("%.0f ns", nanoseconds) : LyraBench::Text("%.0f us", nanoseconds / 1e3);
}

// One row of the summary: the name prefix shared by the two benchmarks, the text to print, and the
// limit for the ratio of their times.
struct Comparison {
    const char* benchmark;
    const char* figure;
    LyraBench::Goal goal;
};

// Encoding was not slower than msgpack-cxx to begin with; its goals are the
// ratios measured before the speed work, which it must not lose.
const Comparison kComparisons[] = {
    {"Snapshot_Decode", "decode, 100-interactor snapshot, vs msgpack-cxx", LyraBench::AtMost(1.5, "x")},
    {"Event_Decode", "decode, small event, vs msgpack-cxx", LyraBench::AtMost(1.5, "x")},
    {"Snapshot_Encode", "encode, 100-interactor snapshot, vs msgpack-cxx", LyraBench::AtMost(1.04, "x")},
    {"Event_Encode", "encode, small event, vs msgpack-cxx", LyraBench::AtMost(0.74, "x")},
};

// Each Lyra figure next to msgpack's, after the table, and the blocks each
// side allocates to read one message.
void PrintRows(const LyraBench::Figures& figures) {
    std::printf("\n");
    for (const Comparison& comparison : kComparisons) {
        const double lyra = LyraBench::FigureOf(figures, std::string(comparison.benchmark) + "_Lyra");
        const double msgpack = LyraBench::FigureOf(figures, std::string(comparison.benchmark) + "_Msgpack");
        // A figure of 0 means that the benchmark did not run, for example because of a filter.
        // Skipping the row also keeps the ratio from dividing by zero.
        if (lyra <= 0 || msgpack <= 0) continue;
        // Below 1 means Lyra is faster: 1500 ns against 1200 ns gives 1.25x, which is within a
        // goal of at most 1.5.
        LyraBench::PrintRow(
            comparison.figure,
            LyraBench::Text("%s vs %s = %.2fx", Duration(lyra).c_str(), Duration(msgpack).c_str(), lyra / msgpack),
            lyra / msgpack, comparison.goal);
    }
    // These rows do not depend on the figures, so they are printed even when a filter left out
    // every benchmark; calling workload() then builds the data, before any counter exists. They
    // are given no goal.
    for (auto [workload, figure] : {std::pair{&Snapshot, "allocations, decoding a 100-interactor snapshot"},
                                    std::pair{&Event, "allocations, decoding a small event"}}) {
        const uint64_t lyra = LyraDecodeAllocations(workload());
        const uint64_t msgpack = MsgpackDecodeAllocations(workload());
        LyraBench::PrintRow(figure, LyraBench::Text("%llu vs msgpack-cxx %llu", static_cast<unsigned long long>(lyra),
                                                    static_cast<unsigned long long>(msgpack)));
    }
}

}  // namespace

// Shuffled mixes the repetitions of the Lyra and msgpack benchmarks, so a spell of load on the
// machine does not fall on one side alone. PrintRows runs once, when the reporter finalizes after
// the last benchmark.
int main(int argc, char** argv) {
    return LyraBench::RunWithSummary(argc, argv, &PrintRows, LyraBench::Order::Shuffled);
}
