// The interactor family through its entry points: the checks in their
// order, the identity by the size protocol, the flags, Z and bounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "objects/interactor.h"
#include "objects/property.h"
#include "tests/objects/object_api_fixture.h"

using namespace LyraTest;

namespace {

// Calls the exported interactor functions on interactors built directly through the C++ class, and
// checks result codes, output arguments and log messages together. One test passes bad arguments
// to pin down which check answers first, one reads and writes the plain values, and one follows
// bounds as they are created, replaced and deleted. Where the exported functions of this family
// cannot produce a state, the test reaches through the handle to the object behind it.
class InteractorApi : public ObjectApiTest {
protected:
    // The temporary shared pointer is gone after this statement, so the handle taken from it is
    // what keeps the interactor alive. The three names are the id, the parent id and the window
    // id, in that order.
    LY_HANDLE NewInteractor() {
        return Hold(Lyra::Interactor::Create(Context(), "button", "panel", "window")->GetHandle());
    }
};

// Many calls are wrong in several ways at once, and the argument named in the row is the one that
// must be reported. With three nulls, lyGetInteractorId blames the size pointer; with a size of 4
// it blames the missing buffer; only with a size of 0, a valid question for the length, does it
// get as far as the handle.
TEST_F(InteractorApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE interactor = NewInteractor();
    // A live object of another class, which passes the check for an empty handle and fails only
    // the one for the class.
    LY_HANDLE bag = MakeBag();
    // A variable that already holds a handle, for the rule that a created object may only be
    // stored into an empty one.
    LY_HANDLE held = bag;
    LY_HANDLE out = LY_EMPTY_HANDLE;
    int size = 4;
    int zero = 0;
    double z = 0;
    LY_BOOL flag = 0;
    const std::string null = "The argument was NULL.";
    const std::string nullString = "The argument was a NULL string but size was not 0.";
    const std::string empty = "The handle must not be LY_EMPTY_HANDLE.";
    // Only 0 and 1 are accepted. 2 and -1 are refused although C would take both as true.
    const std::string notBool = "The argument was an invalid LY_BOOL.";
    // Each row gives the function, the blamed argument, the text and the call. For Z, both -0.5
    // and NaN are refused with the same wording; NaN needs care because it compares false with
    // everything, so a plain test for z < 0 would let it in. Bounds creation checks the type
    // first, then the output pointer, then that it is empty, and the interactor last.
    ExpectRefused({
        {"lyGetInteractorId", "pInteractorIdSize", null, [&] { return lyGetInteractorId(nullptr, nullptr, nullptr); }},
        {"lyGetInteractorId", "pInteractorId", nullString, [&] { return lyGetInteractorId(nullptr, nullptr, &size); }},
        {"lyGetInteractorId", "hInteractor", "The handle must be a valid Interactor",
         [&] { return lyGetInteractorId(bag, nullptr, &zero); }},
        {"lyGetInteractorParentId", "pInteractorParentIdSize", null,
         [&] { return lyGetInteractorParentId(nullptr, nullptr, nullptr); }},
        {"lyGetInteractorParentId", "pInteractorParentId", nullString,
         [&] { return lyGetInteractorParentId(nullptr, nullptr, &size); }},
        {"lyGetInteractorParentId", "hInteractor", empty,
         [&] { return lyGetInteractorParentId(nullptr, nullptr, &zero); }},
        {"lyGetInteractorWindowId", "pInteractorWindowIdSize", null,
         [&] { return lyGetInteractorWindowId(nullptr, nullptr, nullptr); }},
        {"lyGetInteractorWindowId", "pInteractorWindowId", nullString,
         [&] { return lyGetInteractorWindowId(nullptr, nullptr, &size); }},
        {"lyGetInteractorWindowId", "hInteractor", empty,
         [&] { return lyGetInteractorWindowId(nullptr, nullptr, &zero); }},
        {"lySetInteractorZ", "z", "The argument was: -0.5, but is required not be less than: 0.",
         [&] { return lySetInteractorZ(nullptr, -0.5); }},
        {"lySetInteractorZ", "z", "The argument was: nan, but is required not be less than: 0.",
         [&] { return lySetInteractorZ(interactor, NAN); }},
        {"lySetInteractorZ", "hInteractor", empty, [&] { return lySetInteractorZ(nullptr, 0); }},
        {"lyGetInteractorZ", "pZ", null, [&] { return lyGetInteractorZ(nullptr, nullptr); }},
        {"lyGetInteractorZ", "hInteractor", empty, [&] { return lyGetInteractorZ(nullptr, &z); }},
        {"lySetInteractorEnabled", "enabled", notBool, [&] { return lySetInteractorEnabled(nullptr, 2); }},
        {"lySetInteractorEnabled", "enabled", notBool, [&] { return lySetInteractorEnabled(interactor, -1); }},
        {"lySetInteractorEnabled", "hInteractor", empty, [&] { return lySetInteractorEnabled(nullptr, 1); }},
        {"lyGetInteractorEnabled", "pEnabled", null, [&] { return lyGetInteractorEnabled(nullptr, nullptr); }},
        {"lyGetInteractorEnabled", "hInteractor", empty, [&] { return lyGetInteractorEnabled(nullptr, &flag); }},
        {"lySetInteractorDeleted", "deleted", notBool, [&] { return lySetInteractorDeleted(nullptr, 2); }},
        {"lySetInteractorDeleted", "hInteractor", empty, [&] { return lySetInteractorDeleted(nullptr, 0); }},
        {"lyGetInteractorDeleted", "pDeleted", null, [&] { return lyGetInteractorDeleted(nullptr, nullptr); }},
        {"lyGetInteractorDeleted", "hInteractor", empty, [&] { return lyGetInteractorDeleted(nullptr, &flag); }},
        {"lyCreateInteractorBounds", "boundsType", "The argument was an invalid LY_BOUNDSTYPE.",
         [&] { return lyCreateInteractorBounds(nullptr, nullptr, static_cast<LY_BOUNDSTYPE>(3)); }},
        {"lyCreateInteractorBounds", "phBounds", null,
         [&] { return lyCreateInteractorBounds(nullptr, nullptr, LY_BOUNDSTYPE_NONE); }},
        {"lyCreateInteractorBounds", "phBounds",
         "The argument was not an empty handle which is required for assignment.",
         [&] { return lyCreateInteractorBounds(nullptr, &held, LY_BOUNDSTYPE_NONE); }},
        {"lyCreateInteractorBounds", "hInteractor", empty,
         [&] { return lyCreateInteractorBounds(nullptr, &out, LY_BOUNDSTYPE_NONE); }},
        {"lyDeleteInteractorBounds", "hInteractor", empty, [&] { return lyDeleteInteractorBounds(nullptr); }},
        {"lyGetInteractorBounds", "phBounds", null, [&] { return lyGetInteractorBounds(nullptr, nullptr); }},
        {"lyGetInteractorBounds", "hInteractor", empty, [&] { return lyGetInteractorBounds(nullptr, &out); }},
    });
    // Refused calls leave their arguments alone: the size is not turned into a needed length, and
    // no handle is stored.
    EXPECT_EQ(size, 4);
    EXPECT_EQ(out, LY_EMPTY_HANDLE);
}

TEST_F(InteractorApi, IdentityFlagsAndZ) {
    LY_HANDLE interactor = NewInteractor();
    // The lambda fixes the interactor and leaves the buffer and size to the helper, which runs the
    // same protocol for each of the three strings.
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetInteractorId(interactor, buffer, size); },
                         "button");
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetInteractorParentId(interactor, buffer, size); },
                         "panel");
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetInteractorWindowId(interactor, buffer, size); },
                         "window");
    // Start values that a new interactor does not have, so a getter that returned OK without
    // writing would be noticed.
    double z = -1;
    LY_BOOL enabled = 7;
    LY_BOOL deleted = 7;
    EXPECT_EQ(lyGetInteractorZ(interactor, &z), LY_RESULT_OK);
    EXPECT_EQ(lyGetInteractorEnabled(interactor, &enabled), LY_RESULT_OK);
    EXPECT_EQ(lyGetInteractorDeleted(interactor, &deleted), LY_RESULT_OK);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(enabled, LY_TRUE);
    EXPECT_EQ(deleted, LY_FALSE);
    // Zero is the lowest Z allowed, so the limit itself must pass.
    EXPECT_EQ(lySetInteractorZ(interactor, 0), LY_RESULT_OK);
    EXPECT_EQ(lySetInteractorZ(interactor, 2.5), LY_RESULT_OK);
    EXPECT_EQ(lySetInteractorEnabled(interactor, LY_FALSE), LY_RESULT_OK);
    EXPECT_EQ(lySetInteractorDeleted(interactor, LY_TRUE), LY_RESULT_OK);
    lyGetInteractorZ(interactor, &z);
    lyGetInteractorEnabled(interactor, &enabled);
    lyGetInteractorDeleted(interactor, &deleted);
    EXPECT_EQ(z, 2.5);
    EXPECT_EQ(enabled, LY_FALSE);
    EXPECT_EQ(deleted, LY_TRUE);
    // Successful calls log nothing, which also makes the later look at the last message
    // unambiguous.
    EXPECT_TRUE(LogMessages().empty());

    // The generic property family can give them values of another kind.
    auto& object = *Lyra::Interactor::Get(interactor);
    object.z->SetStringValue("high");
    // A cleared property is not read as false or as the default of true; having no value counts as
    // the wrong type.
    object.isEnabled->ClearValue();
    EXPECT_EQ(lyGetInteractorZ(interactor, &z), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_EQ(lyGetInteractorEnabled(interactor, &enabled), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_EQ(LogMessages().back(), "Invalid property type @ lyGetInteractorEnabled");
    // The failed read left the output as it was, still the 2.5 from before.
    EXPECT_EQ(z, 2.5);
}

TEST_F(InteractorApi, NewBoundsReplaceTheOldOnes) {
    LY_HANDLE interactor = NewInteractor();
    LY_HANDLE read = LY_EMPTY_HANDLE;
    // Reading missing bounds is not logged, while deleting missing bounds further down returns the
    // same code and does log.
    EXPECT_EQ(lyGetInteractorBounds(interactor, &read), LY_RESULT_NOTFOUND);
    EXPECT_EQ(read, LY_EMPTY_HANDLE);
    EXPECT_TRUE(LogMessages().empty()) << "no bounds is an answer, not a failure";

    LY_HANDLE first = LY_EMPTY_HANDLE;
    LY_HANDLE second = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateInteractorBounds(interactor, &first, LY_BOUNDSTYPE_RECTANGULAR), LY_RESULT_OK);
    Hold(first);
    // A second creation is not refused as a duplicate: the new bounds take the place of the old.
    ASSERT_EQ(lyCreateInteractorBounds(interactor, &second, LY_BOUNDSTYPE_NONE), LY_RESULT_OK);
    Hold(second);
    ASSERT_EQ(lyGetInteractorBounds(interactor, &read), LY_RESULT_OK);
    // Handles can be compared directly because an object has a single handle address.
    EXPECT_EQ(read, second);
    // The getter hands out a counted handle of its own, to be released apart from the one that
    // came from the creation.
    lyReleaseObject(&read);
    EXPECT_EQ(lySetRectangularBoundsData(first, 0, 0, 1, 1), LY_RESULT_OK) << "the first bounds stay the caller's";

    // Only the second bounds are attached by now. Deleting them does not bring the first ones
    // back, so the next deletion finds nothing.
    EXPECT_EQ(lyDeleteInteractorBounds(interactor), LY_RESULT_OK);
    EXPECT_EQ(lyDeleteInteractorBounds(interactor), LY_RESULT_NOTFOUND);
    EXPECT_EQ(LogMessages().back(), "Bounds not found @ lyDeleteInteractorBounds");
    EXPECT_EQ(lyGetInteractorBounds(interactor, &read), LY_RESULT_NOTFOUND);
}

}  // namespace
