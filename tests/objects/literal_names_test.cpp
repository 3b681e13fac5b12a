// The literal-name table is wire format: its size, order and spelling.
#include "objects/literal_names.h"

#include <gtest/gtest.h>

#include <string>

#include "objects/binary_stream.h"
#include "objects/property_bag.h"
#include "tests/objects/test_object.h"
#include "tests/support/api_result.h"
#include "tests/support/test_context.h"

namespace {

using Lyra::LiteralNameTable;

// The count constant and the array's real length are checked apart, so neither can drift alone.
// The sampled indices then catch a shift in the middle: an entry inserted at 30 would push
// "IsSmallItemDetectionEnabled" from 39 to 40 and fail here.
TEST(LiteralNames, TableHoldsTheProtocolNamesInOrder) {
    EXPECT_EQ(Lyra::LY_LITERAL_COUNT, 113);
    EXPECT_EQ(std::size(LiteralNameTable), 113u);
    struct Entry {
        int index;
        const char* name;
    };
    // The samples include both ends, 0 and 112 (113 entries less one). "StatePath" stands at 77
    // and again at 90: a spelling may repeat, so a name alone does not give a unique index.
    for (const Entry& entry :
         {Entry{0, "Header"}, Entry{24, "_RootId"}, Entry{25, "GlobalInteractorWindowId"},
          Entry{39, "IsSmallItemDetectionEnabled"}, Entry{77, "StatePath"}, Entry{78, "."},
          Entry{81, "eyeTracking.screenBounds"}, Entry{89, "status.interaction.interactionModes"},
          Entry{90, "StatePath"}, Entry{106, "GET_VERSION"}, Entry{111, "CLIENT_ID"}, Entry{112, "LITERAL_LIST"}}) {
        EXPECT_STREQ(LiteralNameTable[entry.index], entry.name) << entry.index;
    }
}

// Ties each listed constant to its spelling. The test above uses bare numbers, so it would not
// notice a constant that points at the wrong entry.
TEST(LiteralNames, BuiltInIndicesNameTheirEntries) {
    struct Entry {
        Lyra::LiteralNameIndex index;
        const char* name;
    };
    for (const Entry& entry : {Entry{Lyra::LY_LITERAL_HEADER, "Header"},
                               Entry{Lyra::LY_LITERAL_BODY, "Body"},
                               Entry{Lyra::LY_LITERAL_ID, "Id"},
                               Entry{Lyra::LY_LITERAL_TIMESTAMP, "Timestamp"},
                               Entry{Lyra::LY_LITERAL_DATA, "Data"},
                               Entry{Lyra::LY_LITERAL_Z, "Z"},
                               Entry{Lyra::LY_LITERAL_BOUNDS, "Bounds"},
                               Entry{Lyra::LY_LITERAL_BOUNDSTYPE, "BoundsType"},
                               Entry{Lyra::LY_LITERAL_MASK, "Mask"},
                               Entry{Lyra::LY_LITERAL_MASKID, "MaskId"},
                               Entry{Lyra::LY_LITERAL_MASKBOUNDS, "MaskBounds"},
                               Entry{Lyra::LY_LITERAL_MASKTYPE, "MaskType"},
                               Entry{Lyra::LY_LITERAL_ROWCOUNT, "RowCount"},
                               Entry{Lyra::LY_LITERAL_COLUMNCOUNT, "ColumnCount"},
                               Entry{Lyra::LY_LITERAL_STATEPATH, "StatePath"},
                               Entry{Lyra::LY_LITERAL_WINDOWIDS, "WindowIds"},
                               Entry{Lyra::LY_LITERAL_INTERACTORS, "Interactors"},
                               Entry{Lyra::LY_LITERAL_METADATA, "Metadata"},
                               Entry{Lyra::LY_LITERAL_MESSAGETYPE, "MessageType"},
                               Entry{Lyra::LY_LITERAL_WINDOWID, "WindowId"},
                               Entry{Lyra::LY_LITERAL_COMMANDTYPE, "CommandType"},
                               Entry{Lyra::LY_LITERAL_NOTIFICATIONTYPE, "NotificationType"},
                               Entry{Lyra::LY_LITERAL_BEHAVIORTYPE, "BehaviorType"},
                               Entry{Lyra::LY_LITERAL_BEHAVIORS, "Behaviors"},
                               Entry{Lyra::LY_LITERAL_PARENTID, "ParentId"},
                               Entry{Lyra::LY_LITERAL_INTERACTORID, "InteractorId"},
                               Entry{Lyra::LY_LITERAL_ISENABLED, "IsEnabled"},
                               Entry{Lyra::LY_LITERAL_ISDELETED, "IsDeleted"}}) {
        EXPECT_STREQ(LiteralNameTable[entry.index], entry.name) << entry.index;
    }
    // The loop compares text only, and entry 77 is also "StatePath", so it would pass with either
    // index. This line pins the number itself.
    EXPECT_EQ(Lyra::LY_LITERAL_STATEPATH, 90) << "the state bag names its path by the second entry";
}

TEST(LiteralNames, OnlyBuiltInPropertiesCarryAnIndex) {
    const auto context = LyraTest::TestContext::Make();
    const auto object = LyraTest::TestObject::Create(context);
    EXPECT_EQ(object->data->literalIndex, Lyra::LY_LITERAL_DATA);
    Lyra::Property* found = nullptr;
    // A built-in property must still be found by plain text. Comparing pointers shows that the
    // lookup returns the object's own record and not a second one.
    ASSERT_TRUE(object->TryGetProperty(found, "Data"));
    EXPECT_EQ(found, object->data);

    const auto bag = context->CreatePropertyBag();
    // Same spelling as the built-in above, but made by name in a bag: the index stays -1, so the
    // spelling alone never turns it into a table reference.
    const Lyra::Property* own = bag->CreateProperty("Data", LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(own->literalIndex, -1);
    EXPECT_STREQ(own->GetName(), "Data");
}

// A name longer than a record keeps inside may be spelled like an entry of
// the table (behavior parameters are): it stays the property's own name,
// found, refused twice, copied and written as a string like any other.
TEST(LiteralNames, ALongNameSpelledLikeAnEntryStaysOwn) {
    const auto context = LyraTest::TestContext::Make();
    const auto bag = context->CreatePropertyBag();
    // The first name is exactly entry 39, and the second is that entry plus one letter, so a match
    // on the prefix alone would show up as well.
    const std::string names[] = {"IsSmallItemDetectionEnabled", "IsSmallItemDetectionEnabledX", "GazePointDataMode"};
    for (const std::string& name : names) {
        Lyra::Property* own = bag->CreateProperty(name, LY_PROPERTYFLAG_NONE);
        EXPECT_EQ(own->literalIndex, -1) << name;
        EXPECT_EQ(own->GetName(), name);
        EXPECT_EQ(LyraTest::ResultOf([&] { bag->CreateProperty(name, LY_PROPERTYFLAG_NONE); }),
                  LY_RESULT_DUPLICATEPROPERTY);
    }
    const auto copy = Lyra::PropertyBag::CreateFrom(context, bag);
    // Three names were created and three duplicates refused, so a count of 3 also shows that the
    // refusals added nothing. It is an ASSERT because the loop below indexes up to 2.
    ASSERT_EQ(copy->GetPropertyCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->GetProperties()[i]->GetName(), names[i]);

    Lyra::BinaryStream stream;
    bag->Serialize(stream);
    const std::string written(stream.buffer->begin(), stream.buffer->end());
    // The name has 27 characters, 0x1b, written as a four-byte length with the low byte first. The
    // explicit 4 keeps the zero bytes, which a plain C string would cut off. The second name is 28
    // long, so its bytes cannot satisfy this search.
    EXPECT_NE(written.find(std::string("\x1b\0\0\0", 4) + names[0]), std::string::npos)
        << "its length and its bytes, as any own name";
}

}  // namespace
