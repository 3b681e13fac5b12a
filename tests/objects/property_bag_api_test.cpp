// Property bags and property lists through their entry points: making bags,
// naming in array bags, finding, listing by the size protocol, merging.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/property_bag.h"
#include "objects/property_handle.h"
#include "tests/objects/object_api_fixture.h"

using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

std::string NameOf(const lyProperty* property) { return Lyra::PropertyFromHandle(property)->GetName(); }

// Reads the names through the internal object in the order it keeps them, so checks of order do
// not lean on lyGetProperties, which is itself under test.
std::vector<std::string> Names(LY_CONSTHANDLE object) {
    std::vector<std::string> names;
    for (const Lyra::Property* property : Lyra::ObjectFromHandle(object)->GetProperties()) {
        names.push_back(property->GetName());
    }
    return names;
}

// Adds an object that is not a bag, for the refusals of other classes and for the way a built-in
// property differs from a created one.
class PropertyBagApi : public ObjectApiTest {
protected:
    // An object of another class, with a built-in "Data", held by the fixture.
    LY_HANDLE MakeBehavior() { return Hold(FakeBehavior::Create(Context())->GetHandle()); }
};

}  // namespace

// The expected names show the order of checks where several arguments are bad. lyCreatePropertyBag
// looks at the type first, then the output pointer, then the context. lyCopyProperties names the
// target first although the source is its first parameter. An empty name gets through the argument
// checks of lyCreateProperty, since array bags need it, while lyRemoveProperty and lyGetProperty
// refuse it at once.
TEST_F(PropertyBagApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE bag = MakeBag();
    LY_HANDLE notEmpty = bag;
    LY_HANDLE out = LY_EMPTY_HANDLE;
    lyProperty* property = nullptr;
    LY_PROPERTYBAGTYPE type{};
    int size = 1;
    // The only object made while the table runs is the behavior in the lyGetPropertyBagType row,
    // which the fixture holds, so the count must end exactly one higher.
    const int liveBefore = Context()->GetLiveObjectCount();
    ExpectRefused({
        {"lyCreatePropertyBag", "type", "The argument was an invalid LY_PROPERTYBAGTYPE.",
         [] { return lyCreatePropertyBag(nullptr, nullptr, static_cast<LY_PROPERTYBAGTYPE>(0)); }},
        {"lyCreatePropertyBag", "type", "The argument was an invalid LY_PROPERTYBAGTYPE.",
         [] { return lyCreatePropertyBag(nullptr, nullptr, static_cast<LY_PROPERTYBAGTYPE>(3)); }},
        {"lyCreatePropertyBag", "phBag", "The argument was NULL.",
         [] { return lyCreatePropertyBag(nullptr, nullptr, LY_PROPERTYBAGTYPE_OBJECT); }},
        {"lyCreatePropertyBag", "phBag", "The argument was not an empty handle which is required for assignment.",
         [&] { return lyCreatePropertyBag(context, &notEmpty, LY_PROPERTYBAGTYPE_OBJECT); }},
        {"lyCreatePropertyBag", "hContext", "The handle must be a valid Context",
         [&] { return lyCreatePropertyBag(reinterpret_cast<lyContext*>(bag), &out, LY_PROPERTYBAGTYPE_ARRAY); }},
        {"lyGetPropertyBagType", "pType", "The argument was NULL.",
         [] { return lyGetPropertyBagType(nullptr, nullptr); }},
        {"lyGetPropertyBagType", "hBag", "The handle must be a valid PropertyBag",
         [&] { return lyGetPropertyBagType(MakeBehavior(), &type); }},
        {"lyCreateProperty", "propertyName", "The argument was NULL.",
         [] { return lyCreateProperty(nullptr, nullptr, nullptr); }},
        {"lyCreateProperty", "phProperty", "The argument was NULL.",
         [] { return lyCreateProperty(nullptr, nullptr, "a"); }},
        {"lyCreateProperty", "hObject", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyCreateProperty(nullptr, &property, ""); }},
        {"lyRemoveProperty", "propertyName", "The argument was NULL.",
         [] { return lyRemoveProperty(nullptr, nullptr); }},
        {"lyRemoveProperty", "propertyName", "The argument was empty string.",
         [&] { return lyRemoveProperty(bag, ""); }},
        {"lyRemoveProperty", "hObject", "The handle must be a valid interaction object.",
         [&] { return lyRemoveProperty(reinterpret_cast<LY_HANDLE>(context), "a"); }},
        {"lyGetProperty", "propertyName", "The argument was empty string.",
         [] { return lyGetProperty(nullptr, nullptr, ""); }},
        {"lyGetProperty", "phProperty", "The argument was NULL.", [] { return lyGetProperty(nullptr, nullptr, "a"); }},
        {"lyGetProperty", "hObject", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyGetProperty(nullptr, &property, "a"); }},
        {"lyGetProperties", "pPropertiesSize", "The argument was NULL.",
         [] { return lyGetProperties(nullptr, nullptr, nullptr); }},
        {"lyGetProperties", "phProperties", "The argument was a NULL ptr but size was not 0.",
         [&] { return lyGetProperties(bag, nullptr, &size); }},
        {"lyGetProperties", "hObject", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyGetProperties(nullptr, &property, &size); }},
        {"lyCopyProperties", "hTargetObject", "The handle must not be LY_EMPTY_HANDLE.",
         [] { return lyCopyProperties(nullptr, nullptr); }},
        {"lyCopyProperties", "hSourceObject", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyCopyProperties(nullptr, bag); }},
    });
    EXPECT_EQ(Context()->GetLiveObjectCount(), liveBefore + 1) << "only the test object was made";
    // Refused creations leave the output variable alone, whether it was occupied or empty.
    EXPECT_EQ(notEmpty, bag);
    EXPECT_EQ(out, LY_EMPTY_HANDLE);
    EXPECT_EQ(size, 1);
}

TEST_F(PropertyBagApi, ANewBagHasItsTypeOneHandleAndItsContext) {
    for (LY_PROPERTYBAGTYPE type : {LY_PROPERTYBAGTYPE_OBJECT, LY_PROPERTYBAGTYPE_ARRAY}) {
        // Counted anew in each round, so that each type is measured from its own start.
        const int liveBefore = Context()->GetLiveObjectCount();
        LY_HANDLE bag = NewBag(type);
        EXPECT_EQ(Context()->GetLiveObjectCount(), liveBefore + 1);
        LY_PROPERTYBAGTYPE read{};
        EXPECT_EQ(lyGetPropertyBagType(bag, &read), LY_RESULT_OK);
        EXPECT_EQ(read, type);
        const auto* object = Lyra::ObjectFromHandle(bag);
        EXPECT_EQ(object->GetHandleCount(), 1);
        EXPECT_EQ(Lyra::ContextHandleOf(object->GetContext().get()), context);
        // The cast down is valid because the object was just created as a property bag.
        EXPECT_EQ(static_cast<const Lyra::PropertyBag*>(object)->IsArray(), type == LY_PROPERTYBAGTYPE_ARRAY);
        EXPECT_EQ(lyReleaseObject(&bag), LY_RESULT_OK);
        EXPECT_EQ(Context()->GetLiveObjectCount(), liveBefore);
    }
}

// Numbers come from a running counter, not from the number of properties. After 1, 2 and 3,
// removing 2 leaves two properties, and a number taken from the count would be 3, which is in use;
// the counter gives 4. The refused Width in between has not used up a number.
TEST_F(PropertyBagApi, ArrayBagsNameTheirPropertiesAndNeverReuseANumber) {
    LY_HANDLE array = MakeBag(LY_PROPERTYBAGTYPE_ARRAY);
    for (int i = 0; i < 3; ++i) AddProperty(array, "");
    EXPECT_THAT(Names(array), ElementsAre("1", "2", "3"));

    lyProperty* property = nullptr;
    EXPECT_EQ(lyCreateProperty(array, &property, "Width"), LY_RESULT_INVALIDPROPERTYNAME);
    EXPECT_EQ(LogMessages().back(), "Invalid property name @ lyCreateProperty");
    EXPECT_EQ(property, nullptr);

    EXPECT_EQ(lyRemoveProperty(array, "2"), LY_RESULT_OK);
    EXPECT_EQ(NameOf(AddProperty(array, "")), "4");
    EXPECT_THAT(Names(array), ElementsAre("1", "3", "4"));
}

TEST_F(PropertyBagApi, ObjectBagsRefuseEmptyAndDuplicateNames) {
    LY_HANDLE bag = MakeBag();
    lyProperty* property = nullptr;
    // An empty name asks an array bag for a number, but an object bag has none to give and refuses
    // it.
    EXPECT_EQ(lyCreateProperty(bag, &property, ""), LY_RESULT_INVALIDPROPERTYNAME);
    lyProperty* width = AddProperty(bag, "Width");
    EXPECT_EQ(lyCreateProperty(bag, &property, "Width"), LY_RESULT_DUPLICATEPROPERTY);
    EXPECT_EQ(LogMessages().back(), "Duplicate property @ lyCreateProperty");
    EXPECT_EQ(property, nullptr);
    AddProperty(bag, "width");  // names are case-sensitive

    LY_PROPERTYVALUETYPE type{};
    // Starts at another value, so that reading NONE proves the call wrote it.
    LY_PROPERTYFLAGS flags = LY_PROPERTYFLAG_CUSTOMCOPY;
    EXPECT_EQ(lyGetPropertyValueType(width, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_PROPERTYVALUETYPE_EMPTY);
    EXPECT_EQ(lyGetPropertyFlags(width, &flags), LY_RESULT_OK);
    EXPECT_EQ(flags, LY_PROPERTYFLAG_NONE);
}

TEST_F(PropertyBagApi, FindingAMissingNameIsAQuietMiss) {
    LY_HANDLE object = MakeBehavior();
    lyProperty* created = AddProperty(object, "Mine");
    lyProperty* found = nullptr;
    EXPECT_EQ(lyGetProperty(object, &found, "Mine"), LY_RESULT_OK);
    EXPECT_EQ(found, created);
    EXPECT_EQ(lyGetProperty(object, &found, "Data"), LY_RESULT_OK) << "literal names are found by their text";
    EXPECT_EQ(NameOf(found), "Data");

    // A miss is an ordinary answer, so unlike a refusal it must add no line to the log.
    const size_t lines = environment.log.Lines().size();
    // Starts as a real handle, so a call that cleared it on a miss would show.
    lyProperty* untouched = created;
    // Differs from Mine only in case.
    EXPECT_EQ(lyGetProperty(object, &untouched, "mine"), LY_RESULT_NOTFOUND);
    EXPECT_EQ(untouched, created);
    EXPECT_EQ(environment.log.Lines().size(), lines);
}

// A created property goes away when removed, but the built-in Data keeps its place and only loses
// the value 3. The same handle comes back from a later lookup, so handles kept to it remain good.
TEST_F(PropertyBagApi, RemovingAMissingNameSucceedsAndABuiltInPropertyOnlyEmpties) {
    LY_HANDLE object = MakeBehavior();
    EXPECT_EQ(lyRemoveProperty(object, "Nothing"), LY_RESULT_OK);
    lyProperty* data = nullptr;
    ASSERT_EQ(lyGetProperty(object, &data, "Data"), LY_RESULT_OK);
    ASSERT_EQ(lySetPropertyValueAsInteger(data, 3), LY_RESULT_OK);
    EXPECT_EQ(lyRemoveProperty(object, "Data"), LY_RESULT_OK);
    lyProperty* again = nullptr;
    EXPECT_EQ(lyGetProperty(object, &again, "Data"), LY_RESULT_OK) << "its class still refers to it";
    EXPECT_EQ(again, data);
    LY_PROPERTYVALUETYPE type{};
    EXPECT_EQ(lyGetPropertyValueType(again, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_PROPERTYVALUETYPE_EMPTY);
}

TEST_F(PropertyBagApi, ListingFollowsTheSizeProtocolInInsertionOrder) {
    LY_HANDLE bag = MakeBag();
    const std::vector<lyProperty*> created = {AddProperty(bag, "z"), AddProperty(bag, "a"), AddProperty(bag, "m")};
    // Its own address serves as a value no property handle can have, so any slot the call writes
    // stands out.
    lyProperty* marker = reinterpret_cast<lyProperty*>(&marker);
    std::vector<lyProperty*> buffer(5, marker);

    int size = 0;
    EXPECT_EQ(lyGetProperties(bag, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 3);
    // With a buffer given, sizes below 3 are too small, a negative one included; the call writes
    // the size needed and no partial list.
    for (int given : {2, 0, -1}) {
        size = given;
        EXPECT_EQ(lyGetProperties(bag, buffer.data(), &size), LY_RESULT_BUFFERTOOSMALL) << given;
        EXPECT_EQ(size, 3);
        EXPECT_THAT(buffer, ::testing::Each(marker));
    }
    // The size goes in as the room in the buffer and comes out as the number of handles written,
    // so 5 becomes 3 and the last two slots keep the marker.
    size = 5;
    EXPECT_EQ(lyGetProperties(bag, buffer.data(), &size), LY_RESULT_OK);
    EXPECT_EQ(size, 3);
    EXPECT_THAT(buffer, ElementsAre(created[0], created[1], created[2], marker, marker));

    LY_HANDLE empty = MakeBag();
    // Size 0 was too small for three properties but is enough for none.
    size = 0;
    EXPECT_EQ(lyGetProperties(empty, buffer.data(), &size), LY_RESULT_OK);
    EXPECT_EQ(size, 0);
    // A buffer too small counts as part of the protocol and logs nothing.
    EXPECT_EQ(LogMessages().size(), 0u);
}

// The target starts with X and N. The empty X of the source removes the target's X although that
// held 1; N trades its text for 7 in place; Child is missing and goes at the end, which gives N,
// Child.
TEST_F(PropertyBagApi, MergingRemovesEmptiesAndSharesValues) {
    LY_HANDLE source = MakeBag();
    LY_HANDLE target = MakeBag();
    LY_HANDLE child = MakeBag();
    AddProperty(source, "X");  // empty
    lySetPropertyValueAsInteger(AddProperty(source, "N"), 7);
    lySetPropertyValueAsObject(AddProperty(source, "Child"), child);
    lyProperty* targetX = AddProperty(target, "X");
    lySetPropertyValueAsInteger(targetX, 1);
    lyProperty* targetN = AddProperty(target, "N");
    lySetPropertyValueAsString(targetN, "old");

    EXPECT_EQ(lyCopyProperties(source, target), LY_RESULT_OK);
    EXPECT_THAT(Names(target), ElementsAre("N", "Child"));
    int number = 0;
    lyProperty* property = nullptr;
    ASSERT_EQ(lyGetProperty(target, &property, "N"), LY_RESULT_OK);
    EXPECT_EQ(property, targetN) << "an existing property takes the value";
    EXPECT_EQ(lyGetPropertyValueAsInteger(property, &number), LY_RESULT_OK);
    EXPECT_EQ(number, 7);

    // The object is shared, not copied: a change through either side shows in both.
    ASSERT_EQ(lyGetProperty(target, &property, "Child"), LY_RESULT_OK);
    LY_HANDLE viaTarget = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyGetPropertyValueAsObject(property, &viaTarget), LY_RESULT_OK);
    Hold(viaTarget);
    // The same handle as for the object put into the source, so the merge has made no second
    // object.
    EXPECT_EQ(viaTarget, child);
    lySetPropertyValueAsReal(AddProperty(viaTarget, "Seen"), 1.5);
    EXPECT_THAT(Names(child), ElementsAre("Seen"));

    // An empty source property only removes: when the target has no such name, none is created.
    LY_HANDLE withoutX = MakeBag();
    lySetPropertyValueAsInteger(AddProperty(withoutX, "Y"), 2);
    LY_HANDLE onlyEmptyX = MakeBag();
    AddProperty(onlyEmptyX, "X");
    EXPECT_EQ(lyCopyProperties(onlyEmptyX, withoutX), LY_RESULT_OK);
    EXPECT_THAT(Names(withoutX), ElementsAre("Y"));
}

// Merging works property by property with no rollback. The source's 1 matches the name the array
// gave its first property, so its value 10 goes in without creating anything. The next name would
// have to be created, which an array bag refuses, and the 10 stays.
TEST_F(PropertyBagApi, MergingIntoAnArrayBagStopsAtTheFirstNewName) {
    LY_HANDLE array = MakeBag(LY_PROPERTYBAGTYPE_ARRAY);
    lyProperty* first = AddProperty(array, "");
    LY_HANDLE source = MakeBag();
    lySetPropertyValueAsInteger(AddProperty(source, "1"), 10);
    lySetPropertyValueAsInteger(AddProperty(source, "name"), 20);
    EXPECT_EQ(lyCopyProperties(source, array), LY_RESULT_INVALIDPROPERTYNAME);
    int number = 0;
    EXPECT_EQ(lyGetPropertyValueAsInteger(first, &number), LY_RESULT_OK) << "merged before the refusal";
    EXPECT_EQ(number, 10);
    EXPECT_THAT(Names(array), ElementsAre("1"));
}
