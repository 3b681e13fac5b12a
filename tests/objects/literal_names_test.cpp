// The literal-name table is wire format: its size, order and spelling.
#include "objects/literal_names.h"

#include <gtest/gtest.h>

#include <string>

#include "objects/property_bag.h"
#include "tests/objects/test_object.h"
#include "tests/support/test_context.h"

namespace {

using Lyra::LiteralNameTable;

// The size is checked both as the enumerator and as the array's own length, so an entry added to
// one without the other fails here. The last index, 112, is one below that count.
TEST(LiteralNames, TableHoldsTheProtocolNamesInOrder) {
    EXPECT_EQ(Lyra::LY_LITERAL_COUNT, 113);
    EXPECT_EQ(std::size(LiteralNameTable), 113u);
    struct Entry {
        int index;
        const char* name;
    };
    // The samples include both ends of the table, so an entry inserted or dropped between them
    // shifts a later one. A name added right after index 39, for example, would move the first
    // "StatePath" from 77 to 78 and fail.
    for (const Entry& entry :
         {Entry{0, "Header"}, Entry{24, "_RootId"}, Entry{25, "GlobalInteractorWindowId"},
          Entry{39, "IsSmallItemDetectionEnabled"}, Entry{77, "StatePath"}, Entry{78, "."},
          Entry{81, "eyeTracking.screenBounds"}, Entry{89, "status.interaction.interactionModes"},
          Entry{90, "StatePath"}, Entry{106, "GET_VERSION"}, Entry{111, "CLIENT_ID"}, Entry{112, "LITERAL_LIST"}}) {
        // The texts are compared, not the pointers. An EXPECT lets the loop run on, and the
        // streamed index tells which entry differs.
        EXPECT_STREQ(LiteralNameTable[entry.index], entry.name) << entry.index;
    }
}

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
    // "StatePath" stands in the table at 77 and again at 90, so the text comparison above would
    // pass with either index. Only this check on the number tells them apart.
    EXPECT_EQ(Lyra::LY_LITERAL_STATEPATH, 90) << "the state bag names its path by the second entry";
}

// Both halves use the name "Data", which shows that the index depends on how a property came to be
// and not on its spelling.
TEST(LiteralNames, OnlyBuiltInPropertiesCarryAnIndex) {
    const auto context = LyraTest::TestContext::Make();
    const auto object = LyraTest::TestObject::Create(context);
    EXPECT_EQ(object->data->literalIndex, Lyra::LY_LITERAL_DATA);
    Lyra::Property* found = nullptr;
    // A property with a literal index must still be found by its text, and as the very same object
    // the member points to.
    ASSERT_TRUE(object->TryGetProperty(found, "Data"));
    EXPECT_EQ(found, object->data);

    const auto bag = context->CreatePropertyBag();
    const Lyra::Property* own = bag->CreateProperty("Data", LY_PROPERTYFLAG_NONE);
    // -1 lies outside the table's range of 0 to 112, so code must test for it before using the
    // index as a subscript. The name is still available through GetName.
    EXPECT_EQ(own->literalIndex, -1);
    EXPECT_STREQ(own->GetName(), "Data");
}

}  // namespace
