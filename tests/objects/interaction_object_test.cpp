// Creation, handles, handle counting and the pin, copying, and the failure
// texts of the interaction-object base.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "objects/header_registry.h"
#include "objects/interactor.h"
#include "objects/literal_names.h"
#include "objects/property_bag.h"
#include "tests/objects/test_object.h"
#include "tests/support/api_result.h"
#include "tests/support/test_context.h"

namespace {

using Lyra::IInteractionObject;
using Lyra::Property;
using Lyra::PropertyBag;
using LyraTest::ResultOf;
using LyraTest::TestContext;
using LyraTest::TestObject;

// Drives the object base through two concrete classes, TestObject and PropertyBag, both registered
// with the fixture's context. The same object is seen three ways: by shared pointer, by raw handle
// and by handle count, and the tests move between them to find out which one keeps it alive.
// Lifetime tests create the object in an inner scope and watch it through a weak pointer outside,
// so that after the scope only handles can hold it. The context's live count and property pool
// show the other end, what destruction gives back and in which order.
class InteractionObjectTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this initializer runs again before each
    // test body.
    std::shared_ptr<TestContext> context = TestContext::Make();
};

TEST_F(InteractionObjectTest, HandlePointsAtTheHeaderOfEveryClass) {
    const auto object = TestObject::Create(context);
    const auto bag = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    // The cases hold raw pointers, so the two shared pointers above must outlive the loop.
    struct Case {
        const IInteractionObject* object;
        uint32_t tag;
    };
    for (const Case& c : {Case{object.get(), 0x30DD9681u}, Case{bag.get(), 0x305D0007u}}) {
        const LY_HANDLE handle = c.object->InternalGetHandle();
        // The handle is the address of a header that begins with two 32-bit words. Copying them
        // out with memcpy avoids reading the opaque type through a pointer of another type. The
        // first word differs by class, the second is 1 for both live objects.
        uint32_t words[2];
        std::memcpy(words, handle, sizeof(words));
        EXPECT_EQ(words[0], c.tag);
        EXPECT_EQ(words[1], 1u);
        EXPECT_EQ(Lyra::ObjectFromHandle(handle), c.object);
        // The cast picks the const overload; without it the call would repeat the check above.
        EXPECT_EQ(Lyra::ObjectFromHandle(static_cast<LY_CONSTHANDLE>(handle)), c.object);
    }
    EXPECT_EQ(TestObject::Get(object->InternalGetHandle()), object);
    EXPECT_EQ(TestObject::Get(static_cast<LY_CONSTHANDLE>(object->InternalGetHandle())), object);
    // A null handle gives a null object here instead of an exception. The typed null is needed
    // because a bare nullptr would fit both handle overloads equally well.
    EXPECT_EQ(TestObject::Get(LY_HANDLE{nullptr}), nullptr);
    EXPECT_EQ(Lyra::ObjectFromHandle(LY_HANDLE{nullptr}), nullptr);
}

TEST_F(InteractionObjectTest, CreateRegistersAndMakesTheBuiltInProperties) {
    const auto object = TestObject::Create(context);
    EXPECT_EQ(context->LiveObjects(), 1);
    EXPECT_TRUE(context->Holds(object.get()));
    EXPECT_EQ(object->GetContext(), context);
    EXPECT_EQ(object->GetType(), LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER);
    EXPECT_EQ(object->GetTypeName(), "TestObject");
    // Creation takes no handle, so until GetHandle is called only shared pointers keep the object
    // alive.
    EXPECT_EQ(object->GetHandleCount(), 0);
    // The list keeps the order of creation, data before bounds, and properties added later go to
    // the back.
    EXPECT_EQ(object->GetProperties(), (std::vector<Property*>{object->data, object->bounds}));
    EXPECT_EQ(object->GetPropertyCount(), 2);
    EXPECT_STREQ(object->data->GetName(), "Data");
    // A built-in property is tied to a literal by its index; properties created by name carry -1
    // instead.
    EXPECT_EQ(object->data->literalIndex, Lyra::LY_LITERAL_DATA);
    Property* found = nullptr;
    ASSERT_TRUE(object->TryGetProperty(found, "Bounds"));
    EXPECT_EQ(found, object->bounds);
    EXPECT_EQ(object->GetSharedPtr(), object);
}

TEST_F(InteractionObjectTest, HandlesKeepTheObjectAliveUntilTheLastIsReleased) {
    std::weak_ptr<TestObject> weak;
    {
        const auto object = TestObject::Create(context);
        weak = object;
    }
    EXPECT_TRUE(weak.expired()) << "an object nobody holds dies at once";
    EXPECT_EQ(context->LiveObjects(), 0);

    // Declared outside the scope because the handle is all that is left of the object once the
    // shared pointer is gone.
    LY_HANDLE handle;
    {
        const auto object = TestObject::Create(context);
        weak = object;
        handle = object->GetHandle();
        EXPECT_EQ(handle, object->InternalGetHandle());
        // The result can be dropped: a second handle is the same address and only raises the
        // count, here from 1 to 2. Each GetHandle still needs its own release.
        object->GetHandle();
    }
    // A raw pointer, so that the test itself adds no owner. The count goes from 2 to 1 with the
    // object alive, then from 1 to 0, which destroys it.
    const IInteractionObject* object = Lyra::ObjectFromHandle(handle);
    EXPECT_EQ(object->GetHandleCount(), 2);
    object->ReleaseHandle();
    EXPECT_FALSE(weak.expired());
    // This call destroys the object it is made on, so the pointer dangles afterwards and the
    // remaining checks use the weak pointer and the context.
    object->ReleaseHandle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(context->LiveObjects(), 0);
}

// Only a handed-out handle can come back from the application, so only
// then does the registry need to know the object; it forgets it at its end.
TEST_F(InteractionObjectTest, TheRegistryKnowsAnObjectFromItsFirstHandleToItsEnd) {
    const void* address = nullptr;
    {
        const auto object = TestObject::Create(context);
        address = object->InternalGetHandle();
        EXPECT_FALSE(Lyra::IsRegisteredHeader(address));
        object->GetHandle();
        object->ReleaseHandle();
        EXPECT_TRUE(Lyra::IsRegisteredHeader(address)) << "known after its handle is given back too";
        object->GetHandle();
        object->ReleaseHandle();
    }
    EXPECT_FALSE(Lyra::IsRegisteredHeader(address));
}

// The built-in properties inside an object are known together with it, a
// listed record by itself. A weak reference keeps the ended interactor's
// block, so its built-ins are refused by the object's end, not by the block
// going back.
TEST_F(InteractionObjectTest, EveryPropertyIsKnownWhileItsObjectLivesAndRefusedOnceItEnds) {
    auto interactor = Lyra::Interactor::Create(context, "id", "parent", "window");
    Property* listed = interactor->CreateProperty("Extra", LY_PROPERTYFLAG_NONE);
    const std::vector<Property*> properties = interactor->GetProperties();
    ASSERT_EQ(properties.size(), 12u);
    for (const Property* property : properties) {
        EXPECT_TRUE(Lyra::IsRegisteredHeader(property)) << property->GetName();
        EXPECT_EQ(property->alive.load(), 1u) << property->GetName();
    }
    const std::weak_ptr<Lyra::Interactor> ended = interactor;
    interactor.reset();
    ASSERT_TRUE(ended.expired());
    for (size_t i = 0; i + 1 < properties.size(); ++i) EXPECT_FALSE(Lyra::IsRegisteredHeader(properties[i])) << i;
    EXPECT_TRUE(Lyra::IsRegisteredHeader(listed)) << "a pooled record stays known";
    EXPECT_EQ(listed->alive.load(), 0u) << "and is refused by its alive word";
}

TEST_F(InteractionObjectTest, ReleasingWithoutAHandleChangesNothing) {
    std::weak_ptr<TestObject> weak;
    {
        const auto object = TestObject::Create(context);
        weak = object;
        // The count must stay at 0 and not drop to -1. From -1 the next GetHandle would only reach
        // 0, and the object would die at the end of the scope despite a handle being out.
        object->ReleaseHandle();
        EXPECT_EQ(object->GetHandleCount(), 0);
        object->GetHandle();
        EXPECT_EQ(object->GetHandleCount(), 1);
    }
    ASSERT_FALSE(weak.expired()) << "the next handle must pin the object";
    // The temporary from lock() owns the object during the call, so the release drops the pin
    // first and the object dies at the end of the statement.
    weak.lock()->ReleaseHandle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(InteractionObjectTest, ConcurrentHandlesAtTheZeroBoundaryLeaveNoStrayPin) {
    std::weak_ptr<TestObject> weak;
    {
        const auto object = TestObject::Create(context);
        weak = object;
        // Eight threads make 20000 pairs each, 160000 in all, so the count keeps crossing between
        // 0 and 1, where the pin is set and dropped. The outer shared pointer keeps the object
        // alive meanwhile, so no release can destroy it under another thread.
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&object] {
                for (int i = 0; i < 20000; ++i) {
                    object->GetHandle();
                    object->ReleaseHandle();
                }
            });
        }
        // The threads use the shared pointer by reference, so they must all end before the scope
        // does.
        for (std::thread& thread : threads) thread.join();
        // A zero count alone does not prove that the pin is gone. Only the object's death after
        // the scope shows that count and pin agree.
        EXPECT_EQ(object->GetHandleCount(), 0);
    }
    EXPECT_TRUE(weak.expired()) << "a pin survived its count";
}

// The object's one reference to itself turns from weak to strong and back
// as handles come and go; a handle resolved meanwhile always finds it.
TEST_F(InteractionObjectTest, HandlesResolveWhileAnotherThreadPinsAndUnpins) {
    std::weak_ptr<TestObject> weak;
    {
        const auto object = TestObject::Create(context);
        weak = object;
        const LY_HANDLE handle = object->InternalGetHandle();
        std::atomic<bool> done{false};
        std::thread pinning([&] {
            for (int i = 0; i < 20000; ++i) {
                object->GetHandle();
                object->ReleaseHandle();
            }
            done = true;
        });
        int misses = 0;
        while (!done) {
            if (TestObject::Get(handle) != object) ++misses;
            if (TestObject::Get(static_cast<LY_CONSTHANDLE>(handle)) != object) ++misses;
            if (object->GetSharedPtr() != object) ++misses;
        }
        pinning.join();
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(object->GetHandleCount(), 0);
    }
    EXPECT_TRUE(weak.expired()) << "an unpinned object must not keep itself";
}

// Given back, a handle still names its object while the library holds it;
// held, it keeps the object after every pointer of the library is gone, and
// the object its context.
TEST_F(InteractionObjectTest, AHandleFindsItsObjectWhileTheLibraryOrTheApplicationHoldsIt) {
    std::weak_ptr<TestObject> weak;
    LY_HANDLE handle = nullptr;
    {
        const auto object = TestObject::Create(context);
        weak = object;
        handle = object->GetHandle();
        object->ReleaseHandle();
        EXPECT_EQ(TestObject::Get(handle), object) << "held by the library only";
        object->GetHandle();
    }
    std::weak_ptr<TestContext> weakContext = context;
    context.reset();
    ASSERT_FALSE(weak.expired());
    {
        const auto found = TestObject::Get(handle);
        EXPECT_EQ(found, weak.lock());
        EXPECT_EQ(found->GetContext(), weakContext.lock());
        EXPECT_EQ(found->GetSharedPtr(), found);
    }
    Lyra::ObjectFromHandle(handle)->ReleaseHandle();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(weakContext.expired()) << "the context lives as long as its objects";
}

// The last reference is gone and the object is ending: a handle resolved on
// another thread now is refused as expired, and takes no new hold on it.
TEST_F(InteractionObjectTest, AHandleResolvedWhileItsObjectEndsIsRefused) {
    std::string refused;
    {
        const auto object = TestObject::Create(context);
        object->GetHandle();
        object->onDestroy = [&](TestObject& dying) {
            const LY_HANDLE handle = dying.InternalGetHandle();
            std::thread resolving([&] {
                try {
                    TestObject::Get(static_cast<LY_CONSTHANDLE>(handle));
                    refused = "no failure";
                } catch (const std::runtime_error& e) {
                    refused = e.what();
                }
            });
            resolving.join();
        };
        object->ReleaseHandle();
        EXPECT_EQ(refused, "") << "still held by its creator";
    }
    EXPECT_EQ(refused, std::string(std::bad_weak_ptr().what()) +
                           " InteractionObjectBase<TDerived>::Get(LY_CONSTHANDLE hObject) ");
}

// An interactor keeps its built-in properties inside itself and lists any
// others after them: the list, the lookups (scanned or indexed), removal
// and a copy see one list in creation order at every length.
TEST_F(InteractionObjectTest, BuiltInsKeptInsideListFirstAndTheOthersAfterAtAnyLength) {
    using namespace Lyra;
    std::vector<std::string> builtIns;
    for (const int literal : {LY_LITERAL_ID, LY_LITERAL_PARENTID, LY_LITERAL_WINDOWID, LY_LITERAL_Z,
                              LY_LITERAL_ISENABLED, LY_LITERAL_ISDELETED, LY_LITERAL_BEHAVIORS, LY_LITERAL_BOUNDS,
                              LY_LITERAL_MASK, LY_LITERAL_MASKID, LY_LITERAL_MASKBOUNDS}) {
        builtIns.emplace_back(LiteralNameTable[literal]);
    }
    for (const int extra : {0, 1, 4, 5, 20, 40}) {
        SCOPED_TRACE(extra);
        const auto interactor = Interactor::Create(context, "id", "parent", "window");
        std::vector<std::string> names = builtIns;
        std::vector<Property*> made;
        for (int i = 0; i < extra; ++i) {
            names.push_back("p" + std::to_string(i));
            made.push_back(interactor->CreateProperty(names.back(), LY_PROPERTYFLAG_NONE));
            made.back()->SetIntegerValue(i);
        }
        std::vector<std::string> listed;
        for (const Property* property : interactor->GetProperties()) listed.emplace_back(property->GetName());
        EXPECT_EQ(listed, names);
        EXPECT_EQ(interactor->GetPropertyCount(), static_cast<int>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            Property* found = nullptr;
            ASSERT_TRUE(interactor->TryGetProperty(found, names[i])) << names[i];
            EXPECT_EQ(found, interactor->GetProperties()[i]) << names[i];
        }
        EXPECT_EQ(ResultOf([&] { interactor->CreateProperty(builtIns[3], LY_PROPERTYFLAG_NONE); }),
                  LY_RESULT_DUPLICATEPROPERTY);

        interactor->RemoveProperty(builtIns[3]);
        EXPECT_EQ(interactor->z->valueType, LY_PROPERTYVALUETYPE_EMPTY) << "a built-in property stays, emptied";
        if (extra > 1) {
            interactor->RemoveProperty("p1");
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(builtIns.size()) + 1);
        }
        const auto copy = PropertyBag::CreateFrom(context, interactor);
        std::vector<std::string> copied;
        for (const Property* property : copy->GetProperties()) copied.emplace_back(property->GetName());
        EXPECT_EQ(copied, names);
        Property* last = nullptr;
        if (extra > 0) {
            ASSERT_TRUE(copy->TryGetProperty(last, "p" + std::to_string(extra - 1)));
            EXPECT_EQ(last->GetIntegerValue(), extra - 1);
        }
    }
}

TEST_F(InteractionObjectTest, InvokeWithHandleLendsAHandleAndSwallowsFailures) {
    const auto object = TestObject::Create(context);
    const LY_HANDLE expected = object->InternalGetHandle();
    int calls = 0;
    Lyra::InvokeWithHandle(*object, [&](const lyInteractionObject* handle) {
        ++calls;
        EXPECT_EQ(handle, expected);
        // The handle is counted while the callback runs: 0 before, 1 inside, 0 again after.
        EXPECT_EQ(object->GetHandleCount(), 1);
    });
    EXPECT_EQ(calls, 1);
    Lyra::InvokeWithHandle(*object, [](const lyInteractionObject*) { throw std::runtime_error("callback failed"); });
    // An int is not a std::exception, so a handler for that type alone would let this one through.
    Lyra::InvokeWithHandle(*object, [](const lyInteractionObject*) { throw 42; });
    // An empty callback is accepted as well. The count of 0 checked next covers all four calls, so
    // the lent handle comes back on the failing paths too.
    Lyra::InvokeWithHandle(*object, {});
    EXPECT_EQ(object->GetHandleCount(), 0);
}

TEST_F(InteractionObjectTest, CreatePropertyRefusesEmptyAndDuplicateNames) {
    const auto object = TestObject::Create(context);
    EXPECT_EQ(ResultOf([&] { object->CreateProperty("", LY_PROPERTYFLAG_NONE); }), LY_RESULT_INVALIDPROPERTYNAME);
    EXPECT_EQ(ResultOf([&] { object->CreateProperty("Data", LY_PROPERTYFLAG_NONE); }), LY_RESULT_DUPLICATEPROPERTY);
    EXPECT_EQ(object->GetPropertyCount(), 2);

    Property* created = object->CreateProperty("Extra", LY_PROPERTYFLAG_CUSTOMCOPY);
    EXPECT_EQ(created->literalIndex, -1);
    EXPECT_EQ(created->flags, LY_PROPERTYFLAG_CUSTOMCOPY);
    EXPECT_EQ(object->GetProperties().back(), created);
    EXPECT_EQ(ResultOf([&] { object->CreateProperty("Extra", LY_PROPERTYFLAG_NONE); }), LY_RESULT_DUPLICATEPROPERTY);
}

TEST_F(InteractionObjectTest, RemovePropertyPoolsOwnPropertiesAndOnlyEmptiesBuiltIns) {
    const auto object = TestObject::Create(context);
    object->CreateProperty("Extra", LY_PROPERTYFLAG_NONE)->SetIntegerValue(1);
    // Removing an unknown name is silently ignored: two built-ins and Extra still make 3.
    object->RemoveProperty("Absent");
    EXPECT_EQ(object->GetPropertyCount(), 3);

    // Taken just before the removal, so that the checks depend on the difference and not on what
    // the pool held already.
    const int pooled = context->Pool().GetCount();
    object->RemoveProperty("Extra");
    Property* found = nullptr;
    EXPECT_FALSE(object->TryGetProperty(found, "Extra"));
    EXPECT_EQ(object->GetPropertyCount(), 2);
    EXPECT_EQ(context->Pool().GetCount(), pooled + 1);

    // The object's bounds member goes on pointing at this record. Were it pooled, it could be
    // handed out again while the class still uses it, so the value is emptied and the record stays
    // in the list.
    object->RemoveProperty("Bounds");
    EXPECT_EQ(object->bounds->valueType, LY_PROPERTYVALUETYPE_EMPTY);
    EXPECT_EQ(context->Pool().GetCount(), pooled + 1) << "the class still uses its built-in record";
    ASSERT_TRUE(object->TryGetProperty(found, "Bounds"));
    EXPECT_EQ(found, object->bounds);
    object->bounds->SetIntegerValue(3);
    EXPECT_EQ(object->bounds->GetIntegerValue(), 3);
}

TEST_F(InteractionObjectTest, DestructionPoolsThePropertiesBeforeTheContextHears) {
    struct WatchingContext : TestContext {
        // Reads the pool before passing the call on, which fixes the order: properties go back
        // first, then the context is told.
        void UnregisterObject(IInteractionObject* object) override {
            pooledAtUnregister = Pool().GetCount();
            TestContext::UnregisterObject(object);
        }
        // No pool count can be -1, so a context that was never told would show up as a failure.
        int pooledAtUnregister = -1;
    };
    const auto watching = std::make_shared<WatchingContext>();
    // The temporary shared pointer is the only owner, so the object is destroyed at the end of
    // this statement. Its two built-ins and Extra give the 3 expected next.
    TestObject::Create(watching)->CreateProperty("Extra", LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(watching->pooledAtUnregister, 3);
    EXPECT_EQ(watching->LiveObjects(), 0);
}

TEST_F(InteractionObjectTest, CreateFromCopiesIntoBuiltInsAndNamesTheRestItself) {
    const auto source = TestObject::Create(context);
    source->data->SetStringValue("payload");
    source->bounds->SetIntegerValue(99);
    source->CreateProperty("Count", LY_PROPERTYFLAG_CUSTOMCOPY)->SetIntegerValue(5);

    const auto copy = TestObject::CreateFrom(context, source);
    EXPECT_EQ(copy->data->GetStringValue(), "payload");
    EXPECT_EQ(copy->bounds->GetIntegerValue(), TestObject::kBoundsDefault) << "custom-copy properties stay";
    EXPECT_EQ(copy->copiedFrom, source);
    Property* count = nullptr;
    ASSERT_TRUE(copy->TryGetProperty(count, "Count"));
    EXPECT_EQ(count->flags, LY_PROPERTYFLAG_NONE);
    EXPECT_EQ(count->GetIntegerValue(), 5);

    // Into a class without those built-ins, literal names become own names.
    const auto bag = PropertyBag::CreateFrom(context, source);
    ASSERT_EQ(bag->GetPropertyCount(), 3);
    for (const Property* property : bag->GetProperties()) {
        EXPECT_EQ(property->literalIndex, -1) << property->GetName();
        EXPECT_EQ(property->flags, LY_PROPERTYFLAG_NONE);
    }
    EXPECT_STREQ(bag->GetProperties()[0]->GetName(), "Data");
    EXPECT_EQ(bag->GetProperties()[1]->GetIntegerValue(), 99);
}

TEST_F(InteractionObjectTest, CreateFromCopiesNestedObjectsIntoBags) {
    const auto source = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    const auto nested = TestObject::Create(context);
    nested->data->SetRealValue(2.5);
    source->CreateProperty("Nested", LY_PROPERTYFLAG_NONE)->SetObjectValue(nested);
    // A null object is a value of the object type, while Empty below has no value at all. The copy
    // must keep the two apart.
    source->CreateProperty("Nothing", LY_PROPERTYFLAG_NONE)->SetObjectValue(nullptr);
    source->CreateProperty("Empty", LY_PROPERTYFLAG_NONE);

    const auto copy = PropertyBag::CreateFrom(context, source);
    Property* property = nullptr;
    ASSERT_TRUE(copy->TryGetProperty(property, "Nested"));
    const auto nestedCopy = property->GetObjectValue();
    ASSERT_NE(nestedCopy, nullptr);
    // Nested objects are copied and not shared, and the copy is a bag even though the source was a
    // TestObject.
    EXPECT_NE(nestedCopy, nested);
    EXPECT_EQ(nestedCopy->GetType(), LY_INTERACTIONOBJECTTYPE_PROPERTYBAG);
    Property* data = nullptr;
    ASSERT_TRUE(nestedCopy->TryGetProperty(data, "Data"));
    EXPECT_EQ(data->GetRealValue(), 2.5);

    ASSERT_TRUE(copy->TryGetProperty(property, "Nothing"));
    EXPECT_EQ(property->valueType, LY_PROPERTYVALUETYPE_OBJECT);
    EXPECT_EQ(property->GetObjectValue(), nullptr);
    ASSERT_TRUE(copy->TryGetProperty(property, "Empty"));
    EXPECT_EQ(property->valueType, LY_PROPERTYVALUETYPE_EMPTY);
}

// The objects ending inside a tree give their references to the context
// back together: a tree of more objects than a batch, released after the
// context, ends the context with its last object, and an inner object that
// outlives the tree keeps it alone.
TEST_F(InteractionObjectTest, AContextReleasedBeforeItsTreeEndsWithItsLastObject) {
    const std::weak_ptr<TestContext> alive = context;
    auto outer = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    auto kept = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
    outer->CreateProperty("kept", LY_PROPERTYFLAG_NONE)->SetObjectValue(kept);
    for (int i = 0; i < 300; ++i) {
        auto inner = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
        inner->CreateProperty("n", LY_PROPERTYFLAG_NONE)->SetIntegerValue(i);
        outer->CreateProperty("b" + std::to_string(i), LY_PROPERTYFLAG_NONE)->SetObjectValue(std::move(inner));
    }
    context.reset();
    EXPECT_FALSE(alive.expired());

    outer.reset();
    EXPECT_EQ(alive.use_count(), 1) << "only the inner object left holds the context";
    EXPECT_EQ(alive.lock()->LiveObjects(), 1);
    kept.reset();
    EXPECT_TRUE(alive.expired());
}

// Trees made on one thread and ended on others, while the next is made:
// the two threads meet on the context's count of references, and two
// threads drop the last references to each tree at once.
TEST_F(InteractionObjectTest, TreesEndingOnOtherThreadsWhileOthersAreMadeLeaveTheContextAsItWas) {
    const long references = context.use_count();
    const auto makeTree = [this] {
        auto outer = PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false);
        for (int i = 0; i < 200; ++i) {
            outer->CreateProperty("b" + std::to_string(i), LY_PROPERTYFLAG_NONE)
                ->SetObjectValue(PropertyBag::Create(context, LY_PROPERTYBAGTYPE_OBJECT, false));
        }
        return outer;
    };
    for (int round = 0; round < 10; ++round) {
        std::shared_ptr<PropertyBag> tree = makeTree();
        std::shared_ptr<PropertyBag> second = tree;
        std::thread first([held = std::move(tree)]() mutable { held.reset(); });
        std::thread other([held = std::move(second)]() mutable { held.reset(); });
        const auto next = makeTree();
        first.join();
        other.join();
    }
    EXPECT_EQ(context.use_count(), references);
    EXPECT_EQ(context->LiveObjects(), 0);
}

TEST_F(InteractionObjectTest, ExpiredObjectsFailWithTheOperationsText) {
    // The standard leaves this text to the library, so it is read at run time instead of being
    // written out.
    const std::string expired = std::bad_weak_ptr().what();
    std::vector<std::string> texts;
    std::string handleText;
    {
        const auto object = TestObject::Create(context);
        // The hook runs while the object is being destroyed: its memory and header can still be
        // read, but no shared pointer can be made from it any more. The captured strings are
        // declared outside the scope because they are filled when it ends.
        object->onDestroy = [&](TestObject& dying) {
            const LY_HANDLE handle = dying.InternalGetHandle();
            const auto record = [&](auto call) {
                // std::bad_weak_ptr is not a std::runtime_error, so this handler only matches if
                // the base has turned the failure into its own exception type.
                try {
                    call();
                    // Keeps one entry per call, so an unexpected success shows at its own place in
                    // the list.
                    texts.push_back("no failure");
                } catch (const std::runtime_error& e) {
                    texts.push_back(e.what());
                }
            };
            // The const reference selects the const overload of InternalGetSharedPtr, whose text
            // differs from the other one.
            const TestObject& constant = dying;
            record([&] { TestObject::Get(static_cast<LY_CONSTHANDLE>(handle)); });
            record([&] { TestObject::Get(handle); });
            record([&] { constant.InternalGetSharedPtr(); });
            record([&] { dying.InternalGetSharedPtr(); });
            record([&] { dying.GetHandle(); });
            // The message prints the handle as a signed 64-bit decimal, so the expected text is
            // built the same way.
            handleText = std::to_string(static_cast<int64_t>(reinterpret_cast<intptr_t>(handle)));
        };
    }
    // Each layer appends its name to the text it caught. GetHandle goes through the const
    // InternalGetSharedPtr, so the last entry names both. The spaces at the ends and joins are
    // part of the texts.
    EXPECT_EQ(
        texts,
        (std::vector<std::string>{
            expired + " InteractionObjectBase<TDerived>::Get(LY_CONSTHANDLE hObject) ",
            expired + " InteractionObjectBase<TDerived>::Get(LY_HANDLE hObject); isAlive: 1 ; hObject: " + handleText,
            expired + " InteractionObjectBase<TDerived>::InternalGetSharedPtr() const ",
            expired + " InteractionObjectBase<TDerived>::InternalGetSharedPtr() ",
            expired + " InteractionObjectBase<TDerived>::InternalGetSharedPtr() const " +
                "  InteractionObjectBase<TDerived>::GetHandle() const ",
        }));
}

}  // namespace
