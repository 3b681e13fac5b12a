// Property records: every value kind through the typed accessors, the
// value copies, blobs and the blob size protocol, and the pool.
#include "objects/property.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "objects/property_bag.h"
#include "objects/property_pool.h"
#include "tests/objects/test_object.h"
#include "tests/support/api_result.h"
#include "tests/support/test_context.h"

namespace {

using Lyra::Property;
using LyraTest::TestContext;
using LyraTest::TestObject;

// Checks property records on their own and the pool that recycles them. The fixture takes one
// record from its context for each test, and the value tests drive it through setters, typed
// getters and copies. The pool tests work with their own contexts or with bare pools, and follow
// records by address as they are released, queued and taken again. Every record taken by hand must
// be given back or deleted, since nothing in these tests does so on its own.
class PropertyTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the context is still there to take the
    // record back.
    void TearDown() override { Lyra::ReleaseProperty(context.get(), property); }

    std::shared_ptr<TestContext> context = TestContext::Make();
    // Must stay declared after the context, because members are initialized in the order of their
    // declaration and this one uses it.
    Property* property = Lyra::AllocateProperty(context.get(), LY_PROPERTYFLAG_NONE);
};

// False covers two outcomes: the read succeeded, or it failed with some other result.
bool FailsWithInvalidType(const std::function<void()>& read) {
    return LyraTest::ResultOf(read) == LY_RESULT_INVALIDPROPERTYTYPE;
}

TEST_F(PropertyTest, EveryKindRoundTripsAndOtherGettersRefuseIt) {
    const auto object = TestObject::Create(context);
    const unsigned char bytes[] = {1, 2, 3};
    struct Kind {
        LY_PROPERTYVALUETYPE type;
        std::function<void(Property&)> set;
        std::function<void(const Property&)> check;
    };
    // The text contains a zero byte and is built with its length, so a setter or getter that
    // stopped at the zero would lose the "b".
    const std::vector<Kind> kinds = {
        {LY_PROPERTYVALUETYPE_EMPTY, [](Property& p) { p.ClearValue(); }, [](const Property&) {}},
        {LY_PROPERTYVALUETYPE_OBJECT, [&](Property& p) { p.SetObjectValue(object); },
         [&](const Property& p) { EXPECT_EQ(p.GetObjectValue(), object); }},
        {LY_PROPERTYVALUETYPE_INTEGER, [](Property& p) { p.SetIntegerValue(-42); },
         [](const Property& p) { EXPECT_EQ(p.GetIntegerValue(), -42); }},
        {LY_PROPERTYVALUETYPE_REAL, [](Property& p) { p.SetRealValue(0.25); },
         [](const Property& p) { EXPECT_EQ(p.GetRealValue(), 0.25); }},
        {LY_PROPERTYVALUETYPE_STRING, [](Property& p) { p.SetStringValue(std::string("a\0b", 3)); },
         [](const Property& p) { EXPECT_EQ(p.GetStringValue(), std::string("a\0b", 3)); }},
        {LY_PROPERTYVALUETYPE_BLOB, [&](Property& p) { p.SetBlobValue(bytes, 3); },
         [](const Property& p) {
             EXPECT_EQ(*p.GetBlobValue(), (std::vector<unsigned char>{1, 2, 3}));
         }},
    };
    const std::vector<std::pair<LY_PROPERTYVALUETYPE, std::function<void(const Property&)>>> getters = {
        {LY_PROPERTYVALUETYPE_OBJECT, [](const Property& p) { p.GetObjectValue(); }},
        {LY_PROPERTYVALUETYPE_INTEGER, [](const Property& p) { p.GetIntegerValue(); }},
        {LY_PROPERTYVALUETYPE_REAL, [](const Property& p) { p.GetRealValue(); }},
        {LY_PROPERTYVALUETYPE_STRING, [](const Property& p) { p.GetStringValue(); }},
        {LY_PROPERTYVALUETYPE_BLOB, [](const Property& p) { p.GetBlobValue(); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.type);
        // One record goes through all the kinds in turn, so each setter also has to replace a
        // value of the kind before it.
        kind.set(*property);
        EXPECT_EQ(property->valueType, kind.type);
        // The type tag and the stored alternative must change together; index 0 is the alternative
        // that stands for no value.
        EXPECT_EQ(property->value.index() == 0, kind.type == LY_PROPERTYVALUETYPE_EMPTY);
        kind.check(*property);
        for (const auto& [type, get] : getters) {
            // Exactly one getter accepts each kind, except that an empty property is refused by
            // all five.
            EXPECT_EQ(FailsWithInvalidType([&] { get(*property); }), type != kind.type) << "getter of " << type;
        }
        std::shared_ptr<Lyra::IInteractionObject> found;
        // This form reports another kind by returning false, where GetObjectValue fails with a
        // result.
        EXPECT_EQ(property->TryGetObjectValue(found), kind.type == LY_PROPERTYVALUETYPE_OBJECT);
        const bool objectOrEmpty = kind.type == LY_PROPERTYVALUETYPE_OBJECT || kind.type == LY_PROPERTYVALUETYPE_EMPTY;
        EXPECT_EQ(FailsWithInvalidType([&] { property->GetObjectValueOrEmpty(); }), !objectOrEmpty);
    }
}

TEST_F(PropertyTest, EmptyObjectValuesAndEmptyBlobs) {
    EXPECT_EQ(property->GetObjectValueOrEmpty(), nullptr);
    // A null object is still a value of the object kind, so GetObjectValue returns null here but
    // refuses an empty property.
    property->SetObjectValue(nullptr);
    EXPECT_EQ(property->valueType, LY_PROPERTYVALUETYPE_OBJECT);
    EXPECT_EQ(property->GetObjectValue(), nullptr);
    // A null pointer with size zero makes a blob without bytes, and the getter still returns a
    // vector that can be dereferenced.
    property->SetBlobValue(nullptr, 0);
    EXPECT_TRUE(property->GetBlobValue()->empty());
}

TEST_F(PropertyTest, CopiedValuesCopyNumbersAndTextButShareObjectsAndBytes) {
    const auto object = TestObject::Create(context);
    Property* other = Lyra::AllocateProperty(context.get(), LY_PROPERTYFLAG_NONE);
    property->SetStringValue("text");
    other->CopyValueFrom(*property);
    // Different addresses show that each record has a string of its own.
    EXPECT_NE(&other->ReadStringUnchecked(), &property->ReadStringUnchecked());
    EXPECT_EQ(other->GetStringValue(), "text");
    property->SetStringValue("changed");
    EXPECT_EQ(other->GetStringValue(), "text") << "the copy stands apart";
    property->SetObjectValue(object);
    other->CopyValueFrom(*property);
    EXPECT_EQ(other->GetObjectValue(), object);
    property->SetBlobValue(std::make_shared<std::vector<unsigned char>>(2, 9));
    other->CopyValueFrom(*property);
    // This compares the pointers and not the bytes: both records refer to the same vector.
    EXPECT_EQ(other->GetBlobValue(), property->GetBlobValue());
    // TearDown releases only the fixture's record, so this second one has to be released here.
    Lyra::ReleaseProperty(context.get(), other);
}

TEST_F(PropertyTest, SharedBlobsStayApartWhenOneIsReplaced) {
    Property* other = Lyra::AllocateProperty(context.get(), LY_PROPERTYFLAG_NONE);
    const unsigned char first[] = {1, 2};
    const unsigned char second[] = {3};
    property->SetBlobValue(first, 2);
    other->CopyValueFrom(*property);
    EXPECT_EQ(other->GetBlobValue(), property->GetBlobValue());
    // Setting new bytes must install a new vector. Writing into the shared one would change what
    // the other record reads.
    property->SetBlobValue(second, 1);
    EXPECT_EQ(*other->GetBlobValue(), (std::vector<unsigned char>{1, 2}));
    Lyra::ReleaseProperty(context.get(), other);
}

TEST_F(PropertyTest, TryCopyBlobValueFollowsTheSizeProtocol) {
    EXPECT_FALSE(Lyra::TryCopyBlobValue(*property, nullptr, nullptr)) << "not a blob";
    const unsigned char bytes[] = {7, 8, 9};
    property->SetBlobValue(bytes, 3);
    struct Case {
        bool withBuffer;
        int32_t size;
        bool result;
        bool copied;
    };
    // Without a buffer the call only reports the size, and succeeds for 0. A buffer of 2 is too
    // small: nothing is copied, but the size still comes back as 3. A buffer of 5 is enough, and
    // its size is lowered to the 3 bytes copied. A negative size fails even without a buffer.
    for (const Case& c : {Case{false, 0, true, false}, Case{true, 2, false, false}, Case{true, 3, true, true},
                          Case{true, 5, true, true}, Case{false, 3, true, false}, Case{false, -1, false, false}}) {
        // Zeroed so that an untouched buffer cannot compare equal to 7, 8, 9.
        unsigned char buffer[5] = {};
        int32_t size = c.size;
        EXPECT_EQ(Lyra::TryCopyBlobValue(*property, c.withBuffer ? buffer : nullptr, &size), c.result) << c.size;
        EXPECT_EQ(size, 3);
        EXPECT_EQ(std::memcmp(buffer, bytes, 3) == 0, c.copied) << c.size;
    }
}

TEST_F(PropertyTest, RecordIsItsOwnHandle) {
    uint32_t words[2];
    std::memcpy(words, property, sizeof(words));
    EXPECT_EQ(words[0], LY_PROPERTY_TAG);
    EXPECT_EQ(words[1], 1u);
    // The header base must lie at the very start of the record, so that one address serves for
    // both.
    EXPECT_EQ(static_cast<const void*>(static_cast<ObjectHeaderBase*>(property)), static_cast<const void*>(property));
}

TEST(PropertyPool, KeepsAtMostItsCapacityAndReusesRecords) {
    const auto context = TestContext::Make();
    std::vector<Property*> records;
    // The loop runs one past the capacity, so the last release meets a full pool and its record is
    // not queued.
    for (int i = 0; i <= Lyra::LY_PROPERTY_POOL_CAPACITY; ++i) {
        records.push_back(Lyra::AllocateProperty(context.get(), LY_PROPERTYFLAG_NONE));
    }
    for (Property* record : records) Lyra::ReleaseProperty(context.get(), record);
    EXPECT_EQ(context->Pool().GetCount(), Lyra::LY_PROPERTY_POOL_CAPACITY);

    Property* reused = Lyra::AllocateProperty(context.get(), LY_PROPERTYFLAG_BUILTIN);
    EXPECT_EQ(reused, records.front()) << "first in, first out";
    EXPECT_EQ(context->Pool().GetCount(), Lyra::LY_PROPERTY_POOL_CAPACITY - 1);
    EXPECT_EQ(reused->flags, LY_PROPERTYFLAG_BUILTIN);
    EXPECT_EQ(reused->valueType, LY_PROPERTYVALUETYPE_EMPTY);
    Lyra::ReleaseProperty(context.get(), reused);
}

TEST(PropertyPool, ReleasedRecordsComeBackClearedToTheContextTheyWereMadeFor) {
    const auto first = TestContext::Make();
    const auto second = TestContext::Make();
    Property* record = Lyra::AllocateProperty(first.get(), LY_PROPERTYFLAG_CUSTOMCOPY);
    record->SetStringValue("old");
    Lyra::ReleaseProperty(first.get(), record);
    // Reading the record after its release works here because it is now waiting in the first
    // context's pool.
    EXPECT_EQ(record->valueType, LY_PROPERTYVALUETYPE_EMPTY) << "a pooled record holds no value";
    EXPECT_EQ(record->value.index(), 0u);
    EXPECT_EQ(second->Pool().GetCount(), 0);
    // Taking the record straight from the pool lets the test move it to the second context's pool,
    // whose next allocation must then return it.
    EXPECT_EQ(first->Pool().TryTake(), record);
    EXPECT_TRUE(second->Pool().TryGiveBack(record));
    Property* again = Lyra::AllocateProperty(second.get(), LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(again, record);
    EXPECT_EQ(again->flags, LY_PROPERTYFLAG_NONE);
    Lyra::ReleaseProperty(second.get(), again);
    EXPECT_EQ(first->Pool().GetCount(), 0);
    EXPECT_EQ(second->Pool().TryTake(), again);
    // Once taken out, the record belongs to no pool, so the test deletes it.
    Lyra::DeleteRecord(again);
}

TEST(PropertyPool, AGivenBackBatchQueuesWhatFitsInItsOrder) {
    Lyra::PropertyPool pool(3);
    Property records[5];
    Property* batch[5] = {&records[0], &records[1], &records[2], &records[3], &records[4]};
    EXPECT_TRUE(pool.TryGiveBack(batch[4]));
    // One of the three places is already taken, so two of the four records fit. They queue behind
    // the earlier one and come out after it.
    EXPECT_EQ(pool.GiveBack(batch, 4), 2u) << "only the first records that fit";
    EXPECT_EQ(pool.GetCount(), 3);
    for (Property* expected : {batch[4], batch[0], batch[1]}) EXPECT_EQ(pool.TryTake(), expected);
    EXPECT_EQ(pool.TryTake(), nullptr);
}

// An ending tree gives its context's records back together, and a nested
// object of another context gives its own back to that pool while the
// pool still exists: that object may be the last to hold its context.
TEST(PropertyPool, AnEndingTreeGivesEachRecordBackToItsOwnPool) {
    const auto context = TestContext::Make();
    auto foreignContext = TestContext::Make();
    // Watches the context without keeping it alive.
    const std::weak_ptr<TestContext> foreignAlive = foreignContext;
    auto outer = Lyra::PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    auto inner = Lyra::PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    inner->CreateProperty("Count", LY_PROPERTYFLAG_NONE)->SetIntegerValue(1);
    auto foreign = Lyra::PropertyBag::Create(foreignContext, LY_PROPERTYBAGTYPE_OBJECT, false);
    foreign->CreateProperty("Text", LY_PROPERTYFLAG_NONE)->SetStringValue("elsewhere");
    outer->CreateProperty("Inner", LY_PROPERTYFLAG_NONE)->SetObjectValue(std::move(inner));
    // Both nested bags are moved in, which leaves the outer bag as their only owner; resetting it
    // ends the whole tree.
    outer->CreateProperty("Foreign", LY_PROPERTYFLAG_NONE)->SetObjectValue(std::move(foreign));
    foreignContext.reset();
    const int pooled = context->Pool().GetCount();

    outer.reset();
    // The three are the records of "Count", "Inner" and "Foreign". "Text" was made for the other
    // context and must not be counted here.
    EXPECT_EQ(context->Pool().GetCount(), pooled + 3);
    EXPECT_TRUE(foreignAlive.expired()) << "the other context ended with its last object";
}

TEST(PropertyPool, ConcurrentReleasesNeverOverfillIt) {
    static constexpr int kCapacity = 64;
    Lyra::PropertyPool pool(kCapacity);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool] {
            for (int i = 0; i < 2000; ++i) {
                auto* record = new Property();
                // A refused record stays with the caller, which must delete it.
                if (!pool.TryGiveBack(record)) delete record;
                // Every third round also takes a record, so giving and taking overlap between
                // threads. The result may be null, which delete accepts.
                if (i % 3 == 0) delete pool.TryTake();
                EXPECT_LE(pool.GetCount(), kCapacity);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Read only after all threads have joined, since until then the count can change at any
    // moment. Draining the pool must then yield exactly that many records.
    const int counted = pool.GetCount();
    int queued = 0;
    while (Property* record = pool.TryTake()) {
        delete record;
        ++queued;
    }
    EXPECT_EQ(queued, counted);
    EXPECT_LE(queued, kCapacity);
    EXPECT_EQ(pool.GetCount(), 0);
}

}  // namespace
