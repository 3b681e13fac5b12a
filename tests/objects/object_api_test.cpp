// The generic object family through its entry points: releasing handles,
// the owning context, the text form and the type, with their checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/common/address_text.h"
#include "objects/property_handle.h"
#include "objects/text_format.h"
#include "tests/objects/object_api_fixture.h"

using namespace LyraTest;

namespace {

// Returns a weak pointer so that watching does not itself keep the object alive. Call it while the
// handle is still good; afterwards expired() tells whether the object is gone.
std::weak_ptr<const Lyra::IInteractionObject> Watch(LY_CONSTHANDLE handle) {
    return Lyra::ObjectFromHandle(handle)->GetSharedPtr();
}

// Counts handles only. Shared references, such as a property holding the object, are not part of
// it, so an object can live on with a count of 0.
int HandleCount(LY_CONSTHANDLE handle) { return Lyra::ObjectFromHandle(handle)->GetHandleCount(); }

// Asks for the size first, then fetches. The size includes the closing NUL, so a text of 5
// characters gives 6, and pop_back drops the NUL that the std::string would otherwise keep as a
// character.
std::string FormatText(LY_CONSTHANDLE handle) {
    // Must start at 0: a NULL text with any other size is refused as an invalid argument.
    int size = 0;
    EXPECT_EQ(lyFormatObjectAsText(handle, nullptr, &size), LY_RESULT_OK);
    std::string text(static_cast<size_t>(size), '\0');
    EXPECT_EQ(lyFormatObjectAsText(handle, text.data(), &size), LY_RESULT_OK);
    text.pop_back();
    return text;
}

using ObjectApi = ObjectApiTest;

}  // namespace

// Several rows pass more than one bad argument, and the parameter named in the log shows which
// check ran first. With everything NULL, lyGetContext reports phContext before hObject, and
// lyFormatObjectAsText reports pTextSize before the handle.
TEST_F(ObjectApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE bag = MakeBag();
    lyProperty* property = AddProperty(bag, "p");
    // Both are live handles of the wrong kind, so they are refused for what they are and not for
    // being dead.
    auto* contextAsObject = reinterpret_cast<LY_HANDLE>(context);
    auto* propertyAsObject = reinterpret_cast<LY_HANDLE>(property);
    // Carries a property bag's tag with the alive mark cleared, so only liveness is wrong with it.
    // It must stay in scope until the calls below have run.
    DeadHeader dead(LY_OBJECT_TAG_BASE | LY_INTERACTIONOBJECTTYPE_PROPERTYBAG);
    LY_HANDLE deadHandle = dead.Handle<LY_HANDLE>();
    lyContext* found = nullptr;
    LY_INTERACTIONOBJECTTYPE type{};
    // A size of 5 with a NULL text trips the text check, while zero passes it and lets the call
    // get as far as the handle check.
    int size = 5;
    int zero = 0;
    const std::string notObject = "The handle must be a valid interaction object.";
    ExpectRefused({
        {"lyReleaseObject", "phObject", "The argument was NULL.", [] { return lyReleaseObject(nullptr); }},
        {"lyReleaseObject", "phObject", notObject, [&] { return lyReleaseObject(&contextAsObject); }},
        {"lyReleaseObject", "phObject", "The object is no longer alive! handle: " + Lyra::FormatAddress(&dead),
         [&] { return lyReleaseObject(&deadHandle); }},
        {"lyGetContext", "phContext", "The argument was NULL.", [] { return lyGetContext(nullptr, nullptr); }},
        {"lyGetContext", "hObject", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyGetContext(nullptr, &found); }},
        {"lyGetContext", "hObject", notObject, [&] { return lyGetContext(propertyAsObject, &found); }},
        {"lyFormatObjectAsText", "pTextSize", "The argument was NULL.",
         [] { return lyFormatObjectAsText(nullptr, nullptr, nullptr); }},
        {"lyFormatObjectAsText", "pText", "The argument was a NULL string but size was not 0.",
         [&] { return lyFormatObjectAsText(nullptr, nullptr, &size); }},
        {"lyFormatObjectAsText", "hObject", notObject,
         [&] { return lyFormatObjectAsText(contextAsObject, nullptr, &zero); }},
        {"lyGetObjectType", "phObjectType", "The argument was NULL.", [] { return lyGetObjectType(nullptr, nullptr); }},
        {"lyGetObjectType", "hObject", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyGetObjectType(nullptr, &type); }},
        {"lyGetObjectTypeName", "pObjectTypeNameSize", "The argument was NULL.",
         [] { return lyGetObjectTypeName(nullptr, nullptr, nullptr); }},
        {"lyGetObjectTypeName", "pObjectTypeName", "The argument was a NULL string but size was not 0.",
         [&] { return lyGetObjectTypeName(bag, nullptr, &size); }},
        {"lyGetObjectTypeName", "hObject", "The object is no longer alive! handle: " + Lyra::FormatAddress(&dead),
         [&] { return lyGetObjectTypeName(deadHandle, nullptr, &zero); }},
    });
    // This differs from a buffer that is too small, where the needed size is written back.
    EXPECT_EQ(size, 5) << "a refused call writes no size";
}

TEST_F(ObjectApi, ReleaseEmptiesTheVariableAndASecondReleaseIsRefused) {
    LY_HANDLE bag = NewBag();
    const auto watched = Watch(bag);
    EXPECT_EQ(HandleCount(bag), 1);
    // Takes the variable's address so that it can empty it. The second release below therefore
    // meets LY_EMPTY_HANDLE and gets the empty-handle text, not the dead-object one.
    EXPECT_EQ(lyReleaseObject(&bag), LY_RESULT_OK);
    EXPECT_EQ(bag, LY_EMPTY_HANDLE);
    EXPECT_TRUE(watched.expired()) << "the last handle of an object nothing else holds destroys it";
    EXPECT_EQ(lyReleaseObject(&bag), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(LogMessages().back(),
              InvalidArgumentLine("lyReleaseObject", "phObject", "The handle must not be LY_EMPTY_HANDLE."));
}

// A copy of a released handle, and a property handle kept from a released
// object, are refused with the dead-handle text instead of being read.
TEST_F(ObjectApi, HandlesKeptPastTheirObjectAreRefused) {
    LY_HANDLE bag = NewBag();
    // Copied before the release, because lyReleaseObject empties only the variable it is given;
    // this copy keeps the old value.
    const LY_HANDLE stale = bag;
    lyProperty* property = AddProperty(bag, "kept");
    ASSERT_EQ(lyReleaseObject(&bag), LY_RESULT_OK);
    const std::string dead = "The object is no longer alive! handle: ";
    // A refused object handle is reported by its address alone, while a property handle also gets
    // ", type: Property" appended.
    ExpectRefused({
        {"lyCreateProperty", "hObject", dead + Lyra::FormatAddress(stale),
         [&] {
             lyProperty* added = nullptr;
             return lyCreateProperty(stale, &added, "other");
         }},
        {"lyGetPropertyValueAsInteger", "hProperty", dead + Lyra::FormatAddress(property) + ", type: Property",
         [&] {
             int value = 0;
             return lyGetPropertyValueAsInteger(property, &value);
         }},
    });
}

// An interactor keeps its built-in properties inside itself: their handles
// are good while it lives, also past its snapshot, and refused once it ends.
TEST_F(ObjectApi, BuiltInPropertyHandlesLiveAndEndWithTheirInteractor) {
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateSnapshot(context, &snapshot), LY_RESULT_OK);
    LY_HANDLE interactor = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateInteractor(snapshot, &interactor, "a", "p", "w"), LY_RESULT_OK);
    lyProperty* id = nullptr;
    lyProperty* z = nullptr;
    ASSERT_EQ(lyGetProperty(interactor, &id, "Id"), LY_RESULT_OK);
    ASSERT_EQ(lyGetProperty(interactor, &z, "Z"), LY_RESULT_OK);
    // The interactor has a handle of its own, so it and the two property handles must keep working
    // after this.
    ASSERT_EQ(lyReleaseObject(&snapshot), LY_RESULT_OK);
    char text[8] = {};
    int size = sizeof(text);
    EXPECT_EQ(lyGetPropertyValueAsString(id, text, &size), LY_RESULT_OK);
    EXPECT_STREQ(text, "a");
    // Gives Z a value first, so that the EMPTY type read below comes from the removal and not from
    // a property that was never set.
    EXPECT_EQ(lySetPropertyValueAsReal(z, 2.5), LY_RESULT_OK);
    // Removing a built-in property succeeds but only clears its value: the record stays in the
    // interactor and z remains a good handle.
    EXPECT_EQ(lyRemoveProperty(interactor, "Z"), LY_RESULT_OK);
    LY_PROPERTYVALUETYPE type{};
    EXPECT_EQ(lyGetPropertyValueType(z, &type), LY_RESULT_OK) << "a built-in property stays, emptied";
    EXPECT_EQ(type, LY_PROPERTYVALUETYPE_EMPTY);

    ASSERT_EQ(lyReleaseObject(&interactor), LY_RESULT_OK);
    const std::string dead = "The object is no longer alive! handle: ";
    ExpectRefused({
        {"lyGetPropertyValueType", "hProperty", dead + Lyra::FormatAddress(id) + ", type: Property",
         [&] { return lyGetPropertyValueType(id, &type); }},
        {"lySetPropertyValueAsReal", "hProperty", dead + Lyra::FormatAddress(z) + ", type: Property",
         [&] { return lySetPropertyValueAsReal(z, 1.0); }},
    });
}

// Follows the two ways an object is kept alive. Releasing the handle takes the handle count to 0,
// yet the property's reference keeps the object in its context until that property is removed.
TEST_F(ObjectApi, AnObjectHeldByAPropertyOutlivesItsLastHandle) {
    LY_HANDLE holder = MakeBag();
    // NewBag and not MakeBag, because the test releases this handle itself. The fixture would keep
    // a copy that the release does not empty, and would release it again at the end.
    LY_HANDLE held = NewBag();
    ASSERT_EQ(lySetPropertyValueAsObject(AddProperty(holder, "child"), held), LY_RESULT_OK);
    const auto watched = Watch(held);
    const int liveBefore = Context()->GetLiveObjectCount();
    EXPECT_EQ(lyReleaseObject(&held), LY_RESULT_OK);
    EXPECT_FALSE(watched.expired());
    // Goes through the weak pointer because held is already empty and can no longer lead to the
    // object.
    EXPECT_EQ(watched.lock()->GetHandleCount(), 0);
    EXPECT_EQ(Context()->GetLiveObjectCount(), liveBefore);
    EXPECT_EQ(lyRemoveProperty(holder, "child"), LY_RESULT_OK);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(Context()->GetLiveObjectCount(), liveBefore - 1) << "it left its context";
}

TEST_F(ObjectApi, AsyncDataHandlesAreRefusedAndLeftAsTheyWere) {
    auto data = FakeAsyncData::Create(Context());
    // Raises the handle count to 1, which the refused release must leave alone.
    LY_HANDLE handle = data->GetHandle();
    const LY_HANDLE original = handle;
    EXPECT_EQ(lyReleaseObject(&handle), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(LogMessages().back(), InvalidArgumentLine("lyReleaseObject", "phObject",
                                                        "AsyncData objects should not be explicitly released"));
    EXPECT_EQ(handle, original);
    EXPECT_EQ(data->GetHandleCount(), 1);

    // Only releasing is refused for this type; a query through the same handle still works.
    LY_INTERACTIONOBJECTTYPE type{};
    EXPECT_EQ(lyGetObjectType(handle, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_INTERACTIONOBJECTTYPE_ASYNCDATA);
    // Gives back the handle from GetHandle directly, since the exported release refuses it.
    data->ReleaseHandle();
}

TEST_F(ObjectApi, GetContextGivesTheCreatorsHandleWithoutReferences) {
    LY_HANDLE first = MakeBag();
    LY_HANDLE second = MakeBag(LY_PROPERTYBAGTYPE_ARRAY);
    // Context() returns a shared pointer that counts itself. The later reading includes the same
    // extra one, so comparing the two is fair.
    const long useCount = Context().use_count();
    lyContext* found = reinterpret_cast<lyContext*>(&found);  // need not be empty on entry
    EXPECT_EQ(lyGetContext(first, &found), LY_RESULT_OK);
    EXPECT_EQ(found, context);
    // Cleared so that the second call has to write the result; the value left by the first would
    // pass unnoticed.
    found = nullptr;
    EXPECT_EQ(lyGetContext(second, &found), LY_RESULT_OK);
    EXPECT_EQ(found, context);
    EXPECT_EQ(Context().use_count(), useCount);
    EXPECT_EQ(HandleCount(first), 1);
}

TEST_F(ObjectApi, TypeAndTypeName) {
    LY_HANDLE bag = MakeBag();
    LY_INTERACTIONOBJECTTYPE type{};
    EXPECT_EQ(lyGetObjectType(bag, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_INTERACTIONOBJECTTYPE_PROPERTYBAG);
    // "PropertyBag" has 11 characters, so 12 are needed with the NUL. The helper tries 11, 0 and
    // -1, which are too small, and then exactly 12.
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetObjectTypeName(bag, buffer, size); },
                         "PropertyBag");
    EXPECT_EQ(LogMessages().size(), 0u) << "a buffer too small is no failure";
}

TEST_F(ObjectApi, FormatGivesTheTextFormByTheSizeProtocol) {
    LY_HANDLE bag = MakeBag();
    lySetPropertyValueAsInteger(AddProperty(bag, "a"), 5);
    // The internal formatter's result is checked against a literal first and then serves as the
    // expected text for the exported call, so both are held to the same form.
    const std::string text = Lyra::FormatObjectAsString(*Lyra::ObjectFromHandle(bag));
    EXPECT_EQ(text, "PropertyBag #1 @" + Lyra::FormatAddress(bag) + "\n{\n  a: 5\n}");
    ExpectStringProtocol([&](char* buffer, int* size) { return lyFormatObjectAsText(bag, buffer, size); }, text);
    EXPECT_EQ(FormatText(bag), text) << "formatting again, unchanged";
    EXPECT_EQ(HandleCount(bag), 1);
}

// A bag can be made to hold itself through the API; writing it stays finite.
TEST_F(ObjectApi, FormattingASelfHoldingBagEnds) {
    LY_HANDLE bag = MakeBag();
    lyProperty* first = AddProperty(bag, "first");
    lyProperty* second = AddProperty(bag, "second");
    ASSERT_EQ(lySetPropertyValueAsObject(first, bag), LY_RESULT_OK);
    ASSERT_EQ(lySetPropertyValueAsObject(second, bag), LY_RESULT_OK);
    const std::string head = "PropertyBag #1 @" + Lyra::FormatAddress(bag);
    // Each property that leads back to the bag gets its heading and "(cycle)" in place of a nested
    // body. The second one is marked just like the first.
    EXPECT_EQ(FormatText(bag), head + "\n{\n  first: " + head + " (cycle)\n  second: " + head + " (cycle)\n}");
    // Breaks the loop before the fixture releases the handle. The bag's own properties hold
    // references to it, and these would keep it alive with no handle left.
    lyClearPropertyValue(first);
    lyClearPropertyValue(second);
}

TEST_F(ObjectApi, DebugFormatWritesIntoItsOwnBufferAndKeepsItWhenTooLong) {
    LY_HANDLE bag = MakeBag();
    lyProperty* text = AddProperty(bag, "text");
    lySetPropertyValueAsString(text, "short");
    const std::string expected = FormatText(bag);
    EXPECT_EQ(DebugFormatObject(bag), expected);
    // The value alone is as long as the whole buffer, so with the heading, braces and NUL around
    // it the text cannot fit.
    lySetPropertyValueAsString(text, std::string(LY_DEBUG_FORMAT_BUFFER_SIZE, 'x').c_str());
    // The result is still the text with "short", left by the previous call, although the property
    // now holds the long value. The earlier successful call is what puts that text there.
    EXPECT_EQ(DebugFormatObject(bag), expected);
}
