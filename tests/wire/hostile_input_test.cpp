// What arrives on the pipe is outside input: malformed, truncated, huge or
// deeply nested bytes are refused whole, without a crash and without
// allocating what they declare. Objects built through the API that nest too
// deeply (or in a cycle) are refused when written or copied.
#include <gtest/gtest.h>

#include "api/common/exceptions.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/notification.h"
#include "objects/object_nesting.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/wire_format.h"
#include "tests/support/api_result.h"
#include "tests/wire/allocation_probe.h"
#include "tests/wire/sample_messages.h"
#include "tests/wire/wire_bytes.h"
#include "tests/wire/wire_context.h"

namespace {

using Lyra::BinaryStream;
using Lyra::PropertyBag;
using LyraTest::Bytes;
using LyraTest::WireBytes;

// A memory bound far above what any case here needs and far below what a
// trusted declared size would take.
constexpr size_t kAllocationBound = 64 * 1024;

// Objects nested `levels` deep: {"n": {"n": ... {} }}.
Bytes NestedObjects(int levels) {
    WireBytes bytes;
    // Each round opens an object with one property, named n, whose value is another object. The
    // count starts at 1 because the empty object written last is a level too: for three levels the
    // loop runs twice.
    for (int i = 1; i < levels; ++i) bytes.U32(1).Str("n").Typed(2);
    return bytes.U32(0).Get();
}

// Lists nested inside the outermost object, `levels` levels in all.
Bytes NestedLists(int levels) {
    WireBytes bytes;
    bytes.U32(1).Str("l");
    // The outermost object and the list it names are the first two levels, so the loop starts at
    // 2. Each round adds a list of one entry, and the final zero closes the innermost list as
    // empty.
    for (int i = 2; i < levels; ++i) bytes.U32(1);
    return bytes.U32(0).Get();
}

// One list of `count` empty lists: four input bytes per object made.
Bytes ManyEmptyLists(int count) {
    WireBytes bytes;
    bytes.U32(1).Str("l").U32(count);
    // An empty list is nothing but its length of zero.
    for (int i = 0; i < count; ++i) bytes.U32(0);
    return bytes.Get();
}

// The bytes of one property bag, and whether reading them should succeed.
struct HostileCase {
    const char* name;
    Bytes bytes;
    bool accepted;
};

std::vector<HostileCase> HostileCases() {
    // The bytes are read as a count and then that many names and values. After a name comes either
    // the length of a list or the marker -1, followed by a type number and the value itself. The
    // cases break this at each place in turn: missing bytes, lengths beyond the end, unknown
    // types. Pairs such as 64 and 65 levels hold both sides of a limit. The 300000 empty lists are
    // well formed and still refused, so matching the format is not enough when few bytes ask for
    // very many objects.
    return {
        {"empty stream", {}, false},
        {"cut property count", WireBytes().Raw("\x01\x00").Get(), false},
        {"huge property count", WireBytes().U32(0x7FFFFFFF).Get(), false},
        {"count larger than the bytes", WireBytes().U32(2).Str("a").Int(1).Get(), false},
        {"negative count reads as none", WireBytes().I32(-5).Get(), true},
        {"huge name length", WireBytes().U32(1).U32(0xFFFFFFF0).Get(), false},
        {"name past the end", WireBytes().U32(1).U32(5).Raw("ab").Get(), false},
        {"index name outside the table", WireBytes().U32(1).Literal(200).Int(1).Get(), false},
        {"cut value", WireBytes().U32(1).Str("a").Raw("\xFF\xFF").Get(), false},
        {"cut value type", WireBytes().U32(1).Str("a").I32(-1).Get(), false},
        {"cut integer", WireBytes().U32(1).Str("a").Typed(3).Raw("\x01").Get(), false},
        {"cut real", WireBytes().U32(1).Str("a").Typed(4).U32(0).Get(), false},
        {"huge string", WireBytes().U32(1).Str("s").Typed(5).U32(0x7FFFFFFF).Get(), false},
        {"string past the end", WireBytes().U32(1).Str("s").Typed(5).U32(3).Raw("ab").Get(), false},
        {"huge blob", WireBytes().U32(1).Str("b").Typed(6).U32(0xFFFFFFFF).Get(), false},
        {"blob past the end", WireBytes().U32(1).Str("b").Typed(6).U32(2).Raw("a").Get(), false},
        {"huge list", WireBytes().U32(1).Str("l").U32(0x7FFFFFFF).Get(), false},
        {"list longer than the bytes", WireBytes().U32(1).Str("l").U32(3).Int(1).Int(2).Get(), false},
        {"negative list length is empty", WireBytes().U32(1).Str("l").I32(-9).Get(), true},
        {"unknown value type 0", WireBytes().U32(2).Str("a").Typed(0).Str("b").Int(1).Get(), false},
        {"unknown value type 7", WireBytes().U32(1).Str("a").Typed(7).Get(), false},
        {"unknown value type 9", WireBytes().U32(2).Str("a").Typed(9).U32(1).Raw("b").Int(1).Get(), false},
        {"unknown value type -1", WireBytes().U32(1).Str("a").Typed(0xFFFFFFFF).Get(), false},
        {"objects 64 deep", NestedObjects(Lyra::kMaxObjectNesting), true},
        {"objects 65 deep", NestedObjects(Lyra::kMaxObjectNesting + 1), false},
        {"objects 100000 deep", NestedObjects(100000), false},
        {"lists 64 deep", NestedLists(Lyra::kMaxObjectNesting), true},
        {"lists 65 deep", NestedLists(Lyra::kMaxObjectNesting + 1), false},
        {"lists 100000 deep", NestedLists(100000), false},
        {"1000 empty lists", ManyEmptyLists(1000), true},
        {"300000 empty lists", ManyEmptyLists(300000), false},
    };
}

class HostileInputTest : public ::testing::Test {
protected:
    // True when the bytes were read; false when refused as malformed.
    bool ReadsCleanly(const Bytes& bytes) {
        BinaryStream stream(std::make_shared<Bytes>(bytes));
        try {
            // The bag is made inside the try block, so it is gone again on both ways out, before
            // the caller counts the live objects.
            auto bag = context->CreatePropertyBag();
            Lyra::DeserializeProperties(*bag, stream);
            return true;
        } catch (const Lyra::WireFormatError&) {
            return false;
        }
    }

    std::shared_ptr<LyraTest::TestContext> context = LyraTest::MakeWireContext();
};

TEST_F(HostileInputTest, MalformedBytesAreRefusedWholeWithinBoundedMemory) {
    for (const HostileCase& hostile : HostileCases()) {
        bool accepted = false;
        // The probe reports the largest single allocation, not the sum. The bytes of the case were
        // built before it starts, so only the reading and its own copy of the input are measured.
        const size_t largest = LyraTest::LargestAllocationDuring([&] { accepted = ReadsCleanly(hostile.bytes); });
        EXPECT_EQ(accepted, hostile.accepted) << hostile.name;
        // The input size is added because ReadsCleanly copies the bytes into a stream. For the
        // 300000 lists that copy alone takes 4 + 5 + 4 + 1200000 = 1200013 bytes, far above the
        // fixed bound.
        EXPECT_LE(largest, kAllocationBound + hostile.bytes.size()) << hostile.name;
        // This holds for refused bytes too: objects made before the bad byte was reached must not
        // outlive the refusal.
        EXPECT_EQ(context->LiveObjects(), 0) << hostile.name << ": everything made for it is gone";
    }
}

TEST_F(HostileInputTest, RefusalNamesWhatWasWrongAndWhere) {
    BinaryStream stream = WireBytes().U32(1).Str("b").Typed(6).U32(0xFFFFFFFF).Stream();
    auto bag = context->CreatePropertyBag();
    try {
        Lyra::DeserializeProperties(*bag, stream);
        FAIL() << "a blob larger than the stream was read";
    } catch (const Lyra::WireFormatError& error) {
        // The position named is where the size field starts: 4 bytes of count, 5 of name, 4 of
        // marker and 4 of type make 17. The bytes left are counted after that field, and since the
        // stream ends there, they are 0.
        EXPECT_STREQ(error.what(),
                     "Malformed serialized object at byte 17: blob size of 4294967295 bytes does not fit in the 0 "
                     "bytes left");
    }
}

TEST_F(HostileInputTest, EveryTruncationOfAValidMessageIsRefused) {
    for (const LyraTest::SampleMessage& sample : LyraTest::SampleMessages(context)) {
        const Bytes& whole = *sample.bytes.buffer;
        // Every length from nothing up to one byte short is tried, so a cut falls inside each
        // field as well as between them.
        for (size_t length = 0; length < whole.size(); ++length) {
            BinaryStream cut(std::make_shared<Bytes>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
            EXPECT_THROW(Lyra::Message::Deserialize(context, cut), Lyra::WireFormatError)
                << sample.name << " cut to " << length << " bytes";
        }
        // Reading the whole message shows that the refusals above come from the cuts and not from
        // the sample. The copy is needed because the stream is moved while it is read.
        BinaryStream complete = sample.bytes;
        EXPECT_NO_THROW(Lyra::Message::Deserialize(context, complete)) << sample.name;
    }
    // The samples were a temporary of the loop and are gone by now, so an object still counted
    // would be one that a reading left behind.
    EXPECT_EQ(context->LiveObjects(), 0);
}

TEST_F(HostileInputTest, MessagesWithoutAHeaderObjectAreRefused) {
    // These bytes are well formed, so the refusal is a result about the content and not a format
    // error. A missing header and an empty one give the same result, while a header of the wrong
    // kind gives another.
    const struct {
        const char* name;
        Bytes bytes;
        LY_RESULT result;
    } cases[] = {
        {"no header", WireBytes().U32(1).Str("Body").Empty().Get(), LY_RESULT_NOTFOUND},
        {"empty header", WireBytes().U32(2).Str("Header").Empty().Str("Body").Empty().Get(), LY_RESULT_NOTFOUND},
        {"integer header", WireBytes().U32(1).Str("Header").Int(3).Get(), LY_RESULT_INVALIDPROPERTYTYPE},
    };
    for (const auto& c : cases) {
        BinaryStream stream(std::make_shared<Bytes>(c.bytes));
        EXPECT_EQ(LyraTest::ResultOf([&] { Lyra::Message::Deserialize(context, stream); }), c.result) << c.name;
    }
}

// A message is read straight into its message and header; what comes out,
// or how it is refused, must be what reading a bag and copying it into a
// message gives, however oddly the engine repeats or names things.
TEST_F(HostileInputTest, MessagesReadStraightMatchTheCopyOfTheBagRead) {
    // Appends a complete header to the builder it is given and returns that same builder, so a
    // case can go on chaining after it.
    const auto header = [](WireBytes& w, int32_t type) -> WireBytes& {
        return w.Typed(2)
            .U32(2)
            .Str("MessageType")
            .Int(type)
            .Str("Metadata")
            .Typed(2)
            .U32(1)
            .Str("SerialNumber")
            .Int(7);
    };
    // The lambda takes its builder by reference, which a temporary cannot bind to, so those cases
    // need named builders. Each has its own because a builder collects what is written to it.
    WireBytes plain, repeated, nulNames, listHeader, literalName;
    // The repeated case counts six properties: two headers of different types, two bodies and two
    // values of X, the second of them empty. In the NUL case the explicit lengths keep the
    // character after the NUL, so Header with two more bytes is 8 long, and the cut turns
    // MessageType into a repeated name.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"plain", header(plain.U32(2).Str("Header"), 4).Str("Body").Typed(2).U32(1).Str("Type").Int(5).Get()},
        {"repeated names", header(header(repeated.U32(6).Str("Header"), 4).Str("Header"), 9)
                               .Str("Body")
                               .Typed(2)
                               .U32(0)
                               .Str("X")
                               .Int(1)
                               .Str("Body")
                               .Typed(2)
                               .U32(1)
                               .Str("Y")
                               .Int(2)
                               .Str("X")
                               .Empty()
                               .Get()},
        {"names cut at NUL", nulNames.U32(3)
                                 .Str(std::string("Header\0a", 8))
                                 .Typed(2)
                                 .U32(2)
                                 .Str(std::string("MessageType\0b", 13))
                                 .Int(4)
                                 .Str("MessageType")
                                 .Int(6)
                                 .Str(std::string("Body\0c", 6))
                                 .Int(3)
                                 .Str(std::string("Z\0d", 3))
                                 .Empty()
                                 .Get()},
        {"header as a list", listHeader.U32(1).Str("Header").U32(2).Int(3).Int(4).Get()},
        {"header by literal index", literalName.U32(1).Literal(Lyra::LY_LITERAL_HEADER).Typed(2).U32(0).Get()},
        {"no header", WireBytes().U32(1).Str("Body").Empty().Get()},
        {"empty header", WireBytes().U32(2).Str("Header").Empty().Str("Body").Empty().Get()},
        {"integer header", WireBytes().U32(1).Str("Header").Int(3).Get()},
        {"cut after the header", WireBytes().U32(2).Str("Header").Typed(2).U32(0).Str("Body").Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Lyra::Message> straight;
        std::shared_ptr<Lyra::IInteractionObject> copied;
        // Each reading gets bytes and a position of its own, so neither can affect what the other
        // sees.
        BinaryStream first(std::make_shared<Bytes>(c.bytes));
        BinaryStream second(std::make_shared<Bytes>(c.bytes));
        // The refusal's result, or its text for malformed bytes.
        const auto outcome = [](const auto& read) {
            // A result becomes its number and a format error its full text, so even the byte
            // position named in the refusal has to agree between the two readings.
            try {
                return std::to_string(LyraTest::ResultOf(read));
            } catch (const Lyra::WireFormatError& error) {
                return std::string(error.what());
            }
        };
        ASSERT_EQ(outcome([&] { straight = Lyra::Message::Deserialize(context, first); }), outcome([&] {
                      copied = Lyra::DeserializeObject(context, LY_INTERACTIONOBJECTTYPE_MESSAGE, second);
                  }));
        // Both readings were refused in the same way, which leaves no message to compare.
        if (straight == nullptr) continue;
        BinaryStream straightBytes;
        BinaryStream copiedBytes;
        // Writing both out again compares the order, the names and the values of all that was
        // kept, including which of the repeated properties survived.
        straight->Serialize(straightBytes);
        copied->Serialize(copiedBytes);
        EXPECT_EQ(*straightBytes.buffer, *copiedBytes.buffer);
    }
    EXPECT_EQ(context->LiveObjects(), 0);
}

TEST_F(HostileInputTest, StateChangedNotificationsWithoutDataAreRefused) {
    // Type 1 cannot do without Data, whether it is absent or empty, while type 7 is accepted with
    // an empty one. A type that is no integer is refused first for its kind, although its Data is
    // a proper object.
    const struct {
        const char* name;
        Bytes bytes;
        LY_RESULT result;
    } cases[] = {
        {"empty data", WireBytes().U32(2).Str("NotificationType").Int(1).Str("Data").Empty().Get(), LY_RESULT_NOTFOUND},
        {"no data", WireBytes().U32(1).Str("NotificationType").Int(1).Get(), LY_RESULT_NOTFOUND},
        {"type not an integer", WireBytes().U32(2).Str("NotificationType").Empty().Str("Data").Typed(2).U32(0).Get(),
         LY_RESULT_INVALIDPROPERTYTYPE},
        {"other type, empty data", WireBytes().U32(2).Str("NotificationType").Int(7).Str("Data").Empty().Get(),
         LY_RESULT_OK},
    };
    for (const auto& c : cases) {
        BinaryStream stream(std::make_shared<Bytes>(c.bytes));
        EXPECT_EQ(LyraTest::ResultOf(
                      [&] { Lyra::DeserializeObject(context, LY_INTERACTIONOBJECTTYPE_NOTIFICATION, stream); }),
                  c.result)
            << c.name;
    }
}

// A bag holding `levels` - 1 bags nested inside it.
std::shared_ptr<PropertyBag> NestedBags(const std::shared_ptr<Lyra::IContext>& context, int levels) {
    auto outer = context->CreatePropertyBag();
    auto inner = outer;
    // The outer bag is the first level, so one level means no round at all. The variable inner
    // moves down with each round, while outer keeps hold of the whole chain.
    for (int i = 1; i < levels; ++i) {
        auto next = context->CreatePropertyBag();
        Lyra::SetObjectProperty(*inner, "n", next);
        inner = next;
    }
    return outer;
}

TEST_F(HostileInputTest, ObjectsNestedTooDeeplyAreRefusedWhenWrittenOrCopied) {
    BinaryStream stream;
    // Exactly the limit must pass, both written and copied, so that one level more is what the
    // refusals below are about.
    const auto deepest = NestedBags(context, Lyra::kMaxObjectNesting);
    EXPECT_NO_THROW(deepest->Serialize(stream));
    EXPECT_NO_THROW(PropertyBag::CreateFrom(context, deepest));

    const auto tooDeep = NestedBags(context, Lyra::kMaxObjectNesting + 1);
    // Objects built in memory are refused with a result code here, unlike nested bytes from a
    // stream, which raise a format error.
    EXPECT_EQ(LyraTest::ResultOf([&] { tooDeep->Serialize(stream); }), LY_RESULT_UNKNOWNERROR);
    EXPECT_EQ(LyraTest::ResultOf([&] { PropertyBag::CreateFrom(context, tooDeep); }), LY_RESULT_UNKNOWNERROR);

    // The refusal leaves the walk's depth as it was.
    BinaryStream again;
    // This chain uses every level allowed, so a single level left counted by the refused walks
    // above would make it fail. It is written to a fresh stream because the refused write may have
    // left bytes in the other one.
    EXPECT_NO_THROW(deepest->Serialize(again));
}

TEST_F(HostileInputTest, CyclesAreRefusedWhenWrittenOrCopied) {
    const auto bag = context->CreatePropertyBag();
    const auto list = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
    Lyra::SetObjectProperty(*bag, "list", list);
    // The list now holds the bag that holds the list, so a walk through them never reaches an
    // innermost object.
    list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(bag);
    BinaryStream stream;
    // A cycle ends with the same result as a chain that is too deep; without a bound on the depth
    // the walk would go on until the stack ran out.
    EXPECT_EQ(LyraTest::ResultOf([&] { bag->Serialize(stream); }), LY_RESULT_UNKNOWNERROR);
    EXPECT_EQ(LyraTest::ResultOf([&] { PropertyBag::CreateFrom(context, bag); }), LY_RESULT_UNKNOWNERROR);
    bag->RemoveProperty("list");  // breaks the cycle, so both bags can go
}

}  // namespace
