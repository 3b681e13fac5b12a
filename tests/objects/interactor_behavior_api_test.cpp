// The interactor-behavior family through its entry points: the checks in
// their order, one behavior per type, listing by the array protocol, and
// the shortcuts that add a behavior with its parameters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "objects/interactor.h"
#include "tests/objects/object_api_fixture.h"

using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

// Adds, finds, lists and removes behaviors on one interactor through the exported functions, with
// the list of types as the main evidence of what each call changed. Two helpers turn the handle
// protocols into plain values: one looks up a single behavior, the other lists the types in stored
// order. The shortcut tests run a table of create and read-back pairs, then the two ways a
// shortcut can fail: the type is already there, or setting the parameters is refused. In both
// cases the interactor must be left as it was.
class InteractorBehaviorApi : public ObjectApiTest {
protected:
    LY_HANDLE NewInteractor() {
        return Hold(Lyra::Interactor::Create(Context(), "button", "panel", "window")->GetHandle());
    }
    // Any failure, a missing behavior included, comes back as an empty handle, so callers have to
    // compare before they use it.
    LY_HANDLE BehaviorOf(LY_CONSTHANDLE interactor, LY_BEHAVIORTYPE type) {
        LY_HANDLE behavior = LY_EMPTY_HANDLE;
        if (lyGetInteractorBehavior(interactor, &behavior, type) != LY_RESULT_OK) return LY_EMPTY_HANDLE;
        return Hold(behavior);
    }
    std::vector<LY_BEHAVIORTYPE> TypesOf(LY_CONSTHANDLE interactor) {
        // Must start at 0, because a null array with any other size is refused. The first call
        // then stores the number of behaviors, and the second fills an array of exactly that
        // length.
        int size = 0;
        EXPECT_EQ(lyGetInteractorBehaviors(interactor, nullptr, &size), LY_RESULT_OK);
        std::vector<LY_HANDLE> behaviors(static_cast<size_t>(size));
        // With no behaviors the size is still 0, so this call is valid even if the empty vector
        // has no storage.
        EXPECT_EQ(lyGetInteractorBehaviors(interactor, behaviors.data(), &size), LY_RESULT_OK);
        std::vector<LY_BEHAVIORTYPE> types;
        // By reference, because lyReleaseObject takes the address of the handle.
        for (LY_HANDLE& behavior : behaviors) {
            LY_BEHAVIORTYPE type{};
            EXPECT_EQ(lyGetBehaviorType(behavior, &type), LY_RESULT_OK);
            types.push_back(type);
            // Listing hands out a counted handle for each behavior. Without this release the
            // helper would leave them alive after the interactor let go of them.
            lyReleaseObject(&behavior);
        }
        return types;
    }
};

TEST_F(InteractorBehaviorApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE interactor = NewInteractor();
    LY_HANDLE bag = MakeBag();
    LY_HANDLE held = bag;
    LY_HANDLE out = LY_EMPTY_HANDLE;
    // Non-zero together with a null array is the refused combination; zero below is the valid
    // question for the count, which lets a call reach the handle check.
    int size = 2;
    int zero = 0;
    // Zero is no behavior type. The other refused number, 10000003, lies just above 10000002,
    // which the next test adds successfully.
    const auto none = static_cast<LY_BEHAVIORTYPE>(0);
    const auto gazeAware = LY_BEHAVIORTYPE_GAZEAWARE;
    const std::string null = "The argument was NULL.";
    const std::string invalidType = "The argument was an invalid LY_BEHAVIORTYPE.";
    const std::string notEmpty = "The argument was not an empty handle which is required for assignment.";
    const std::string empty = "The handle must not be LY_EMPTY_HANDLE.";
    const std::string wrong = "The handle must be a valid Interactor";
    // The type is checked first, then the output handle, then the interactor, so the rows with
    // everything wrong name the type. The shortcuts check their parameters before the interactor.
    // Their null-parameter rows use a real interactor on purpose: had a behavior been added before
    // the check, it would show in the list afterwards.
    ExpectRefused({
        {"lyCreateInteractorBehavior", "behaviorType", invalidType,
         [&] { return lyCreateInteractorBehavior(nullptr, nullptr, none); }},
        {"lyCreateInteractorBehavior", "behaviorType", invalidType,
         [&] { return lyCreateInteractorBehavior(nullptr, nullptr, static_cast<LY_BEHAVIORTYPE>(10000003)); }},
        {"lyCreateInteractorBehavior", "phBehavior", null,
         [&] { return lyCreateInteractorBehavior(nullptr, nullptr, gazeAware); }},
        {"lyCreateInteractorBehavior", "phBehavior", notEmpty,
         [&] { return lyCreateInteractorBehavior(nullptr, &held, gazeAware); }},
        {"lyCreateInteractorBehavior", "hInteractor", wrong,
         [&] { return lyCreateInteractorBehavior(bag, &out, gazeAware); }},
        {"lyRemoveInteractorBehavior", "behaviorType", invalidType,
         [&] { return lyRemoveInteractorBehavior(nullptr, none); }},
        {"lyRemoveInteractorBehavior", "hInteractor", empty,
         [&] { return lyRemoveInteractorBehavior(nullptr, gazeAware); }},
        {"lyGetInteractorBehavior", "behaviorType", invalidType,
         [&] { return lyGetInteractorBehavior(nullptr, nullptr, none); }},
        {"lyGetInteractorBehavior", "phBehavior", notEmpty,
         [&] { return lyGetInteractorBehavior(nullptr, &held, gazeAware); }},
        {"lyGetInteractorBehavior", "hInteractor", empty,
         [&] { return lyGetInteractorBehavior(nullptr, &out, gazeAware); }},
        {"lyGetInteractorBehaviors", "pBehaviorsSize", null,
         [&] { return lyGetInteractorBehaviors(nullptr, nullptr, nullptr); }},
        {"lyGetInteractorBehaviors", "phBehaviors", "The argument was a NULL ptr but size was not 0.",
         [&] { return lyGetInteractorBehaviors(nullptr, nullptr, &size); }},
        {"lyGetInteractorBehaviors", "hInteractor", wrong,
         [&] { return lyGetInteractorBehaviors(bag, nullptr, &zero); }},
        {"lyCreateActivatableBehavior", "pParams", null,
         [&] { return lyCreateActivatableBehavior(interactor, nullptr); }},
        {"lyCreateActivatableBehavior", "hInteractor", empty,
         [&] {
             // Valid parameters, so that the empty interactor handle is the only thing left to
             // refuse.
             const LY_ACTIVATABLEPARAMS params{};
             return lyCreateActivatableBehavior(nullptr, &params);
         }},
        {"lyCreatePannableBehavior", "pParams", null, [&] { return lyCreatePannableBehavior(interactor, nullptr); }},
        {"lyCreateGazePointDataBehavior", "pParams", null,
         [&] { return lyCreateGazePointDataBehavior(interactor, nullptr); }},
        {"lyCreateFixationDataBehavior", "pParams", null,
         [&] { return lyCreateFixationDataBehavior(interactor, nullptr); }},
        {"lyCreateGazeAwareBehavior", "pParams", null, [&] { return lyCreateGazeAwareBehavior(interactor, nullptr); }},
    });
    // No refused call stored a handle, replaced the held one or changed the size.
    EXPECT_EQ(out, LY_EMPTY_HANDLE);
    EXPECT_EQ(held, bag);
    EXPECT_EQ(size, 2);
    EXPECT_TRUE(TypesOf(interactor).empty()) << "a refused shortcut adds nothing";
}

TEST_F(InteractorBehaviorApi, OnePerTypeInTheOrderAdded) {
    LY_HANDLE interactor = NewInteractor();
    LY_HANDLE pannable = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateInteractorBehavior(interactor, &pannable, LY_BEHAVIORTYPE_PANNABLE), LY_RESULT_OK);
    Hold(pannable);
    LY_HANDLE again = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyCreateInteractorBehavior(interactor, &again, LY_BEHAVIORTYPE_PANNABLE), LY_RESULT_DUPLICATEBEHAVIOR);
    // The refused call left the variable empty, which is what allows it to be passed again in the
    // next call.
    EXPECT_EQ(again, LY_EMPTY_HANDLE);
    EXPECT_EQ(lyCreateInteractorBehavior(interactor, &again, LY_BEHAVIORTYPE_GAZEPOINTDATA), LY_RESULT_OK);
    Hold(again);
    // Any admitted type is stored like the others.
    LY_HANDLE other = LY_EMPTY_HANDLE;
    // The highest number accepted here. It has no named constant in this test, hence the cast.
    EXPECT_EQ(lyCreateInteractorBehavior(interactor, &other, static_cast<LY_BEHAVIORTYPE>(10000002)), LY_RESULT_OK);
    Hold(other);
    EXPECT_EQ(BehaviorOf(interactor, LY_BEHAVIORTYPE_PANNABLE), pannable);
    EXPECT_THAT(TypesOf(interactor), ElementsAre(LY_BEHAVIORTYPE_PANNABLE, LY_BEHAVIORTYPE_GAZEPOINTDATA,
                                                 static_cast<LY_BEHAVIORTYPE>(10000002)));

    LY_HANDLE behaviors[3] = {LY_EMPTY_HANDLE, LY_EMPTY_HANDLE, LY_EMPTY_HANDLE};
    // The array has three places, but the call is told of two. It answers with the needed size of
    // 3 and writes no handles, not even the two that would fit.
    int size = 2;
    EXPECT_EQ(lyGetInteractorBehaviors(interactor, behaviors, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(behaviors[0], LY_EMPTY_HANDLE);

    LY_HANDLE missing = LY_EMPTY_HANDLE;
    // Looking up a missing behavior is a quiet answer; removing one, just below, returns the same
    // code and is logged.
    EXPECT_EQ(lyGetInteractorBehavior(interactor, &missing, LY_BEHAVIORTYPE_GAZEAWARE), LY_RESULT_NOTFOUND);
    EXPECT_EQ(missing, LY_EMPTY_HANDLE);
    EXPECT_EQ(lyRemoveInteractorBehavior(interactor, LY_BEHAVIORTYPE_GAZEAWARE), LY_RESULT_NOTFOUND);
    EXPECT_EQ(lyRemoveInteractorBehavior(interactor, LY_BEHAVIORTYPE_PANNABLE), LY_RESULT_OK);
    // Removal closes the gap and keeps the order of the others.
    EXPECT_THAT(TypesOf(interactor),
                ElementsAre(LY_BEHAVIORTYPE_GAZEPOINTDATA, static_cast<LY_BEHAVIORTYPE>(10000002)));
    LY_BEHAVIORTYPE type{};
    // The handle from the creation still counts, so the behavior outlives its place in the
    // interactor.
    EXPECT_EQ(lyGetBehaviorType(pannable, &type), LY_RESULT_OK) << "a removed behavior lives while it is held";
    // Exactly two messages: neither the short array nor the failed lookup is logged.
    EXPECT_THAT(LogMessages(), ElementsAre("Duplicate behavior @ lyCreateInteractorBehavior",
                                           "Behavior not found @ lyRemoveInteractorBehavior"));
}

// Each shortcut adds its type with the parameters, which read back equal.
struct Shortcut {
    LY_BEHAVIORTYPE type;
    // Adds the behavior to the given interactor with the parameters fixed in the table.
    std::function<LY_RESULT(LY_HANDLE interactor)> create;
    // True only if the getter succeeds and each field equals what was set.
    std::function<bool(LY_CONSTHANDLE behavior)> readsBack;
};

const std::vector<Shortcut>& Shortcuts() {
    // Static, so the lambdas can use these without capturing them, and they still exist when the
    // lambdas run after this function has returned. The values inside each struct differ from one
    // another, so two swapped fields would not read back equal.
    static const LY_ACTIVATABLEPARAMS activatable{LY_TRUE, LY_FALSE};
    static const LY_PANNABLEPARAMS pannable{LY_TRUE, 2, 2.5, 3};
    static const LY_GAZEPOINTDATAPARAMS gazePoint{1};
    static const LY_FIXATIONDATAPARAMS fixation{2};
    static const LY_GAZEAWAREPARAMS gazeAware{1, 250.0};
    // The order of the rows matters: the test that runs them expects the types to be listed in the
    // same order.
    static const std::vector<Shortcut> shortcuts = {
        {LY_BEHAVIORTYPE_ACTIVATABLE, [](LY_HANDLE i) { return lyCreateActivatableBehavior(i, &activatable); },
         [](LY_CONSTHANDLE b) {
             // Zeroed first, so that non-zero fields only match if the getter really wrote them.
             LY_ACTIVATABLEPARAMS read{};
             return lyGetActivatableBehaviorParams(b, &read) == LY_RESULT_OK &&
                    read.IsTentativeFocusEnabled == activatable.IsTentativeFocusEnabled &&
                    read.IsSmallItemDetectionEnabled == activatable.IsSmallItemDetectionEnabled;
         }},
        {LY_BEHAVIORTYPE_PANNABLE, [](LY_HANDLE i) { return lyCreatePannableBehavior(i, &pannable); },
         [](LY_CONSTHANDLE b) {
             LY_PANNABLEPARAMS read{};
             return lyGetPannableBehaviorParams(b, &read) == LY_RESULT_OK && read.Profile == pannable.Profile &&
                    read.PeakVelocity == pannable.PeakVelocity &&
                    read.PanDirectionsAvailable == pannable.PanDirectionsAvailable &&
                    read.PanHandsFree == pannable.PanHandsFree;
         }},
        {LY_BEHAVIORTYPE_GAZEPOINTDATA, [](LY_HANDLE i) { return lyCreateGazePointDataBehavior(i, &gazePoint); },
         [](LY_CONSTHANDLE b) {
             LY_GAZEPOINTDATAPARAMS read{};
             return lyGetGazePointDataBehaviorParams(b, &read) == LY_RESULT_OK &&
                    read.GazePointDataMode == gazePoint.GazePointDataMode;
         }},
        {LY_BEHAVIORTYPE_FIXATIONDATA, [](LY_HANDLE i) { return lyCreateFixationDataBehavior(i, &fixation); },
         [](LY_CONSTHANDLE b) {
             LY_FIXATIONDATAPARAMS read{};
             return lyGetFixationDataBehaviorParams(b, &read) == LY_RESULT_OK &&
                    read.FixationDataMode == fixation.FixationDataMode;
         }},
        {LY_BEHAVIORTYPE_GAZEAWARE, [](LY_HANDLE i) { return lyCreateGazeAwareBehavior(i, &gazeAware); },
         [](LY_CONSTHANDLE b) {
             LY_GAZEAWAREPARAMS read{};
             return lyGetGazeAwareBehaviorParams(b, &read) == LY_RESULT_OK &&
                    read.GazeAwareMode == gazeAware.GazeAwareMode && read.DelayTime == gazeAware.DelayTime;
         }},
    };
    return shortcuts;
}

TEST_F(InteractorBehaviorApi, ShortcutsAddTheirTypeWithItsParameters) {
    // One interactor takes all five, which also shows that behaviors of different types do not get
    // in each other's way.
    LY_HANDLE interactor = NewInteractor();
    for (const Shortcut& shortcut : Shortcuts()) {
        EXPECT_EQ(shortcut.create(interactor), LY_RESULT_OK) << shortcut.type;
        const LY_HANDLE behavior = BehaviorOf(interactor, shortcut.type);
        // Stops the test here, since reading parameters from an empty handle would only add a
        // second, misleading failure.
        ASSERT_NE(behavior, LY_EMPTY_HANDLE) << shortcut.type;
        EXPECT_TRUE(shortcut.readsBack(behavior)) << shortcut.type;
    }
    EXPECT_THAT(TypesOf(interactor),
                ElementsAre(LY_BEHAVIORTYPE_ACTIVATABLE, LY_BEHAVIORTYPE_PANNABLE, LY_BEHAVIORTYPE_GAZEPOINTDATA,
                            LY_BEHAVIORTYPE_FIXATIONDATA, LY_BEHAVIORTYPE_GAZEAWARE));
    EXPECT_TRUE(LogMessages().empty());
}

TEST_F(InteractorBehaviorApi, ShortcutOnAPresentTypeChangesNothing) {
    LY_HANDLE interactor = NewInteractor();
    // The two sets differ in both flags, so even a partial overwrite by the refused second call
    // would be seen.
    const LY_ACTIVATABLEPARAMS first{LY_TRUE, LY_TRUE};
    const LY_ACTIVATABLEPARAMS second{LY_FALSE, LY_FALSE};
    ASSERT_EQ(lyCreateActivatableBehavior(interactor, &first), LY_RESULT_OK);
    EXPECT_EQ(lyCreateActivatableBehavior(interactor, &second), LY_RESULT_DUPLICATEBEHAVIOR);
    LY_ACTIVATABLEPARAMS read{};
    EXPECT_EQ(lyGetActivatableBehaviorParams(BehaviorOf(interactor, LY_BEHAVIORTYPE_ACTIVATABLE), &read), LY_RESULT_OK);
    EXPECT_EQ(read.IsTentativeFocusEnabled, LY_TRUE);
    EXPECT_EQ(read.IsSmallItemDetectionEnabled, LY_TRUE);
    // The failure is logged once, under the name of the shortcut. The duplicate message of
    // lyCreateInteractorBehavior does not appear.
    EXPECT_THAT(LogMessages(), ElementsAre("Error @ lyCreateActivatableBehavior"));
}

// The application's own setter refuses: its result comes back, and the
// behavior without parameters leaves the interactor again, so that the call
// can be repeated.
LY_RESULT RefuseParams(LY_HANDLE, const LY_GAZEAWAREPARAMS*) { return LY_RESULT_INVALIDPROPERTYTYPE; }

TEST_F(InteractorBehaviorApi, ShortcutWhoseParametersFailLeavesNoBehavior) {
    LY_HANDLE interactor = NewInteractor();
    const LY_GAZEAWAREPARAMS params{1, 100.0};
    // Installing a setter returns the previous one, which has to be kept so that it can be put
    // back.
    const lySetGazeAwareBehaviorParamsHook original = lySetSetGazeAwareBehaviorParamsHook(&RefuseParams);
    // An EXPECT and not an ASSERT: a failing ASSERT would leave the test at once, with the
    // refusing setter still installed for whatever runs next.
    EXPECT_EQ(lyCreateGazeAwareBehavior(interactor, &params), LY_RESULT_INVALIDPROPERTYTYPE);
    lySetSetGazeAwareBehaviorParamsHook(original);
    EXPECT_TRUE(TypesOf(interactor).empty());
    // One message only, so taking the behavior out again is not logged as a separate step.
    EXPECT_THAT(LogMessages(), ElementsAre("Error @ lyCreateGazeAwareBehavior"));
    // The same call now succeeds. A leftover behavior would have made it a duplicate.
    EXPECT_EQ(lyCreateGazeAwareBehavior(interactor, &params), LY_RESULT_OK);
    EXPECT_THAT(TypesOf(interactor), ElementsAre(LY_BEHAVIORTYPE_GAZEAWARE));
}

}  // namespace
