// Snapshots, interactors, masks, queries and interaction events: what a new
// one holds, what its operations refuse, how it is written for the engine
// and how received data becomes one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "objects/async_data.h"
#include "objects/binary_stream.h"
#include "objects/interaction_event.h"
#include "objects/interactor.h"
#include "objects/mask.h"
#include "objects/message.h"
#include "objects/named_properties.h"
#include "objects/object_reader.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/query.h"
#include "objects/snapshot.h"
#include "tests/support/api_result.h"
#include "tests/wire/object_description.h"
#include "tests/wire/sample_messages.h"
#include "tests/wire/wire_context.h"

namespace {

using Lyra::IInteractionObject;
using Lyra::Interactor;
using Lyra::PropertyBag;
using Lyra::Snapshot;
using LyraTest::Describe;
using LyraTest::ResultOf;
using ::testing::ElementsAre;

// Builds objects in a test context, applies operations to them and compares three kinds of
// outcome: the values an object then holds, the LY_RESULT of a refused call, and the text form of
// an object after a round trip through a stream. Received data is imitated by nested plain bags,
// which the helpers here assemble and the tests hand to CreateObject or CreateFrom. ResultOf turns
// a refusal into its result code, so it can be compared like a value. Steps within a test build on
// the state left by earlier ones, so their order matters.
class InteractionClassesTest : public ::testing::Test {
protected:
    // What the engine reads: the object written, then read back as plain bags.
    std::string WireForm(const IInteractionObject& object) {
        Lyra::BinaryStream stream;
        object.Serialize(stream);
        // Writing and reading share this one position. Without the step back to 0, reading would
        // begin behind the bytes just written.
        stream.position = 0;
        const auto bag = context->CreatePropertyBag();
        Lyra::DeserializeProperties(*bag, stream);
        return Describe(*bag);
    }
    std::shared_ptr<PropertyBag> Bag() { return context->CreatePropertyBag(); }
    // Entries go into an array bag under an empty name, so two behaviors of one type can stand
    // side by side here and the clash arises only in the code that reads the list.
    std::shared_ptr<PropertyBag> List(std::initializer_list<std::shared_ptr<IInteractionObject>> objects) {
        auto list = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
        for (const auto& object : objects) list->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(object);
        return list;
    }
    // The numbers sit one level down, in Data, beside the BoundsType that says how to read them.
    // Rectangle(1, 2, 3, 4) is described as {BoundsType=i2,Data={X=r1,Y=r2,Width=r3,Height=r4}}.
    std::shared_ptr<PropertyBag> Rectangle(double x, double y, double width, double height) {
        auto bounds = Bag();
        Lyra::FindOrCreateProperty(*bounds, "BoundsType").SetIntegerValue(LY_BOUNDSTYPE_RECTANGULAR);
        auto data = Bag();
        Lyra::SetRealProperty(*data, "X", x);
        Lyra::SetRealProperty(*data, "Y", y);
        Lyra::SetRealProperty(*data, "Width", width);
        Lyra::SetRealProperty(*data, "Height", height);
        Lyra::SetObjectProperty(*bounds, "Data", data);
        return bounds;
    }
    // Data is a bag without properties, not an empty value, so a test can check what becomes of an
    // object stored there.
    std::shared_ptr<PropertyBag> ReceivedBehavior(int type) {
        auto behavior = Bag();
        Lyra::FindOrCreateProperty(*behavior, "BehaviorType").SetIntegerValue(type);
        Lyra::SetObjectProperty(*behavior, "Data", Bag());
        return behavior;
    }
    // Keeps the order of the list, so that ElementsAre checks order as well as content.
    static std::vector<std::string> IdsOf(const std::vector<std::shared_ptr<Interactor>>& interactors) {
        std::vector<std::string> ids;
        for (const auto& interactor : interactors) ids.push_back(interactor->GetId());
        return ids;
    }
    // Reads the type from each behavior's kind property, not from the key it is stored under, and
    // keeps the list order.
    static std::vector<int> TypesOf(const std::vector<std::shared_ptr<Lyra::Behavior>>& behaviors) {
        std::vector<int> types;
        for (const auto& behavior : behaviors) types.push_back(behavior->kind->GetIntegerValue());
        return types;
    }

    // The test framework constructs a new fixture for each test, so no test sees objects made in
    // another one's context.
    std::shared_ptr<LyraTest::TestContext> context = LyraTest::MakeWireContext();
};

TEST_F(InteractionClassesTest, NewSnapshotAndInteractorHoldTheirStartingValues) {
    EXPECT_EQ(Describe(*Snapshot::Create(context)),
              "{Bounds=empty,Timestamp=empty,WindowIds=[],Interactors=[],Mask=empty}");
    EXPECT_EQ(Describe(*Interactor::Create(context, "a", "p", "w")),
              "{Id=\"a\",ParentId=\"p\",WindowId=\"w\",Z=r0,IsEnabled=i1,IsDeleted=i0,Behaviors=[],Bounds=empty,"
              "Mask=empty,MaskId=empty,MaskBounds=empty}");
    // Both lists exist from the start as bags without entries, while Bounds and Mask hold no value
    // until something is set.
    const auto snapshot = Snapshot::Create(context);
    const auto windowIds = std::static_pointer_cast<PropertyBag>(snapshot->windowIds->GetObjectValue());
    const auto interactors = std::static_pointer_cast<PropertyBag>(snapshot->interactors->GetObjectValue());
    EXPECT_EQ(windowIds->GetBagType(), LY_PROPERTYBAGTYPE_ARRAY);
    // The interactor list is an object bag, whose entries have names, that still reports itself as
    // an array. It can therefore be searched by id in memory and yet be written as a plain list of
    // values.
    EXPECT_EQ(interactors->GetBagType(), LY_PROPERTYBAGTYPE_OBJECT);
    EXPECT_TRUE(interactors->IsArray());
}

TEST_F(InteractionClassesTest, SnapshotKeepsDistinctWindowIdsAndInteractorsInOrder) {
    const auto snapshot = Snapshot::Create(context);
    // The second "w" adds nothing and "W" counts as another id, so three calls leave two entries:
    // the comparison is exact and respects case.
    for (const char* id : {"w", "w", "W"}) snapshot->AddWindowId(id);
    EXPECT_EQ(snapshot->GetWindowIdCount(), 2);
    EXPECT_EQ(snapshot->GetWindowId(1), "W");
    // Indexes start at 0, so with two ids the count itself is the first index refused.
    EXPECT_EQ(ResultOf([&] { snapshot->GetWindowId(2); }), LY_RESULT_NOTFOUND);

    // "b" is created before "a" on purpose: the expected order is that of creation, and a sorted
    // list would fail here.
    snapshot->CreateInteractor("b", "p", "w");
    const auto a = snapshot->CreateInteractor("a", "p", "w");
    EXPECT_THAT(IdsOf(snapshot->GetInteractors()), ElementsAre("b", "a"));
    EXPECT_EQ(snapshot->FindInteractor("a"), a);
    // Only the id decides. A different parent and window do not make the second "a" acceptable.
    EXPECT_EQ(ResultOf([&] { snapshot->CreateInteractor("a", "q", "v"); }), LY_RESULT_DUPLICATEINTERACTOR);
    // The id serves as the entry's name in the list, which is why an empty one is refused as a
    // property name.
    EXPECT_EQ(ResultOf([&] { snapshot->CreateInteractor("", "q", "v"); }), LY_RESULT_INVALIDPROPERTYNAME);
    snapshot->RemoveInteractor("b");
    // Removing an id that is not in the list passes silently, unlike DeleteBounds further down,
    // which answers LY_RESULT_NOTFOUND when there is nothing to delete.
    snapshot->RemoveInteractor("never there");
    EXPECT_THAT(IdsOf(snapshot->GetInteractors()), ElementsAre("a"));

    EXPECT_EQ(snapshot->GetBounds(), nullptr);
    EXPECT_EQ(ResultOf([&] { snapshot->DeleteBounds(); }), LY_RESULT_NOTFOUND);
    const auto bounds = snapshot->CreateBounds(LY_BOUNDSTYPE_NONE);
    EXPECT_EQ(snapshot->GetBounds(), bounds);
    // A snapshot refuses second bounds even if the type differs; they must be deleted first. An
    // interactor behaves differently and replaces its bounds.
    EXPECT_EQ(ResultOf([&] { snapshot->CreateBounds(LY_BOUNDSTYPE_RECTANGULAR); }), LY_RESULT_DUPLICATEBOUNDS);
    snapshot->DeleteBounds();
    EXPECT_EQ(snapshot->GetBounds(), nullptr);
}

// The lists are reachable through the generic property family: what the
// application puts there is refused, never taken for an interactor.
TEST_F(InteractionClassesTest, ListsRefuseEntriesOfTheWrongKind) {
    const auto snapshot = Snapshot::Create(context);
    snapshot->CreateInteractor("a", "p", "w");
    const auto interactors = snapshot->interactors->GetObjectValue();
    interactors->CreateProperty("bag", LY_PROPERTYFLAG_NONE)->SetObjectValue(Bag());
    // One foreign entry makes the whole call fail, although "a" beside it is a valid interactor.
    // The caller gets no partial list.
    EXPECT_EQ(ResultOf([&] { snapshot->GetInteractors(); }), LY_RESULT_INVALIDPROPERTYTYPE);
    // The name is found but its value is no interactor, which is reported as a wrong type and not
    // as a missing interactor.
    EXPECT_EQ(ResultOf([&] { snapshot->FindInteractor("bag"); }), LY_RESULT_INVALIDPROPERTYTYPE);
    snapshot->windowIds->GetObjectValue()->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetIntegerValue(3);
    // Adding an id means comparing it with those already present, so an integer among them stops
    // the call before "w" is added.
    EXPECT_EQ(ResultOf([&] { snapshot->AddWindowId("w"); }), LY_RESULT_INVALIDPROPERTYTYPE);
    snapshot->interactors->SetIntegerValue(1);
    EXPECT_EQ(ResultOf([&] { snapshot->CreateInteractor("b", "p", "w"); }), LY_RESULT_INVALIDPROPERTYTYPE);
    // An integer in place of the list is an error, but a cleared property reads as a list without
    // entries.
    snapshot->interactors->ClearValue();
    EXPECT_TRUE(snapshot->GetInteractors().empty());
}

TEST_F(InteractionClassesTest, TimestampScalesTheFrequencyFirst) {
    EXPECT_DOUBLE_EQ(Snapshot::CounterMilliseconds(123456789, 10000000), 12345.6789);
    // Compared exactly, not within a tolerance. 10000000 / 1000 gives 10000 without rounding, so
    // the division 123456789 / 10000 is the only step that rounds. Dividing the counter by the
    // frequency and then multiplying by 1000 would round twice and could differ in the last bit.
    EXPECT_EQ(Snapshot::CounterMilliseconds(123456789, 10000000), 123456789.0 / (10000000.0 / 1000.0));
}

TEST_F(InteractionClassesTest, InteractorBoundsBehaviorsAndMaskBounds) {
    const auto interactor = Interactor::Create(context, "a", "p", "w");
    const auto first = interactor->CreateBounds(LY_BOUNDSTYPE_NONE);
    // The second call succeeds and puts new bounds in place of the first. Code holding the first
    // object keeps one that the interactor no longer uses.
    const auto second = interactor->CreateBounds(LY_BOUNDSTYPE_RECTANGULAR);
    EXPECT_EQ(interactor->GetBounds(), second);
    EXPECT_NE(first, second);
    interactor->DeleteBounds();
    // One deletion is enough after two creations: the replaced bounds do not come back, so the
    // next call finds nothing.
    EXPECT_EQ(ResultOf([&] { interactor->DeleteBounds(); }), LY_RESULT_NOTFOUND);

    interactor->CreateBehavior(LY_BEHAVIORTYPE_PANNABLE);
    interactor->CreateBehavior(LY_BEHAVIORTYPE_GAZEPOINTDATA);
    EXPECT_EQ(ResultOf([&] { interactor->CreateBehavior(LY_BEHAVIORTYPE_PANNABLE); }), LY_RESULT_DUPLICATEBEHAVIOR);
    // Removing a behavior that is not there is refused, whereas FindBehavior below answers the
    // same absence with null.
    EXPECT_EQ(ResultOf([&] { interactor->RemoveBehavior(LY_BEHAVIORTYPE_GAZEAWARE); }), LY_RESULT_NOTFOUND);
    // Pannable has the value 5 and gaze point data 1, so this order is that of creation and not of
    // the numbers.
    EXPECT_THAT(TypesOf(interactor->GetBehaviors()), ElementsAre(5, 1));
    EXPECT_EQ(interactor->FindBehavior(LY_BEHAVIORTYPE_GAZEAWARE), nullptr);
    interactor->RemoveBehavior(LY_BEHAVIORTYPE_PANNABLE);
    EXPECT_THAT(TypesOf(interactor->GetBehaviors()), ElementsAre(1));

    LY_RECT rect{};
    // Mask bounds that were never set are an ordinary answer, given as false and without an
    // exception.
    EXPECT_FALSE(interactor->GetMaskBounds(rect));
    const LY_RECT set{10, 20, 30, 40};
    interactor->SetMaskBounds(&set);
    ASSERT_TRUE(interactor->GetMaskBounds(rect));
    EXPECT_EQ(rect.X + rect.Y + rect.Width + rect.Height, 100);
    // The sum shows that the four values arrived but would not notice two of them swapped, so one
    // field is also checked alone.
    EXPECT_EQ(rect.Height, 40);
    interactor->maskBounds->GetObjectValue()->RemoveProperty("Width");
    // Once the bounds object exists it must be complete. A missing Width is refused with
    // LY_RESULT_NOTFOUND, not treated as unset bounds or as zero.
    EXPECT_EQ(ResultOf([&] { interactor->GetMaskBounds(rect); }), LY_RESULT_NOTFOUND);
    // A null pointer takes the mask bounds away, after which reading them answers false again and
    // not with the error above.
    interactor->SetMaskBounds(nullptr);
    EXPECT_FALSE(interactor->GetMaskBounds(rect));
}

TEST_F(InteractionClassesTest, MaskHoldsItsBytesRowAfterRow) {
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    const auto mask = Lyra::Mask::Create(context, LY_MASKTYPE_DEFAULT, 3, 2, bytes);
    // The Data length follows from the dimensions: 3 columns times 2 rows are the 6 bytes taken
    // from the array.
    EXPECT_EQ(WireForm(*mask), "{MaskType=i1,ColumnCount=i3,RowCount=i2,Data=b 1 2 3 4 5 6}");
    int size = 0;
    // A null buffer asks for the size only: the call succeeds and writes 6.
    EXPECT_TRUE(mask->GetData(nullptr, &size));
    EXPECT_EQ(size, 6);
    unsigned char small[5] = {};
    size = 5;
    // Five bytes cannot hold six. The call returns false without throwing and still stores the
    // needed size, so a caller can allocate that much and try again.
    EXPECT_FALSE(mask->GetData(small, &size));
    EXPECT_EQ(size, 6);

    // With 0 rows the size is 3 times 0, so none of the given bytes are taken. The mask still
    // holds a blob, one of length 0, and asking for its size succeeds.
    const auto empty = Lyra::Mask::Create(context, LY_MASKTYPE_DEFAULT, 3, 0, bytes);
    size = 0;
    EXPECT_TRUE(empty->GetData(nullptr, &size));
    EXPECT_EQ(size, 0);
    // A cleared property is not the same as a blob of length 0: now there is nothing to measure,
    // and the call throws.
    empty->data->ClearValue();
    try {
        empty->GetData(nullptr, &size);
        ADD_FAILURE() << "no blob, no data";
    } catch (const APIException& error) {
        EXPECT_EQ(error.GetResult(), LY_RESULT_NOTFOUND);
        // The exception carries a result code but no text, so the test catches it by hand;
        // ResultOf would show the code alone.
        EXPECT_STREQ(error.what(), "");
    }
}

// The engine finds every interactor by its own "Id": the lists go out as
// lists of values, without the keys.
// The behavior list's own check for a taken key stands for the interactor's:
// an entry under a behavior's key that holds no behavior is a taken name.
TEST_F(InteractionClassesTest, InteractorRefusesATakenBehaviorKey) {
    const auto interactor = Interactor::Create(context, "a", "p", "w");
    const auto pannable = interactor->CreateBehavior(LY_BEHAVIORTYPE_PANNABLE);
    EXPECT_EQ(ResultOf([&] { interactor->CreateBehavior(LY_BEHAVIORTYPE_PANNABLE); }), LY_RESULT_DUPLICATEBEHAVIOR);
    EXPECT_EQ(interactor->FindBehavior(LY_BEHAVIORTYPE_PANNABLE), pannable);
    Lyra::Property* list = nullptr;
    ASSERT_TRUE(interactor->TryGetProperty(list, "Behaviors"));
    // The list is keyed by the behavior type written as a decimal number. This plants an integer
    // under the key that the next CreateBehavior will want.
    list->GetObjectValue()
        ->CreateProperty(std::to_string(LY_BEHAVIORTYPE_GAZEAWARE), LY_PROPERTYFLAG_NONE)
        ->SetIntegerValue(1);
    EXPECT_EQ(ResultOf([&] { interactor->CreateBehavior(LY_BEHAVIORTYPE_GAZEAWARE); }), LY_RESULT_DUPLICATEPROPERTY);
    // The pannable behavior and the planted integer. A refused creation must leave no additional
    // entry.
    EXPECT_EQ(list->GetObjectValue()->GetPropertyCount(), 2);
}

// The list's own check for a taken name stands for the snapshot's, whether
// the list is short and scanned or long and indexed.
TEST_F(InteractionClassesTest, SnapshotRefusesATakenIdAtAnyLength) {
    // With 2 entries the ids are i0 and i1, with 40 they run to i39. "i1" is taken in both, so the
    // same checks apply to either way of searching.
    for (const int count : {2, 40}) {
        SCOPED_TRACE(count);
        const auto snapshot = Snapshot::Create(context);
        for (int i = 0; i < count; ++i) snapshot->CreateInteractor("i" + std::to_string(i), "p", "w");
        EXPECT_EQ(ResultOf([&] { snapshot->CreateInteractor("i1", "q", "v"); }), LY_RESULT_DUPLICATEINTERACTOR);
        // The refused call asked for parent "q". Still finding "p" shows that the existing
        // interactor was not overwritten.
        EXPECT_EQ(snapshot->FindInteractor("i1")->GetParentId(), "p");
        // An entry of that name that holds no interactor is a taken property name.
        Lyra::Property* list = nullptr;
        ASSERT_TRUE(snapshot->TryGetProperty(list, "Interactors"));
        list->GetObjectValue()->CreateProperty("plain", LY_PROPERTYFLAG_NONE)->SetIntegerValue(1);
        EXPECT_EQ(ResultOf([&] { snapshot->CreateInteractor("plain", "q", "v"); }), LY_RESULT_DUPLICATEPROPERTY);
        // The interactors plus the planted entry, so 3 and 41: neither refused call added
        // anything.
        EXPECT_EQ(list->GetObjectValue()->GetPropertyCount(), count + 1);
    }
}

TEST_F(InteractionClassesTest, SnapshotIsWrittenWithItsListsAsValues) {
    const auto snapshot = Snapshot::Create(context);
    snapshot->CreateBounds(LY_BOUNDSTYPE_NONE);
    snapshot->AddWindowId("w");
    const auto interactor = snapshot->CreateInteractor("a", "p", "w");
    interactor->CreateBounds(LY_BOUNDSTYPE_NONE);
    interactor->CreateBehavior(LY_BEHAVIORTYPE_ACTIVATABLE);
    // Set last but written second: the order in the output is that of the built-in properties, not
    // of the calls that filled them.
    snapshot->SetTimestamp(1.5);
    // The entries appear under their position, counted from 1. The interactor's key "a" survives
    // only as its Id, and the behavior's key only as BehaviorType.
    EXPECT_EQ(WireForm(*snapshot),
              "{Bounds={BoundsType=i1,Data=empty},Timestamp=r1.5,WindowIds=[1=\"w\"],Interactors=[1={Id=\"a\","
              "ParentId=\"p\",WindowId=\"w\",Z=r0,IsEnabled=i1,IsDeleted=i0,Behaviors=[1={BehaviorType=i4,"
              "Data=empty}],Bounds={BoundsType=i1,Data=empty},Mask=empty,MaskId=empty,MaskBounds=empty}],"
              "Mask=empty}");
}

TEST_F(InteractionClassesTest, ReceivedQueryGetsTypedBoundsAndItsWindowIds) {
    auto windowIds = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_ARRAY, true);
    for (const char* id : {"a", "b"}) windowIds->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue(id);
    const auto received = Bag();
    Lyra::SetObjectProperty(*received, "Bounds", Rectangle(1, 2, 3, 4));
    Lyra::SetObjectProperty(*received, "WindowIds", windowIds);
    // CreateObject returns the common base. The cast is unchecked and relies on the type constant
    // having selected the Query class.
    const auto query =
        std::static_pointer_cast<Lyra::Query>(context->CreateObject(LY_INTERACTIONOBJECTTYPE_QUERY, received));
    ASSERT_NE(query->GetBounds(), nullptr);
    // The received bounds were a plain bag. The query holds a typed Bounds object in its place,
    // with the same content.
    EXPECT_EQ(query->GetBounds()->GetType(), LY_INTERACTIONOBJECTTYPE_BOUNDS);
    EXPECT_EQ(Describe(*query->GetBounds()), "{BoundsType=i2,Data={X=r1,Y=r2,Width=r3,Height=r4}}");
    EXPECT_EQ(query->GetWindowIdCount(), 2);
    EXPECT_EQ(query->GetWindowId(1), "b");
    EXPECT_EQ(ResultOf([&] { query->GetWindowId(2); }), LY_RESULT_NOTFOUND);

    // Both properties may be missing altogether: the query then has no bounds and counts no window
    // ids.
    const auto bare = Lyra::Query::CreateFrom(context, Bag());
    EXPECT_EQ(bare->GetBounds(), nullptr);
    EXPECT_EQ(bare->GetWindowIdCount(), 0);
    // Bounds sent as anything but an object, empty included, refuse the query.
    const auto textBounds = Bag();
    Lyra::SetStringProperty(*textBounds, "Bounds", "x");
    EXPECT_EQ(ResultOf([&] { Lyra::Query::CreateFrom(context, textBounds); }), LY_RESULT_INVALIDPROPERTYTYPE);
    const auto emptyBounds = Bag();
    // Creates the property without giving it a value. Present but empty is refused, while absent,
    // as in the bare query above, is accepted.
    Lyra::FindOrCreateProperty(*emptyBounds, "Bounds");
    EXPECT_EQ(ResultOf([&] { Lyra::Query::CreateFrom(context, emptyBounds); }), LY_RESULT_INVALIDPROPERTYTYPE);
}

TEST_F(InteractionClassesTest, ReceivedEventGetsTypedBehaviorsUnderTheirTypes) {
    const auto received = Bag();
    Lyra::SetStringProperty(*received, "InteractorId", "button");
    Lyra::SetObjectProperty(*received, "Behaviors", List({ReceivedBehavior(4), ReceivedBehavior(3)}));
    const auto event = std::static_pointer_cast<Lyra::InteractionEvent>(
        context->CreateObject(LY_INTERACTIONOBJECTTYPE_EVENT, received));
    EXPECT_EQ(event->GetInteractorId(), "button");
    // The behaviors keep the order in which they arrived, 4 before 3.
    EXPECT_THAT(TypesOf(event->GetBehaviors()), ElementsAre(4, 3));
    ASSERT_NE(event->GetBehavior(LY_BEHAVIORTYPE_GAZEAWARE), nullptr);
    // Lookup by type and the list return the same object, not a copy of it.
    EXPECT_EQ(event->GetBehavior(LY_BEHAVIORTYPE_GAZEAWARE), event->GetBehaviors()[1]);
    EXPECT_EQ(event->GetBehavior(LY_BEHAVIORTYPE_PANNABLE), nullptr);
    // Only the behavior itself becomes typed; what its Data holds stays a plain property bag.
    EXPECT_EQ(event->GetBehaviors()[0]->data->GetObjectValue()->GetType(), LY_INTERACTIONOBJECTTYPE_PROPERTYBAG);

    // One malformed body for each case. Null behaviors mean that the property is left out
    // entirely, and the text names the case when a check fails.
    struct Refused {
        const char* what;
        std::shared_ptr<PropertyBag> behaviors;
        LY_RESULT result;
    };
    const auto withoutType = Bag();
    Lyra::SetObjectProperty(*withoutType, "Data", Bag());
    const auto holdingNothing = List({});
    // The value is of object type but points to nothing, which differs from a property that was
    // never given a value.
    holdingNothing->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetObjectValue(nullptr);
    const Refused refused[] = {
        {"two of one type", List({ReceivedBehavior(4), ReceivedBehavior(4)}), LY_RESULT_DUPLICATEPROPERTY},
        {"a behavior without its type", List({withoutType}), LY_RESULT_INVALIDPROPERTYTYPE},
        {"an entry holding nothing", holdingNothing, LY_RESULT_INVALIDPROPERTYTYPE},
        {"no list", nullptr, LY_RESULT_NOTFOUND},
    };
    for (const Refused& each : refused) {
        const auto body = Bag();
        if (each.behaviors) Lyra::SetObjectProperty(*body, "Behaviors", each.behaviors);
        EXPECT_EQ(ResultOf([&] { Lyra::InteractionEvent::CreateFrom(context, body); }), each.result) << each.what;
    }
    const auto emptyList = Bag();
    // An empty Behaviors value counts as a list without entries, although a missing one is refused
    // above. An empty Bounds in a query is treated the other way and refused.
    Lyra::FindOrCreateProperty(*emptyList, "Behaviors");
    EXPECT_TRUE(Lyra::InteractionEvent::CreateFrom(context, emptyList)->GetBehaviors().empty());
}

// As the interaction layer rebuilds them: the body into asynchronous data,
// whose content becomes the typed query or event.
TEST_F(InteractionClassesTest, ReceivedQueriesAndEventsBecomeTypedContent) {
    std::map<std::string, LY_INTERACTIONOBJECTTYPE> typed;
    for (LyraTest::SampleMessage& sample : LyraTest::SampleMessages(context)) {
        // Runs before the names are compared, so each sample has to deserialize, including those
        // that are then skipped.
        const auto body = Lyra::Message::Deserialize(context, sample.bytes)->GetBody();
        if (sample.name != "query" && sample.name != "interaction-event") continue;
        const auto content = Lyra::AsyncData::CreateFrom(context, body)->GetContent();
        ASSERT_NE(content, nullptr) << sample.name;
        typed[sample.name] = content->GetType();
    }
    // If no sample had that name, the map would supply a zero value here, and that is what the
    // comparison would see.
    EXPECT_EQ(typed["query"], LY_INTERACTIONOBJECTTYPE_QUERY);
    EXPECT_EQ(typed["interaction-event"], LY_INTERACTIONOBJECTTYPE_EVENT);
}

}  // namespace
