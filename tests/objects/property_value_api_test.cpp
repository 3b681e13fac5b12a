// One property through its handle: every kind of value set and read back
// by the size protocol, quiet refusals of other kinds, names, flags and
// the handle references of object values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "api/common/address_text.h"
#include "objects/property_handle.h"
#include "tests/objects/object_api_fixture.h"

using namespace LyraTest;

namespace {

// Stores values in one property called "value" and reads them back through the C calls, then
// checks the reported type, the outputs and the log. SetUp gives each test its own bag and
// property. Within a test the same property is overwritten again and again, so every read depends
// on the set just before it. Tests on numbers, strings and blobs follow one path, from setter
// through TypeOf to getter. The others look at refused arguments, getters of the wrong kind, who
// keeps an object value alive, and values shared between two bags.
class PropertyValueApi : public ObjectApiTest {
protected:
    // The base part is set up before its helpers are used, and the bag before the property that is
    // added to it.
    void SetUp() override {
        ObjectApiTest::SetUp();
        bag = MakeBag();
        property = AddProperty(bag, "value");
    }

    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. If the
    // call fails, the zero-initialised type is returned and the caller's comparison still runs.
    LY_PROPERTYVALUETYPE TypeOf(const lyProperty* handle) const {
        LY_PROPERTYVALUETYPE type{};
        EXPECT_EQ(lyGetPropertyValueType(handle, &type), LY_RESULT_OK);
        return type;
    }

    LY_HANDLE bag = LY_EMPTY_HANDLE;
    // Used as a plain pointer that no test here releases, unlike the object handles.
    lyProperty* property = nullptr;
};

// Reads the count from the object itself, so asking does not add a reference. It counts handle
// references only: an object can stand at 0 and still be alive through a shared_ptr.
int HandleCount(LY_CONSTHANDLE handle) { return Lyra::ObjectFromHandle(handle)->GetHandleCount(); }

}  // namespace

// Most rows pass several bad arguments at once and name the one that must be reported, which pins
// the order of the checks. For lyGetPropertyName, three nulls report pNameSize, a size of 5 with
// no buffer reports pName, and a size of 0 finally reaches hProperty.
TEST_F(PropertyValueApi, ChecksComeInOrderWithTheirTexts) {
    // The rows use the address of this header, both as the handle and in the expected text, so it
    // has to live until ExpectRefused returns.
    DeadHeader dead(LY_PROPERTY_TAG);
    auto* deadProperty = dead.Handle<lyProperty*>();
    // The casts satisfy the compiler, so only a check at run time can tell that these handles are
    // of the wrong kind.
    auto* bagAsProperty = reinterpret_cast<lyProperty*>(bag);
    auto* propertyAsObject = reinterpret_cast<LY_HANDLE>(property);
    const unsigned char bytes[] = {1};
    LY_HANDLE notEmpty = bag;
    // A size of 5 next to a null buffer is the contradiction the string and blob getters refuse.
    int size = 5;
    LY_PROPERTYVALUETYPE type{};
    const std::string nullString = "The argument was a NULL string but size was not 0.";
    const std::string emptyHandle = "The handle must not be LY_EMPTY_HANDLE.";
    // Appended to the rejected number, so 0 gives "The argument was: 0, but is required not be
    // less than: 1."
    const std::string lessThanOne = ", but is required not be less than: 1.";
    ExpectRefused({
        {"lyGetPropertyName", "pNameSize", "The argument was NULL.",
         [] { return lyGetPropertyName(nullptr, nullptr, nullptr); }},
        {"lyGetPropertyName", "pName", nullString, [&] { return lyGetPropertyName(nullptr, nullptr, &size); }},
        {"lyGetPropertyName", "hProperty", emptyHandle,
         [] {
             // A null buffer with size 0 is a legal question for the length, so the call gets past
             // both size checks and fails on the handle.
             int zero = 0;
             return lyGetPropertyName(nullptr, nullptr, &zero);
         }},
        {"lyGetPropertyValueType", "pPropertyType", "The argument was NULL.",
         [] { return lyGetPropertyValueType(nullptr, nullptr); }},
        {"lyGetPropertyValueType", "hProperty", "The handle must be a valid Property",
         [&] { return lyGetPropertyValueType(bagAsProperty, &type); }},
        {"lyGetPropertyFlags", "pFlags", "The argument was NULL.", [] { return lyGetPropertyFlags(nullptr, nullptr); }},
        {"lyGetPropertyFlags", "hProperty",
         "The object is no longer alive! handle: " + Lyra::FormatAddress(&dead) + ", type: Property",
         [&] {
             LY_PROPERTYFLAGS flags{};
             return lyGetPropertyFlags(deadProperty, &flags);
         }},
        {"lyClearPropertyValue", "hProperty", emptyHandle, [] { return lyClearPropertyValue(nullptr); }},
        {"lySetPropertyValueAsInteger", "hProperty", "The handle must be a valid Property",
         [&] { return lySetPropertyValueAsInteger(bagAsProperty, 1); }},
        {"lySetPropertyValueAsReal", "hProperty", emptyHandle, [] { return lySetPropertyValueAsReal(nullptr, 1.0); }},
        {"lySetPropertyValueAsString", "stringValue", "The argument was NULL.",
         [] { return lySetPropertyValueAsString(nullptr, nullptr); }},
        {"lySetPropertyValueAsObject", "hObject", emptyHandle,
         [] { return lySetPropertyValueAsObject(nullptr, nullptr); }},
        {"lySetPropertyValueAsObject", "hObject", "The handle must be a valid interaction object.",
         [&] { return lySetPropertyValueAsObject(property, propertyAsObject); }},
        {"lySetPropertyValueAsObject", "hProperty", emptyHandle,
         [&] { return lySetPropertyValueAsObject(nullptr, bag); }},
        {"lySetPropertyValueAsBlob", "blobSize", "The argument was: 0" + lessThanOne,
         [] { return lySetPropertyValueAsBlob(nullptr, nullptr, 0); }},
        {"lySetPropertyValueAsBlob", "blobSize", "The argument was: -2000000" + lessThanOne,
         [] { return lySetPropertyValueAsBlob(nullptr, nullptr, -2000000); }},
        {"lySetPropertyValueAsBlob", "pBuffer", "The argument was NULL.",
         [] { return lySetPropertyValueAsBlob(nullptr, nullptr, 1); }},
        {"lySetPropertyValueAsBlob", "hProperty", emptyHandle,
         [&] { return lySetPropertyValueAsBlob(nullptr, bytes, 1); }},
        {"lyGetPropertyValueAsInteger", "pIntValue", "The argument was NULL.",
         [] { return lyGetPropertyValueAsInteger(nullptr, nullptr); }},
        {"lyGetPropertyValueAsReal", "pRealValue", "The argument was NULL.",
         [] { return lyGetPropertyValueAsReal(nullptr, nullptr); }},
        {"lyGetPropertyValueAsObject", "phObject", "The argument was NULL.",
         [] { return lyGetPropertyValueAsObject(nullptr, nullptr); }},
        {"lyGetPropertyValueAsObject", "phObject",
         "The argument was not an empty handle which is required for assignment.",
         [&] { return lyGetPropertyValueAsObject(nullptr, &notEmpty); }},
        {"lyGetPropertyValueAsString", "pStringSize", "The argument was NULL.",
         [] { return lyGetPropertyValueAsString(nullptr, nullptr, nullptr); }},
        {"lyGetPropertyValueAsString", "pStringValue", nullString,
         [&] { return lyGetPropertyValueAsString(property, nullptr, &size); }},
        {"lyGetPropertyValueAsBlob", "pBlobSize", "The argument was NULL.",
         [] { return lyGetPropertyValueAsBlob(nullptr, nullptr, nullptr); }},
        {"lyGetPropertyValueAsBlob", "pBuffer", "The argument was a NULL ptr but size was not 0.",
         [&] { return lyGetPropertyValueAsBlob(property, nullptr, &size); }},
    });
    // Both were passed by address to refused calls, which must not write to them.
    EXPECT_EQ(notEmpty, bag);
    EXPECT_EQ(size, 5);
}

TEST_F(PropertyValueApi, NumbersRoundTrip) {
    for (int number : {0, -1, INT_MIN, INT_MAX}) {
        ASSERT_EQ(lySetPropertyValueAsInteger(property, number), LY_RESULT_OK);
        EXPECT_EQ(TypeOf(property), LY_PROPERTYVALUETYPE_INTEGER);
        // The complement can never equal the number itself (0 starts as -1, INT_MAX as INT_MIN),
        // so a getter that reports success without writing is caught.
        int read = ~number;
        EXPECT_EQ(lyGetPropertyValueAsInteger(property, &read), LY_RESULT_OK);
        EXPECT_EQ(read, number);
    }
    // The last two need a full double: -1e300 is outside the range of float, and 4.9e-324, the
    // smallest positive double, would become 0 there.
    for (double number : {0.5, -1e300, 4.9e-324}) {
        ASSERT_EQ(lySetPropertyValueAsReal(property, number), LY_RESULT_OK);
        EXPECT_EQ(TypeOf(property), LY_PROPERTYVALUETYPE_REAL);
        double read = 0;
        EXPECT_EQ(lyGetPropertyValueAsReal(property, &read), LY_RESULT_OK);
        // Exact comparison is right here, since the value is only stored and returned, with no
        // arithmetic in between.
        EXPECT_EQ(read, number);
    }
}

TEST_F(PropertyValueApi, StringsRoundTripByTheStringProtocol) {
    std::string text = "abc";
    ASSERT_EQ(lySetPropertyValueAsString(property, text.c_str()), LY_RESULT_OK);
    text[0] = 'X';  // the property keeps its own copy
    EXPECT_EQ(TypeOf(property), LY_PROPERTYVALUETYPE_STRING);
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetPropertyValueAsString(property, buffer, size); },
                         "abc");

    // An empty string is still a value of its own and is read back as a lone terminator.
    ASSERT_EQ(lySetPropertyValueAsString(property, ""), LY_RESULT_OK);
    char buffer[2] = {'#', '#'};
    // Goes in as the capacity, 2, and comes back as the bytes needed with the terminator, 1. The
    // second '#' must survive, as nothing is written past the terminator.
    int size = 2;
    EXPECT_EQ(lyGetPropertyValueAsString(property, buffer, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '#');
}

TEST_F(PropertyValueApi, BlobsRoundTripByTheByteProtocol) {
    // The leading 0x00 would end a string-style copy at once, and 0x80 and 0xFF would show any
    // sign trouble.
    const std::vector<unsigned char> bytes = {0x00, 0x7F, 0x80, 0xFF};
    ASSERT_EQ(lySetPropertyValueAsBlob(property, bytes.data(), 4), LY_RESULT_OK);
    EXPECT_EQ(TypeOf(property), LY_PROPERTYVALUETYPE_BLOB);

    // No buffer and size 0 asks for the length, which is 4 with no extra byte for a terminator.
    int size = 0;
    EXPECT_EQ(lyGetPropertyValueAsBlob(property, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 4);
    // Two bytes longer than the blob and filled with a value the blob lacks, so a partial copy and
    // a write past the end both show.
    std::vector<unsigned char> buffer(6, 0xEE);
    for (int given : {3, 0}) {
        // Set anew in each round because the call before it wrote 4 here. With a real buffer even
        // 0 counts as too small, while 0 without a buffer is the length question above.
        size = given;
        EXPECT_EQ(lyGetPropertyValueAsBlob(property, buffer.data(), &size), LY_RESULT_BUFFERTOOSMALL) << given;
        EXPECT_EQ(size, 4);
        EXPECT_THAT(buffer, ::testing::Each(0xEE));
    }
    // A negative size without a buffer is answered as too small and the needed 4 is written,
    // whereas 5 without a buffer is refused as an argument in the checks test.
    size = -1;
    EXPECT_EQ(lyGetPropertyValueAsBlob(property, nullptr, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, 4);
    size = 4;
    EXPECT_EQ(lyGetPropertyValueAsBlob(property, buffer.data(), &size), LY_RESULT_OK);
    EXPECT_EQ(size, 4);
    EXPECT_THAT(buffer, ::testing::ElementsAre(0x00, 0x7F, 0x80, 0xFF, 0xEE, 0xEE)) << "no terminator";
}

// Every getter meets every other kind of value with a plain 16 and leaves
// its outputs, the size included, as they were.
TEST_F(PropertyValueApi, TypedGettersRefuseOtherKindsQuietly) {
    // The setters below capture child and byte by reference, so both must outlive the loop that
    // runs them.
    LY_HANDLE child = MakeBag();
    const unsigned char byte = 1;
    // The setters' results are dropped by the void signature. A set that failed would show in the
    // TypeOf check that follows each one.
    const std::vector<std::pair<LY_PROPERTYVALUETYPE, std::function<void()>>> setters = {
        {LY_PROPERTYVALUETYPE_EMPTY, [&] { lyClearPropertyValue(property); }},
        {LY_PROPERTYVALUETYPE_OBJECT, [&] { lySetPropertyValueAsObject(property, child); }},
        {LY_PROPERTYVALUETYPE_INTEGER, [&] { lySetPropertyValueAsInteger(property, 5); }},
        {LY_PROPERTYVALUETYPE_REAL, [&] { lySetPropertyValueAsReal(property, 2.5); }},
        {LY_PROPERTYVALUETYPE_STRING, [&] { lySetPropertyValueAsString(property, "s"); }},
        {LY_PROPERTYVALUETYPE_BLOB, [&] { lySetPropertyValueAsBlob(property, &byte, 1); }},
    };
    // Each getter returns its result and whether its outputs stayed as they were.
    const std::vector<std::pair<LY_PROPERTYVALUETYPE, std::function<std::pair<LY_RESULT, bool>()>>> getters = {
        {LY_PROPERTYVALUETYPE_OBJECT,
         [&] {
             // Has to start empty, or the call would be refused for its out-parameter before the
             // kind of value matters.
             LY_HANDLE object = LY_EMPTY_HANDLE;
             const LY_RESULT result = lyGetPropertyValueAsObject(property, &object);
             return std::pair{result, object == LY_EMPTY_HANDLE};
         }},
        {LY_PROPERTYVALUETYPE_INTEGER,
         [&] {
             // 99 differs from the stored 5. The braces of std::pair matter: they evaluate left to
             // right, so the getter runs before value is compared, an order that parentheses would
             // not promise.
             int value = 99;
             return std::pair{lyGetPropertyValueAsInteger(property, &value), value == 99};
         }},
        {LY_PROPERTYVALUETYPE_REAL,
         [&] {
             // 9.5 differs from the stored 2.5, and the braces again make the call come before the
             // comparison.
             double value = 9.5;
             return std::pair{lyGetPropertyValueAsReal(property, &value), value == 9.5};
         }},
        {LY_PROPERTYVALUETYPE_STRING,
         [&] {
             // Seven marks and a terminator fill the 8 bytes. That is ample room for the stored
             // strings, so a refusal can only be about the kind.
             char buffer[8] = "#######";
             int size = 8;
             const LY_RESULT result = lyGetPropertyValueAsString(property, buffer, &size);
             return std::pair{result, size == 8 && std::string(buffer) == "#######"};
         }},
        {LY_PROPERTYVALUETYPE_BLOB,
         [&] {
             // The stored blob is the single byte 1, so a copy made in spite of the refusal would
             // change the first 7.
             unsigned char buffer[2] = {7, 7};
             int size = 2;
             const LY_RESULT result = lyGetPropertyValueAsBlob(property, buffer, &size);
             return std::pair{result, size == 2 && buffer[0] == 7};
         }},
    };
    // Six kinds are stored and five getters exist, as the empty value has none. That makes 5
    // refusals for the empty value and 4 for each other kind, 25 in all.
    for (const auto& [stored, set] : setters) {
        set();
        EXPECT_EQ(TypeOf(property), stored);
        for (const auto& [wanted, get] : getters) {
            if (wanted == stored) continue;
            const auto [result, untouched] = get();
            EXPECT_EQ(result, LY_RESULT_INVALIDPROPERTYTYPE) << stored << " read as " << wanted;
            EXPECT_TRUE(untouched) << stored << " read as " << wanted;
        }
    }
    // Asking for the wrong kind is an ordinary answer, so none of the 25 refusals may leave a
    // message.
    EXPECT_EQ(LogMessages().size(), 0u);
}

// Follows two separate lifetimes: the count of handle references, which the application gives
// back, and the shared ownership by which the property keeps the object.
TEST_F(PropertyValueApi, ObjectValuesHoldTheObjectAndHandOutHandleReferences) {
    LY_HANDLE child = NewBag();
    // A weak_ptr watches without owning. A shared_ptr here would keep the object alive and defeat
    // the last check.
    const std::weak_ptr<const Lyra::IInteractionObject> watched = Lyra::ObjectFromHandle(child)->GetSharedPtr();
    ASSERT_EQ(lySetPropertyValueAsObject(property, child), LY_RESULT_OK);
    EXPECT_EQ(HandleCount(child), 1) << "the property holds no handle reference";
    // Gives back the only handle reference, so from here on the property alone keeps the object.
    ASSERT_EQ(lyReleaseObject(&child), LY_RESULT_OK);
    ASSERT_FALSE(watched.expired()) << "the property keeps it alive";

    LY_HANDLE first = LY_EMPTY_HANDLE;
    LY_HANDLE second = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetPropertyValueAsObject(property, &first), LY_RESULT_OK);
    EXPECT_EQ(lyGetPropertyValueAsObject(property, &second), LY_RESULT_OK);
    EXPECT_EQ(first, second);
    // The count went from 0 to 2: each get added one reference to the same handle, and each needs
    // its own release.
    EXPECT_EQ(HandleCount(first), 2);
    EXPECT_EQ(lyReleaseObject(&first), LY_RESULT_OK);
    EXPECT_EQ(lyReleaseObject(&second), LY_RESULT_OK);
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(watched.lock()->GetHandleCount(), 0);

    // The property was the last owner, so the object must be gone as soon as the value is cleared.
    ASSERT_EQ(lyClearPropertyValue(property), LY_RESULT_OK);
    EXPECT_TRUE(watched.expired());
}

// Data that arrived empty is stored as an object value holding nothing.
TEST_F(PropertyValueApi, AnObjectValueHoldingNothingIsAQuietMiss) {
    // Set on the internal property because lySetPropertyValueAsObject refuses an empty handle, so
    // this state cannot be made through that call.
    Lyra::PropertyFromHandle(property)->SetObjectValue(nullptr);
    EXPECT_EQ(TypeOf(property), LY_PROPERTYVALUETYPE_OBJECT);
    LY_HANDLE object = LY_EMPTY_HANDLE;
    // The kind is right and only the object is missing, hence NOTFOUND and not
    // INVALIDPROPERTYTYPE.
    EXPECT_EQ(lyGetPropertyValueAsObject(property, &object), LY_RESULT_NOTFOUND);
    EXPECT_EQ(object, LY_EMPTY_HANDLE);
    EXPECT_EQ(LogMessages().size(), 0u);
}

// Setters install new containers, so a value shared by a merge never
// changes under the other property.
TEST_F(PropertyValueApi, SettingASharedValueLeavesTheOtherPropertyAlone) {
    lySetPropertyValueAsString(property, "before");
    LY_HANDLE target = MakeBag();
    // The copy has to fall between the two sets: target takes over "before", and the later "after"
    // may reach only the source property.
    ASSERT_EQ(lyCopyProperties(bag, target), LY_RESULT_OK);
    lySetPropertyValueAsString(property, "after");
    lyProperty* copy = nullptr;
    ASSERT_EQ(lyGetProperty(target, &copy, "value"), LY_RESULT_OK);
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetPropertyValueAsString(copy, buffer, size); },
                         "before");
}

TEST_F(PropertyValueApi, NamesAndFlags) {
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetPropertyName(property, buffer, size); }, "value");
    // Starts as a flag that is not expected, so a call that succeeds without writing would fail
    // the comparison with NONE.
    LY_PROPERTYFLAGS flags = LY_PROPERTYFLAG_CUSTOMCOPY;
    EXPECT_EQ(lyGetPropertyFlags(property, &flags), LY_RESULT_OK);
    EXPECT_EQ(flags, LY_PROPERTYFLAG_NONE);

    LY_HANDLE object = Hold(FakeBehavior::Create(Context())->GetHandle());
    lyProperty* data = nullptr;
    ASSERT_EQ(lyGetProperty(object, &data, "Data"), LY_RESULT_OK);
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetPropertyName(data, buffer, size); }, "Data");
    EXPECT_EQ(lyGetPropertyFlags(data, &flags), LY_RESULT_OK);
    // Tests the one bit, since other flags may be set beside it.
    EXPECT_TRUE(flags & LY_PROPERTYFLAG_BUILTIN);
}
