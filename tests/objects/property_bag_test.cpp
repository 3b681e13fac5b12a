// Property bags of both types, their copies, the merge of properties and
// the named-property operations.
#include "objects/property_bag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/property_calls.h"
#include "objects/literal_names.h"
#include "objects/named_properties.h"
#include "objects/property_copy.h"
#include "tests/objects/test_object.h"
#include "tests/support/api_result.h"
#include "tests/support/test_context.h"

namespace {

using Lyra::Property;
using Lyra::PropertyBag;
using LyraTest::ResultOf;
using LyraTest::TestContext;

// Runs property bags through creation, copying, merging, lookup and removal, with the bags of each
// test built on one test context. The outcome is read from the names in list order, from the
// record a lookup returns, and from the result code of calls that may be refused. Most refusals
// are followed by a look at what the bag still holds, so the order of calls within a test is part
// of what it checks. Pointers returned on creation are kept and compared with later lookups, which
// shows that the same record is found and not just an equal one.
std::vector<std::string> NamesOf(const Lyra::IInteractionObject& object) {
    std::vector<std::string> names;
    for (const Property* property : object.GetProperties()) names.emplace_back(property->GetName());
    return names;
}

class PropertyBagTest : public ::testing::Test {
protected:
    std::shared_ptr<PropertyBag> Bag(LY_PROPERTYBAGTYPE type = LY_PROPERTYBAGTYPE_OBJECT, bool isArray = false) {
        return PropertyBag::Create(context, type, isArray);
    }
    // Turns the out-parameter lookup into a plain pointer, null when the name is absent. Tests
    // that dereference the result directly rely on the property being there.
    Property* Find(const Lyra::IInteractionObject& object, const std::string& name) {
        Property* property = nullptr;
        return object.TryGetProperty(property, name) ? property : nullptr;
    }

    // The test framework builds a new fixture for each test, so no test sees the context of
    // another.
    std::shared_ptr<TestContext> context = TestContext::Make();
};

TEST_F(PropertyBagTest, TypeAndArrayFlag) {
    struct Case {
        LY_PROPERTYBAGTYPE type;
        bool isArray;
        bool expectedArray;
    };
    // The bag reports itself as an array when either the type or the flag says so; only an object
    // bag with the flag off does not. The type itself is reported unchanged.
    for (const Case& c : {Case{LY_PROPERTYBAGTYPE_OBJECT, false, false}, Case{LY_PROPERTYBAGTYPE_OBJECT, true, true},
                          Case{LY_PROPERTYBAGTYPE_ARRAY, false, true}, Case{LY_PROPERTYBAGTYPE_ARRAY, true, true}}) {
        const auto bag = Bag(c.type, c.isArray);
        EXPECT_EQ(bag->GetBagType(), c.type);
        EXPECT_EQ(bag->IsArray(), c.expectedArray) << c.type << " " << c.isArray;
        EXPECT_EQ(bag->GetTypeName(), "PropertyBag");
    }
    const auto fromContext = context->CreatePropertyBag();
    EXPECT_EQ(fromContext->GetBagType(), LY_PROPERTYBAGTYPE_OBJECT);
    EXPECT_FALSE(fromContext->IsArray());
    EXPECT_EQ(fromContext->GetContext(), context);
}

TEST_F(PropertyBagTest, ArrayBagsNumberTheirPropertiesAndRefuseNames) {
    const auto bag = Bag(LY_PROPERTYBAGTYPE_ARRAY);
    for (int i = 0; i < 3; ++i) bag->CreateProperty("", LY_PROPERTYFLAG_NONE);
    // The refused name uses up no number: three unnamed properties take "1" to "3", and the next
    // one after the refusal still becomes "4".
    EXPECT_EQ(ResultOf([&] { bag->CreateProperty("x", LY_PROPERTYFLAG_NONE); }), LY_RESULT_INVALIDPROPERTYNAME);
    bag->CreateProperty("", LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(NamesOf(*bag), (std::vector<std::string>{"1", "2", "3", "4"}));

    // The array flag on an object bag does not turn on numbering. An empty name is refused, and
    // "17" is an ordinary name that can be taken once.
    const auto named = Bag(LY_PROPERTYBAGTYPE_OBJECT, true);
    EXPECT_EQ(ResultOf([&] { named->CreateProperty("", LY_PROPERTYFLAG_NONE); }), LY_RESULT_INVALIDPROPERTYNAME);
    named->CreateProperty("17", LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(ResultOf([&] { named->CreateProperty("17", LY_PROPERTYFLAG_NONE); }), LY_RESULT_DUPLICATEPROPERTY);
}

TEST_F(PropertyBagTest, CopyOfAnArrayBagStartsItsCounterOver) {
    const auto bag = Bag(LY_PROPERTYBAGTYPE_ARRAY);
    for (int i = 0; i < 2; ++i) bag->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetIntegerValue(i);

    const auto copy = PropertyBag::CreateFrom(context, bag);
    EXPECT_EQ(copy->GetBagType(), LY_PROPERTYBAGTYPE_ARRAY);
    EXPECT_TRUE(copy->IsArray());
    EXPECT_EQ(NamesOf(*copy), (std::vector<std::string>{"1", "2"}));
    // The copy holds "1" and "2" but counts from the beginning, so the first two attempts collide
    // with the copied names. Each refused attempt still moves the counter on, which is why the
    // third one gets "3".
    EXPECT_EQ(ResultOf([&] { copy->CreateProperty("", LY_PROPERTYFLAG_NONE); }), LY_RESULT_DUPLICATEPROPERTY);
    EXPECT_EQ(ResultOf([&] { copy->CreateProperty("", LY_PROPERTYFLAG_NONE); }), LY_RESULT_DUPLICATEPROPERTY);
    EXPECT_EQ(ResultOf([&] { copy->CreateProperty("", LY_PROPERTYFLAG_NONE); }), LY_RESULT_OK);
    EXPECT_EQ(NamesOf(*copy).back(), "3");

    // A source of another class has no bag type or array flag to take over, so the new bag gets
    // the defaults.
    const auto fromOtherClass = PropertyBag::CreateFrom(context, LyraTest::TestObject::Create(context));
    EXPECT_EQ(fromOtherClass->GetBagType(), LY_PROPERTYBAGTYPE_OBJECT);
    EXPECT_FALSE(fromOtherClass->IsArray());
}

TEST_F(PropertyBagTest, ContextCreatesObjectsThroughItsFactories) {
    const auto source = Bag(LY_PROPERTYBAGTYPE_OBJECT, true);
    source->CreateProperty("a", LY_PROPERTYFLAG_NONE)->SetRealValue(1.5);
    const auto made = context->CreateObject(LY_INTERACTIONOBJECTTYPE_PROPERTYBAG, source);
    // This has to stop the test on a mismatch, because the static_cast below is valid only for a
    // property bag.
    ASSERT_EQ(made->GetType(), LY_INTERACTIONOBJECTTYPE_PROPERTYBAG);
    EXPECT_TRUE(static_cast<PropertyBag&>(*made).IsArray());
    EXPECT_EQ(Find(*made, "a")->GetRealValue(), 1.5);
}

TEST_F(PropertyBagTest, CopyPropertiesMergesSharesAndRemoves) {
    const auto nested = Bag();
    const auto source = Bag();
    // This property is left without a value. Merging it removes the destination's property of the
    // same name instead of emptying it.
    source->CreateProperty("ClientMode", LY_PROPERTYFLAG_NONE);
    source->CreateProperty("Count", LY_PROPERTYFLAG_NONE)->SetIntegerValue(3);
    source->CreateProperty("Nested", LY_PROPERTYFLAG_NONE)->SetObjectValue(nested);

    const auto destination = Bag();
    destination->CreateProperty("ClientMode", LY_PROPERTYFLAG_NONE)->SetStringValue("mode");
    // Type and flags both differ from the source here, so the merge must replace a string by an
    // integer and yet leave the flags alone.
    destination->CreateProperty("Count", LY_PROPERTYFLAG_CUSTOMCOPY)->SetStringValue("old");
    destination->CreateProperty("Kept", LY_PROPERTYFLAG_NONE)->SetIntegerValue(1);

    Lyra::CopyProperties(*source, *destination);
    // Properties that were already there keep their places, and "Nested", the new one, goes to the
    // end.
    EXPECT_EQ(NamesOf(*destination), (std::vector<std::string>{"Count", "Kept", "Nested"}));
    Property* count = Find(*destination, "Count");
    EXPECT_EQ(count->GetIntegerValue(), 3);
    EXPECT_EQ(count->flags, LY_PROPERTYFLAG_CUSTOMCOPY) << "existing properties keep their flags";
    EXPECT_EQ(Find(*destination, "Kept")->GetIntegerValue(), 1);

    const auto shared = Find(*destination, "Nested")->GetObjectValue();
    EXPECT_EQ(shared, nested) << "object values are shared, not copied";
    // The property is added after the merge and still shows up through the destination, which a
    // copied bag would not allow.
    nested->CreateProperty("Late", LY_PROPERTYFLAG_NONE);
    EXPECT_NE(Find(*shared, "Late"), nullptr);
}

TEST_F(PropertyBagTest, CopyPropertiesStopsAtTheFirstRefusalAndKeepsWhatItMerged) {
    const auto numbered = Bag(LY_PROPERTYBAGTYPE_OBJECT, true);
    numbered->CreateProperty("1", LY_PROPERTYFLAG_NONE)->SetIntegerValue(1);
    // The array bag already has a "1", so merging that name only sets its value. "named" would
    // have to be created, which an array bag refuses, and the value merged before it is not rolled
    // back.
    numbered->CreateProperty("named", LY_PROPERTYFLAG_NONE)->SetIntegerValue(2);
    const auto array = Bag(LY_PROPERTYBAGTYPE_ARRAY);
    array->CreateProperty("", LY_PROPERTYFLAG_NONE);

    EXPECT_EQ(ResultOf([&] { Lyra::CopyProperties(*numbered, *array); }), LY_RESULT_INVALIDPROPERTYNAME);
    EXPECT_EQ(NamesOf(*array), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Find(*array, "1")->GetIntegerValue(), 1);
}

// Short lists are scanned, long ones indexed; both must find the same.
TEST_F(PropertyBagTest, FindsEveryNameAndTheFirstOfDuplicatesAtAnyLength) {
    for (const int count : {3, 15, 16, 40, 200}) {
        SCOPED_TRACE(count);
        const auto bag = Bag();
        Property* literal = bag->AddLiteralProperty(Lyra::LY_LITERAL_HEADER, LY_PROPERTYFLAG_NONE);
        std::vector<Property*> added;
        for (int i = 0; i < count; ++i) added.push_back(bag->AddNamedProperty("p" + std::to_string(i), {}));
        // Unlike CreateProperty, this call accepts a name that is already taken, so the list now
        // holds two properties called "p0". With the literal in front, a count of 15 gives 17
        // entries.
        Property* duplicate = bag->AddNamedProperty("p0", LY_PROPERTYFLAG_NONE);
        EXPECT_EQ(Find(*bag, "Header"), literal);
        for (int i = 0; i < count; ++i) EXPECT_EQ(Find(*bag, "p" + std::to_string(i)), added[i]) << i;
        EXPECT_EQ(Find(*bag, "p" + std::to_string(count)), nullptr);
        // The string is four characters long, but the lookup ends at the embedded zero and so
        // finds "p1".
        EXPECT_EQ(Find(*bag, std::string("p1\0x", 4)), count > 1 ? added[1] : nullptr) << "names are C strings";

        // Removing shortens the list below the index and back.
        for (int i = 1; i < count; i += 2) bag->RemoveProperty("p" + std::to_string(i));
        // Builds the expected order after the odd names are gone. For a count of 3 that is
        // "Header", "p0", "p2" and the second "p0", which was added last.
        std::vector<std::string> left = {"Header"};
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0) left.push_back("p" + std::to_string(i));
            if (i > 0) EXPECT_EQ(Find(*bag, "p" + std::to_string(i)), i % 2 == 1 ? nullptr : added[i]) << i;
        }
        left.emplace_back("p0");
        EXPECT_EQ(NamesOf(*bag), left) << "the list keeps its order";
        // Only the first property of the name is removed, so the lookup must move on to the second
        // one.
        bag->RemoveProperty("p0");
        EXPECT_EQ(Find(*bag, "p0"), duplicate) << "the later property of the name is found once the first is gone";
    }
}

// A checked creation into a long list finds the free place in the index with
// the same probe that looks for the name: every length around the index's
// start and growths must still refuse each name taken and find each made.
TEST_F(PropertyBagTest, CreatingRefusesEveryTakenNameAndFindsEveryMadeOneAtAnyLength) {
    for (const int count : {15, 16, 17, 32, 33, 200}) {
        SCOPED_TRACE(count);
        const auto bag = Bag();
        std::vector<Property*> made;
        // Nothing else is added here, so the list is exactly as long as the count. The kept
        // pointers must stay valid while the list and its index grow.
        for (int i = 0; i < count; ++i) made.push_back(bag->CreateProperty("p" + std::to_string(i), {}));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(ResultOf([&] { bag->CreateProperty("p" + std::to_string(i), {}); }), LY_RESULT_DUPLICATEPROPERTY)
                << i;
            EXPECT_EQ(Find(*bag, "p" + std::to_string(i)), made[i]) << i;
        }
        // Shows that none of the refused attempts left an entry behind.
        EXPECT_EQ(bag->GetPropertyCount(), count);
    }
}

// Several made under one lock of the table end as one at a time would: the
// first refusal stops them, the ones before it stay, in order, and with the
// numbers they were given.
TEST_F(PropertyBagTest, SeveralMadeAtOnceStopAtTheFirstRefusal) {
    struct Case {
        std::vector<const char*> names;
        LY_RESULT result;
        std::vector<std::string> listed;
    };
    // In the third case "X" and "Y" are made, "Taken" is refused and "Z" is not made. In the last
    // case the second "X" collides with one made in the same call, so names must be checked
    // against the batch as well as the bag.
    const Case cases[] = {
        {{"X", "Y", "Width", "IsSmallItemDetectionEnabled"},
         LY_RESULT_OK,
         {"Taken", "X", "Y", "Width", "IsSmallItemDetectionEnabled"}},
        {{"X", "", "Y"}, LY_RESULT_INVALIDPROPERTYNAME, {"Taken", "X"}},
        {{"X", "Y", "Taken", "Z"}, LY_RESULT_DUPLICATEPROPERTY, {"Taken", "X", "Y"}},
        {{"X", "X"}, LY_RESULT_DUPLICATEPROPERTY, {"Taken", "X"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.listed.size());
        const auto bag = Bag();
        bag->CreateProperty("Taken", LY_PROPERTYFLAG_NONE);
        std::vector<Lyra::NumberProperty> numbers;
        for (size_t i = 0; i < each.names.size(); ++i) {
            // Even positions are real and odd ones integer, with the position plus one as the
            // value: "X" gets 1.0, "Y" gets 2, "Width" gets 3.0.
            numbers.push_back({each.names[i], i % 2 == 0 ? LY_PROPERTYVALUETYPE_REAL : LY_PROPERTYVALUETYPE_INTEGER,
                               static_cast<double>(i) + 1});
        }
        EXPECT_EQ(ResultOf([&] { Lyra::AddNumberProperties(*bag, numbers); }), each.result);
        EXPECT_EQ(NamesOf(*bag), each.listed);
        // The first listed name is "Taken", which was there before, so the property made from
        // entry i is listed at i + 1.
        for (size_t i = 0; i + 1 < each.listed.size(); ++i) {
            const Property* made = Find(*bag, each.listed[i + 1]);
            if (i % 2 == 0) {
                EXPECT_EQ(made->GetRealValue(), static_cast<double>(i) + 1) << i;
            } else {
                EXPECT_EQ(made->GetIntegerValue(), static_cast<int>(i) + 1) << i;
            }
        }
    }

    const auto array = Bag(LY_PROPERTYBAGTYPE_ARRAY);
    const char* unnamed[] = {"", ""};
    Property* made[2] = {};
    array->CreateProperties(unnamed, LY_PROPERTYFLAG_NONE, made);
    EXPECT_EQ(NamesOf(*array), (std::vector<std::string>{"1", "2"}));
    // The unnamed entry is made first and gets "3"; it stays when "A" is refused after it.
    const char* named[] = {"", "A"};
    EXPECT_EQ(ResultOf([&] { array->CreateProperties(named, LY_PROPERTYFLAG_NONE, made); }),
              LY_RESULT_INVALIDPROPERTYNAME);
    EXPECT_EQ(NamesOf(*array), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(PropertyBagTest, NamedPropertyOperations) {
    const auto bag = Bag();
    EXPECT_EQ(ResultOf([&] { Lyra::GetStringProperty(*bag, "Name"); }), LY_RESULT_NOTFOUND);
    EXPECT_EQ(ResultOf([&] { Lyra::GetObjectProperty(*bag, "Child"); }), LY_RESULT_NOTFOUND);

    bag->CreateProperty("Name", LY_PROPERTYFLAG_NONE)->SetIntegerValue(5);
    EXPECT_EQ(ResultOf([&] { Lyra::GetStringProperty(*bag, "Name"); }), LY_RESULT_INVALIDPROPERTYTYPE);
    // Setting replaces the integer by a string in the existing property, whereas reading the wrong
    // type was refused just above.
    Lyra::SetStringProperty(*bag, "Name", "text");
    EXPECT_EQ(Lyra::GetStringProperty(*bag, "Name"), "text");
    EXPECT_EQ(Find(*bag, "Name")->valueType, LY_PROPERTYVALUETYPE_STRING);

    // A property that exists without a value reads as a null object, while an absent one gives the
    // not-found result.
    bag->CreateProperty("Child", LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(Lyra::GetObjectProperty(*bag, "Child"), nullptr);
    const auto child = Bag();
    Lyra::SetObjectProperty(*bag, "Child", child);
    // "New" does not exist yet, so the setter creates it, without flags.
    Lyra::SetObjectProperty(*bag, "New", child);
    EXPECT_EQ(Lyra::GetObjectProperty(*bag, "Child"), child);
    EXPECT_EQ(Lyra::GetObjectProperty(*bag, "New"), child);
    EXPECT_EQ(Find(*bag, "New")->flags, LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(ResultOf([&] { Lyra::GetObjectProperty(*bag, "Name"); }), LY_RESULT_INVALIDPROPERTYTYPE);

    const auto array = Bag(LY_PROPERTYBAGTYPE_ARRAY);
    // As the setter has to create the property, the array bag's refusal of names reaches its
    // caller.
    EXPECT_EQ(ResultOf([&] { Lyra::SetStringProperty(*array, "Name", "x"); }), LY_RESULT_INVALIDPROPERTYNAME);
}

}  // namespace
