// The snapshot family through its entry points: the checks in their order,
// building a snapshot, the composites for queries, rectangular and global
// interactors (which leave nothing behind when they fail), and the commit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "objects/header_registry.h"
#include "objects/snapshot.h"
#include "tests/objects/object_api_fixture.h"
#include "tests/objects/received_query.h"
#include "tests/wire/object_description.h"

using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

using Report = std::pair<std::string, std::string>;

// Each test makes its objects through the exported calls and looks inside through the library's
// own classes where those calls don't show enough. The tests for leftovers compare the live count
// with one taken just before the call, because the objects a test holds are counted too.
class SnapshotApi : public ObjectApiTest {
protected:
    // A refused creation fails the test but doesn't stop it. Tests that end a snapshot themselves,
    // to see what its end does, call lyCreateSnapshot directly instead.
    LY_HANDLE NewSnapshot() {
        LY_HANDLE snapshot = LY_EMPTY_HANDLE;
        EXPECT_EQ(lyCreateSnapshot(context, &snapshot), LY_RESULT_OK);
        return Hold(snapshot);
    }
    // The rectangle may be null where the bounds type carries none, and windowIds may repeat an
    // id, which is how the tests see duplicates dropped.
    LY_HANDLE Query(LY_BOUNDSTYPE type, const LY_RECT* rect, std::initializer_list<const char*> windowIds) {
        return Hold(NewReceivedQuery(*Context(), ReceivedBounds(*Context(), type, rect), windowIds));
    }
    // The handle must be that of a live snapshot, as the result of Get is dereferenced unchecked.
    // The reference keeps nothing alive, so use it only while a handle or a pending commit holds
    // the snapshot.
    static Lyra::Snapshot& SnapshotOf(LY_HANDLE handle) { return *Lyra::Snapshot::Get(handle); }
    // Puts the whole content in one string, so a comparison also catches a field that was set when
    // it should have stayed empty.
    static std::string Content(LY_HANDLE snapshot) { return Describe(SnapshotOf(snapshot)); }
    // Live objects of the context beyond the parameters bag.
    int LiveObjects() const { return Context()->GetLiveObjectCount(); }

    // The four values differ, so two sides swapped on the way show up in the description of the
    // content. Their sum, 10, serves as a short check elsewhere.
    const LY_RECT rect_{1, 2, 3, 4};
};

// Most rows pass several bad arguments at once and name the one that must be reported, which pins
// the order of the checks: from the last parameter back to the first. lyCreateInteractor with
// everything null reports windowId; given "w" and a blank parent it reports parentId; given "p"
// too, interactorId; then phInteractor, and hSnapshot last.
TEST_F(SnapshotApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE snapshot = NewSnapshot();
    // A live handle of the wrong kind, for the refusal that asks for a valid Snapshot. The
    // snapshot above does the same where a Query is wanted.
    LY_HANDLE bag = MakeBag();
    // Not empty, so it is refused where an out-parameter must start empty; out, which is empty,
    // passes that check and lets the next one be reached.
    LY_HANDLE held = bag;
    LY_HANDLE out = LY_EMPTY_HANDLE;
    LY_RECT rect = rect_;
    // Matches the buffer below, so that size and buffer pass and the index is judged. With a null
    // buffer the same 4 is an error, while zero lets the null buffer pass and the handle be
    // judged.
    int size = 4;
    int zero = 0;
    char buffer[4];
    const std::string null = "The argument was NULL.";
    // Here blank stands for an empty string and empty for an empty handle; the two have different
    // texts.
    const std::string blank = "The argument was empty string.";
    const std::string empty = "The handle must not be LY_EMPTY_HANDLE.";
    const std::string notEmpty = "The argument was not an empty handle which is required for assignment.";
    // A row gives the name reported, the parameter, the text and the call. The last two rows pass
    // held for both out-parameters and still expect interactorId and hContext:
    // lyCreateGlobalInteractorSnapshot itself refuses only null there and leaves a handle that
    // isn't empty to the calls it makes.
    ExpectRefused({
        {"lyCreateSnapshot", "phSnapshot", notEmpty, [&] { return lyCreateSnapshot(nullptr, &held); }},
        {"lyCreateSnapshot", "hContext", empty, [&] { return lyCreateSnapshot(nullptr, &out); }},
        {"lyCreateSnapshotWithQueryBounds", "phSnapshot", null,
         [&] { return lyCreateSnapshotWithQueryBounds(nullptr, nullptr); }},
        {"lyCreateSnapshotWithQueryBounds", "hQuery", "The handle must be a valid Query",
         [&] { return lyCreateSnapshotWithQueryBounds(snapshot, &out); }},
        {"lyCreateSnapshotForQuery", "phSnapshot", notEmpty, [&] { return lyCreateSnapshotForQuery(nullptr, &held); }},
        {"lyCreateSnapshotForQuery", "hQuery", empty, [&] { return lyCreateSnapshotForQuery(nullptr, &out); }},
        {"lyCommitSnapshotAsync", "hSnapshot", "The handle must be a valid Snapshot",
         [&] { return lyCommitSnapshotAsync(bag, nullptr, nullptr); }},
        {"CommitSnapshotAsync", "hSnapshot", empty, [&] { return Ly::CommitSnapshotAsync(nullptr, {}); }},
        {"lyCreateInteractor", "windowId", null,
         [&] { return lyCreateInteractor(nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"lyCreateInteractor", "windowId", blank,
         [&] { return lyCreateInteractor(nullptr, nullptr, nullptr, nullptr, ""); }},
        {"lyCreateInteractor", "parentId", blank,
         [&] { return lyCreateInteractor(nullptr, nullptr, nullptr, "", "w"); }},
        {"lyCreateInteractor", "interactorId", null,
         [&] { return lyCreateInteractor(nullptr, nullptr, nullptr, "p", "w"); }},
        {"lyCreateInteractor", "phInteractor", notEmpty,
         [&] { return lyCreateInteractor(nullptr, &held, "i", "p", "w"); }},
        {"lyCreateInteractor", "hSnapshot", empty, [&] { return lyCreateInteractor(nullptr, &out, "i", "p", "w"); }},
        {"lyCreateRectangularInteractor", "windowId", null,
         [&] { return lyCreateRectangularInteractor(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"lyCreateRectangularInteractor", "parentId", blank,
         [&] { return lyCreateRectangularInteractor(nullptr, nullptr, nullptr, nullptr, "", "w"); }},
        {"lyCreateRectangularInteractor", "pBounds", null,
         [&] { return lyCreateRectangularInteractor(nullptr, nullptr, nullptr, nullptr, "p", "w"); }},
        {"lyCreateRectangularInteractor", "interactorId", blank,
         [&] { return lyCreateRectangularInteractor(nullptr, nullptr, "", &rect, "p", "w"); }},
        {"lyCreateRectangularInteractor", "phInteractor", null,
         [&] { return lyCreateRectangularInteractor(nullptr, nullptr, "i", &rect, "p", "w"); }},
        {"lyCreateRectangularInteractor", "hSnapshot", empty,
         [&] { return lyCreateRectangularInteractor(nullptr, &out, "i", &rect, "p", "w"); }},
        {"lyRemoveInteractor", "interactorId", blank, [&] { return lyRemoveInteractor(nullptr, ""); }},
        {"lyRemoveInteractor", "hSnapshot", empty, [&] { return lyRemoveInteractor(nullptr, "i"); }},
        {"lyCreateSnapshotBounds", "boundsType", "The argument was an invalid LY_BOUNDSTYPE.",
         [&] { return lyCreateSnapshotBounds(nullptr, nullptr, static_cast<LY_BOUNDSTYPE>(0)); }},
        {"lyCreateSnapshotBounds", "phBounds", notEmpty,
         [&] { return lyCreateSnapshotBounds(nullptr, &held, LY_BOUNDSTYPE_NONE); }},
        {"lyCreateSnapshotBounds", "hSnapshot", empty,
         [&] { return lyCreateSnapshotBounds(nullptr, &out, LY_BOUNDSTYPE_NONE); }},
        {"lyDeleteSnapshotBounds", "hSnapshot", empty, [&] { return lyDeleteSnapshotBounds(nullptr); }},
        {"lyGetSnapshotBounds", "phBounds", null, [&] { return lyGetSnapshotBounds(nullptr, nullptr); }},
        {"lyGetSnapshotBounds", "hSnapshot", empty, [&] { return lyGetSnapshotBounds(nullptr, &out); }},
        {"lyGetSnapshotWindowIdCount", "pWindowIdsCount", null,
         [&] { return lyGetSnapshotWindowIdCount(nullptr, nullptr); }},
        {"lyGetSnapshotWindowIdCount", "hSnapshot", empty, [&] { return lyGetSnapshotWindowIdCount(nullptr, &size); }},
        {"lyGetSnapshotWindowId", "pWindowIdSize", null,
         [&] { return lyGetSnapshotWindowId(nullptr, -1, nullptr, nullptr); }},
        {"lyGetSnapshotWindowId", "pWindowId", "The argument was a NULL string but size was not 0.",
         [&] { return lyGetSnapshotWindowId(nullptr, -1, nullptr, &size); }},
        {"lyGetSnapshotWindowId", "windowIdIndex", "The argument was: -1, but is required not be less than: 0.",
         [&] { return lyGetSnapshotWindowId(nullptr, -1, buffer, &size); }},
        {"lyGetSnapshotWindowId", "hSnapshot", empty,
         [&] { return lyGetSnapshotWindowId(nullptr, 0, nullptr, &zero); }},
        {"lyAddSnapshotWindowId", "windowId", null, [&] { return lyAddSnapshotWindowId(nullptr, nullptr); }},
        {"lyAddSnapshotWindowId", "hSnapshot", empty, [&] { return lyAddSnapshotWindowId(nullptr, "w"); }},
        {"lyGetInteractors", "pInteractorsSize", null, [&] { return lyGetInteractors(nullptr, nullptr, nullptr); }},
        {"lyGetInteractors", "phInteractors", "The argument was a NULL ptr but size was not 0.",
         [&] { return lyGetInteractors(nullptr, nullptr, &size); }},
        {"lyGetInteractors", "hSnapshot", empty, [&] { return lyGetInteractors(nullptr, nullptr, &zero); }},
        {"lyCreateGlobalInteractorSnapshot", "hInteractor", null,
         [&] { return lyCreateGlobalInteractorSnapshot(nullptr, nullptr, nullptr, nullptr); }},
        {"lyCreateGlobalInteractorSnapshot", "hSnapshot", null,
         [&] { return lyCreateGlobalInteractorSnapshot(nullptr, nullptr, nullptr, &out); }},
        {"lyCreateGlobalInteractorSnapshot", "interactorId", blank,
         [&] { return lyCreateGlobalInteractorSnapshot(nullptr, "", &held, &held); }},
        {"lyCreateGlobalInteractorSnapshot", "hContext", empty,
         [&] { return lyCreateGlobalInteractorSnapshot(nullptr, "g", &held, &held); }},
    });
    // The rows passed size and out to many calls by address; a refused call must write to neither.
    EXPECT_EQ(size, 4);
    EXPECT_EQ(out, LY_EMPTY_HANDLE);
}

TEST_F(SnapshotApi, BoundsAndWindowIds) {
    LY_HANDLE snapshot = NewSnapshot();
    LY_HANDLE bounds = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetSnapshotBounds(snapshot, &bounds), LY_RESULT_NOTFOUND);
    EXPECT_EQ(lyDeleteSnapshotBounds(snapshot), LY_RESULT_NOTFOUND);
    EXPECT_THAT(LogMessages(), ElementsAre("Bounds not found @ lyDeleteSnapshotBounds")) << "only the delete logs";
    ASSERT_EQ(lyCreateSnapshotBounds(snapshot, &bounds, LY_BOUNDSTYPE_RECTANGULAR), LY_RESULT_OK);
    // A snapshot has one bounds object at most: the second is refused although its type differs
    // from the first.
    LY_HANDLE second = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyCreateSnapshotBounds(snapshot, &second, LY_BOUNDSTYPE_NONE), LY_RESULT_DUPLICATEBOUNDS);
    EXPECT_EQ(LogMessages().back(), "Duplicate bounds @ lyCreateSnapshotBounds");
    ASSERT_EQ(lyGetSnapshotBounds(snapshot, &second), LY_RESULT_OK);
    // Asking for the bounds gives the same handle value as creating them did. Each of the two
    // calls is still matched by a release of its own.
    EXPECT_EQ(second, bounds);
    lyReleaseObject(&second);
    lyReleaseObject(&bounds);
    EXPECT_EQ(lyDeleteSnapshotBounds(snapshot), LY_RESULT_OK);
    EXPECT_EQ(lyGetSnapshotBounds(snapshot, &bounds), LY_RESULT_NOTFOUND);

    // Adding an id again succeeds without adding anything, and ids are compared by case: "w", "w",
    // "W" leave two, "w" at index 0 and "W" at index 1.
    for (const char* id : {"w", "w", "W"}) EXPECT_EQ(lyAddSnapshotWindowId(snapshot, id), LY_RESULT_OK);
    int count = 0;
    EXPECT_EQ(lyGetSnapshotWindowIdCount(snapshot, &count), LY_RESULT_OK);
    EXPECT_EQ(count, 2);
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetSnapshotWindowId(snapshot, 1, buffer, size); },
                         "W");
    int size = 9;
    char buffer[9];
    // Index 2 equals the count, so it is the first one past the end. The size stays 9, unlike
    // after a buffer too small, where it becomes the size needed.
    EXPECT_EQ(lyGetSnapshotWindowId(snapshot, 2, buffer, &size), LY_RESULT_NOTFOUND);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(LogMessages().back(), "Window ID not found @ lyGetSnapshotWindowId");
}

TEST_F(SnapshotApi, InteractorsBelongToTheSnapshot) {
    LY_HANDLE snapshot = NewSnapshot();
    LY_HANDLE b = LY_EMPTY_HANDLE;
    LY_HANDLE a = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateInteractor(snapshot, &b, "b", "p", "w"), LY_RESULT_OK);
    ASSERT_EQ(lyCreateInteractor(snapshot, &a, "a", "p", "w"), LY_RESULT_OK);
    LY_HANDLE duplicate = LY_EMPTY_HANDLE;
    // The id alone decides what is a duplicate; another parent and another window don't make "a" a
    // new interactor.
    EXPECT_EQ(lyCreateInteractor(snapshot, &duplicate, "a", "q", "v"), LY_RESULT_DUPLICATEINTERACTOR);
    EXPECT_EQ(LogMessages().back(), "Duplicate interactor @ lyCreateInteractor");
    EXPECT_EQ(duplicate, LY_EMPTY_HANDLE);
    EXPECT_EQ(lyReleaseObject(&a), LY_RESULT_OK);
    // Marks b, so that the read after its removal shows it is still the same object with its
    // value.
    EXPECT_EQ(lySetInteractorZ(b, 1), LY_RESULT_OK);

    // A null array asks for the count only, and the size must then be 0, since a null array with
    // another size is refused.
    int size = 0;
    EXPECT_EQ(lyGetInteractors(snapshot, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 2);
    LY_HANDLE handles[2] = {LY_EMPTY_HANDLE, LY_EMPTY_HANDLE};
    // Room for one where two are needed. The refused call sets size to 2, and the next call passes
    // that on as its capacity.
    size = 1;
    EXPECT_EQ(lyGetInteractors(snapshot, handles, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(handles[0], LY_EMPTY_HANDLE) << "nothing is written into a buffer too small";
    EXPECT_EQ(size, 2);
    ASSERT_EQ(lyGetInteractors(snapshot, handles, &size), LY_RESULT_OK);
    // The listing follows the order of creation, not of the ids: b was made first and comes before
    // a.
    EXPECT_EQ(handles[0], b);
    char id[2];
    // Just enough for "a" and its terminator.
    int idSize = 2;
    EXPECT_EQ(lyGetInteractorId(handles[1], id, &idSize), LY_RESULT_OK);
    EXPECT_STREQ(id, "a") << "the snapshot kept the interactor whose handle was given back";
    for (LY_HANDLE& handle : handles) lyReleaseObject(&handle);

    // Removing an id the snapshot doesn't have is a success, unlike deleting bounds that aren't
    // there.
    EXPECT_EQ(lyRemoveInteractor(snapshot, "never there"), LY_RESULT_OK);
    EXPECT_EQ(lyRemoveInteractor(snapshot, "b"), LY_RESULT_OK);
    double z = 0;
    EXPECT_EQ(lyGetInteractorZ(b, &z), LY_RESULT_OK) << "a removed interactor stays the application's";
    EXPECT_EQ(z, 1);
    lyReleaseObject(&b);
    // Set back to 0 because the array below is null again; the 2 left from the listing would be
    // refused.
    size = 0;
    EXPECT_EQ(lyGetInteractors(snapshot, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 1);
}

TEST_F(SnapshotApi, ASnapshotForAQueryTakesItsRectangleAndDistinctWindowIds) {
    LY_HANDLE query = Query(LY_BOUNDSTYPE_RECTANGULAR, &rect_, {"A", "B", "A"});
    // Both creators have the same signature, so one hook type holds either. They differ in the
    // window ids: the first takes them from the query, each once, so "A", "B", "A" gives two; the
    // second takes the bounds alone.
    const struct {
        lyCreateSnapshotForQueryHook create;
        const char* windowIds;
    } cases[] = {{&lyCreateSnapshotForQuery, "[1=\"A\",2=\"B\"]"}, {&lyCreateSnapshotWithQueryBounds, "[]"}};
    for (const auto& c : cases) {
        LY_HANDLE snapshot = LY_EMPTY_HANDLE;
        ASSERT_EQ(c.create(query, &snapshot), LY_RESULT_OK);
        Hold(snapshot);
        // The timestamp is still empty, as it is the commit that sets it.
        EXPECT_EQ(Content(snapshot),
                  "{Bounds={BoundsType=i2,Data={X=r1,Y=r2,Width=r3,Height=r4}},Timestamp=empty,"
                  "WindowIds=" +
                      std::string(c.windowIds) + ",Interactors=[],Mask=empty}");
    }
    EXPECT_TRUE(LogMessages().empty());
}

// A failure part-way gives back what was made: no snapshot stays alive and
// the out-parameter stays empty.
TEST_F(SnapshotApi, ASnapshotForAQueryThatFailsLeavesNothing) {
    // Only the height is wrong, so the failure comes when the rectangle is written to the new
    // bounds, after the query has been read.
    const LY_RECT flat{1, 2, 3, 0};
    struct Case {
        const char* what;
        LY_HANDLE query;
        LY_RESULT result;
        std::vector<Report> reports;
    };
    // Three failures, each at a later step: no bounds to find, bounds of another type, and a
    // rectangle that is refused. Only the last is a refused argument, so only it makes a report,
    // under the name of the inner call that refused it.
    const std::vector<Case> cases = {
        {"no bounds", Hold(NewReceivedQuery(*Context(), nullptr, {"A"})), LY_RESULT_NOTFOUND, {}},
        {"bounds of no rectangle", Query(LY_BOUNDSTYPE_NONE, nullptr, {"A"}), LY_RESULT_INVALIDBOUNDSTYPE, {}},
        {"a rectangle of height 0",
         Query(LY_BOUNDSTYPE_RECTANGULAR, &flat, {"A"}),
         LY_RESULT_INVALIDARGUMENT,
         {{"lySetRectangularBoundsData", "height"}}},
    };
    for (const Case& c : cases) {
        for (const auto create : {&lyCreateSnapshotForQuery, &lyCreateSnapshotWithQueryBounds}) {
            // Reports add up from call to call, so they are cleared for each creator to see just
            // its own.
            reports.clear();
            // Taken for each call, because the queries of all the cases are alive throughout and
            // are part of the count.
            const int live = LiveObjects();
            LY_HANDLE snapshot = LY_EMPTY_HANDLE;
            EXPECT_EQ(create(c.query, &snapshot), c.result) << c.what;
            EXPECT_EQ(snapshot, LY_EMPTY_HANDLE) << c.what;
            EXPECT_EQ(LiveObjects(), live) << c.what;
            EXPECT_EQ(reports, c.reports) << c.what;
        }
    }
    // The last call of the loops was to this creator, so its line is the last in the log.
    EXPECT_EQ(LogMessages().back(), "Error @ lyCreateSnapshotWithQueryBounds");
}

// The composites call the entry points, so a replaced implementation serves them too.
TEST_F(SnapshotApi, CompositesGoThroughTheHooks) {
    LY_HANDLE query = Query(LY_BOUNDSTYPE_RECTANGULAR, &rect_, {"A"});
    // The replacement reports no window ids although the query has "A". If the composite read the
    // query directly, the snapshot would have one id instead of none.
    const auto previous = lySetGetQueryWindowIdCountHook([](LY_CONSTHANDLE, int* count) {
        *count = 0;
        return LY_RESULT_OK;
    });
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    // An EXPECT and not an ASSERT: a failure here must not leave the test before the next line
    // puts the previous implementation back.
    EXPECT_EQ(lyCreateSnapshotForQuery(query, &snapshot), LY_RESULT_OK);
    lySetGetQueryWindowIdCountHook(previous);
    Hold(snapshot);
    // Starts at -1, so a count that was not written can't pass for the 0 expected.
    int count = -1;
    EXPECT_EQ(lyGetSnapshotWindowIdCount(snapshot, &count), LY_RESULT_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(SnapshotApi, ARectangularInteractorThatFailsLeavesTheSnapshot) {
    LY_HANDLE snapshot = NewSnapshot();
    LY_RECT rect = rect_;
    LY_HANDLE interactor = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateRectangularInteractor(snapshot, &interactor, "a", &rect, "p", "w"), LY_RESULT_OK);
    Hold(interactor);
    LY_HANDLE bounds = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyGetInteractorBounds(interactor, &bounds), LY_RESULT_OK);
    LY_RECT read{};
    EXPECT_EQ(lyGetRectangularBoundsDataRect(bounds, &read), LY_RESULT_OK);
    // 1 + 2 + 3 + 4, the rectangle given.
    EXPECT_EQ(read.X + read.Y + read.Width + read.Height, 10);
    lyReleaseObject(&bounds);

    LY_HANDLE failed = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyCreateRectangularInteractor(snapshot, &failed, "a", &rect, "p", "w"), LY_RESULT_DUPLICATEINTERACTOR);
    // Width 0 with a valid height, under an id that is free, so the rectangle is the only thing to
    // refuse.
    LY_RECT narrow{0, 0, 0, 1};
    const int live = LiveObjects();
    EXPECT_EQ(lyCreateRectangularInteractor(snapshot, &failed, "b", &narrow, "p", "w"), LY_RESULT_INVALIDARGUMENT);
    // Exactly one report: the duplicate id above made none, since it is a result of the snapshot's
    // state and not a bad argument.
    EXPECT_THAT(reports, ElementsAre(Report("lySetRectangularBoundsData", "width")));
    EXPECT_EQ(failed, LY_EMPTY_HANDLE);
    EXPECT_EQ(LiveObjects(), live);
    // The id must be free again, or a second try with a good rectangle would be refused as a
    // duplicate.
    EXPECT_EQ(SnapshotOf(snapshot).FindInteractor("b"), nullptr);
    EXPECT_THAT(LogMessages(), ::testing::Contains("Error @ lyCreateRectangularInteractor"));
}

// A building call takes its records from the pool at once: one that fails
// gives back the records it did not use, and ends what it made, before it
// returns.
TEST_F(SnapshotApi, ABuildingCallThatFailsGivesItsRecordsBack) {
    LY_RECT rect = rect_;
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateSnapshot(context, &snapshot), LY_RESULT_OK);
    // Three interactors with bounds leave more records behind than the single one made below uses
    // up.
    for (const char* id : {"1", "2", "3"}) {
        LY_HANDLE interactor = LY_EMPTY_HANDLE;
        ASSERT_EQ(lyCreateRectangularInteractor(snapshot, &interactor, id, &rect, "p", "w"), LY_RESULT_OK);
        lyReleaseObject(&interactor);
    }
    // Its records fill the pool, so that the calls below take theirs there.
    lyReleaseObject(&snapshot);
    snapshot = NewSnapshot();
    LY_HANDLE interactor = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateRectangularInteractor(snapshot, &interactor, "a", &rect, "p", "w"), LY_RESULT_OK);
    Hold(interactor);
    const LY_GAZEAWAREPARAMS gazeAware{1, 100.0};
    ASSERT_EQ(lyCreateGazeAwareBehavior(interactor, &gazeAware), LY_RESULT_OK);
    LY_RECT narrow{0, 0, 0, 1};
    struct Case {
        const char* what;
        LY_RESULT expected;
        std::function<LY_RESULT(LY_HANDLE*)> call;
    };
    // The first two fail on the snapshot and the last on an interactor that has the behavior
    // already. The last has no out-parameter, so its out stays empty by itself.
    const Case cases[] = {
        {"a taken id", LY_RESULT_DUPLICATEINTERACTOR,
         [&](LY_HANDLE* out) { return lyCreateRectangularInteractor(snapshot, out, "a", &rect, "p", "w"); }},
        {"a rectangle refused", LY_RESULT_INVALIDARGUMENT,
         [&](LY_HANDLE* out) { return lyCreateRectangularInteractor(snapshot, out, "b", &narrow, "p", "w"); }},
        {"a behavior taken", LY_RESULT_DUPLICATEBEHAVIOR,
         [&](LY_HANDLE*) { return lyCreateGazeAwareBehavior(interactor, &gazeAware); }},
    };
    for (const Case& failure : cases) {
        const int live = LiveObjects();
        // Read together with the live count right before the call, so that the set-up and the
        // cases before don't matter.
        const int pooled = Context()->GetPropertyPool()->GetCount();
        LY_HANDLE out = LY_EMPTY_HANDLE;
        EXPECT_EQ(failure.call(&out), failure.expected) << failure.what;
        EXPECT_EQ(out, LY_EMPTY_HANDLE) << failure.what;
        EXPECT_EQ(LiveObjects(), live) << failure.what;
        // Fewer would mean that the failed call kept records it had taken.
        EXPECT_EQ(Context()->GetPropertyPool()->GetCount(), pooled) << failure.what;
    }
}

// Two threads building on one snapshot, each with its records and live
// count taken for a call at a time, while a third ends the snapshot before
// it, whose records go back to the same pool: every interactor is whole,
// and once all is let go no object is counted live.
TEST_F(SnapshotApi, TwoThreadsBuildOneSnapshotWhileTheOneBeforeEnds) {
    static constexpr int kEach = 300;
    const int live = LiveObjects();
    // Captures nothing, so each thread can run its own copy. An ASSERT in it returns from this
    // function only, which ends that thread's building but not the test.
    auto build = [](LY_HANDLE snapshot, const std::string& prefix) {
        const LY_GAZEAWAREPARAMS gazeAware{1, 100.0};
        const LY_ACTIVATABLEPARAMS activatable{LY_TRUE, LY_FALSE};
        for (int i = 0; i < kEach; ++i) {
            const std::string id = prefix + std::to_string(i);
            // X differs for each interactor, while width and height stay 2 and 3; the 5 checked
            // afterwards is their sum.
            LY_RECT rect{static_cast<double>(i), 1, 2, 3};
            LY_HANDLE interactor = LY_EMPTY_HANDLE;
            ASSERT_EQ(lyCreateRectangularInteractor(snapshot, &interactor, id.c_str(), &rect, "_RootId", "w"),
                      LY_RESULT_OK);
            EXPECT_EQ(lyCreateGazeAwareBehavior(interactor, &gazeAware), LY_RESULT_OK);
            EXPECT_EQ(lyCreateActivatableBehavior(interactor, &activatable), LY_RESULT_OK);
            // The refusals are part of the load: they take records and give them back while the
            // other thread is taking its own.
            EXPECT_EQ(lyCreateActivatableBehavior(interactor, &activatable), LY_RESULT_DUPLICATEBEHAVIOR);
            LY_HANDLE again = LY_EMPTY_HANDLE;
            EXPECT_EQ(lyCreateRectangularInteractor(snapshot, &again, id.c_str(), &rect, "_RootId", "w"),
                      LY_RESULT_DUPLICATEINTERACTOR);
            lyReleaseObject(&interactor);
        }
    };
    for (int round = 0; round < 3; ++round) {
        // Built to the end before any thread starts, so that its release, and not its making, runs
        // beside the two builders.
        LY_HANDLE before = LY_EMPTY_HANDLE;
        ASSERT_EQ(lyCreateSnapshot(context, &before), LY_RESULT_OK);
        build(before, "p");
        LY_HANDLE snapshot = LY_EMPTY_HANDLE;
        ASSERT_EQ(lyCreateSnapshot(context, &snapshot), LY_RESULT_OK);
        // The prefixes keep the ids of the two threads apart, so every duplicate is one the thread
        // made itself, and 300 from each add up to 600.
        std::thread first(build, snapshot, "a");
        std::thread second(build, snapshot, "b");
        // Takes before by reference, which is sound because the thread is joined within the same
        // round.
        std::thread ending([&before] { lyReleaseObject(&before); });
        // All three are joined before the next ASSERT, which can leave the test: destroying a
        // thread that is still joinable ends the process.
        first.join();
        second.join();
        ending.join();

        const auto interactors = SnapshotOf(snapshot).GetInteractors();
        ASSERT_EQ(interactors.size(), size_t{2 * kEach});
        for (const auto& made : interactors) {
            LY_HANDLE bounds = LY_EMPTY_HANDLE;
            ASSERT_EQ(lyGetInteractorBounds(made->InternalGetHandle(), &bounds), LY_RESULT_OK);
            LY_RECT read{};
            EXPECT_EQ(lyGetRectangularBoundsDataRect(bounds, &read), LY_RESULT_OK);
            EXPECT_EQ(read.Width + read.Height, 5);
            lyReleaseObject(&bounds);
            EXPECT_NE(made->FindBehavior(LY_BEHAVIORTYPE_GAZEAWARE), nullptr);
            EXPECT_NE(made->FindBehavior(LY_BEHAVIORTYPE_ACTIVATABLE), nullptr);
            // Two and no more, so the activatable behavior that was refused left nothing on the
            // interactor.
            EXPECT_EQ(made->GetBehaviors().size(), 2u);
        }
        EXPECT_EQ(lyReleaseObject(&snapshot), LY_RESULT_OK);
        // Ending 600 interactors gives back a great many records at once; the pool must still keep
        // no more than its capacity.
        EXPECT_LE(Context()->GetPropertyPool()->GetCount(), Context()->GetPropertyPool()->GetCapacity());
    }
    // Checked after the last round, when the interactor lists local to each round are gone as
    // well.
    EXPECT_EQ(LiveObjects(), live);
}

TEST_F(SnapshotApi, TheGlobalInteractorSnapshot) {
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    LY_HANDLE interactor = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateGlobalInteractorSnapshot(context, "global", &snapshot, &interactor), LY_RESULT_OK);
    Hold(snapshot);
    Hold(interactor);
    EXPECT_EQ(Content(snapshot),
              "{Bounds={BoundsType=i1,Data=empty},Timestamp=empty,WindowIds=[1=\"GlobalInteractorWindowId\"],"
              "Interactors=[global={Id=\"global\",ParentId=\"_RootId\",WindowId=\"GlobalInteractorWindowId\",Z=r0,"
              "IsEnabled=i1,IsDeleted=i0,Behaviors=[],Bounds={BoundsType=i1,Data=empty},Mask=empty,MaskId=empty,"
              "MaskBounds=empty}],Mask=empty}");
    // The handle given out is that of the very interactor the snapshot holds, not of a copy.
    EXPECT_EQ(SnapshotOf(snapshot).FindInteractor("global")->InternalGetHandle(), interactor);

    // The interactor's out-parameter is the nested creator's to refuse.
    const int live = LiveObjects();
    LY_HANDLE second = LY_EMPTY_HANDLE;
    // A copy of a handle in use. It passes the composite's own null check and is refused only by
    // lyCreateInteractor, when the new snapshot exists already; that snapshot must end again and
    // second must stay empty.
    LY_HANDLE taken = interactor;
    EXPECT_EQ(lyCreateGlobalInteractorSnapshot(context, "global", &second, &taken), LY_RESULT_INVALIDARGUMENT);
    EXPECT_THAT(reports, ElementsAre(Report("lyCreateInteractor", "phInteractor")));
    EXPECT_EQ(second, LY_EMPTY_HANDLE);
    EXPECT_EQ(taken, interactor);
    EXPECT_EQ(LiveObjects(), live);
    EXPECT_EQ(LogMessages().back(), "Error @ lyCreateGlobalInteractorSnapshot");
}

// Without a connection the request cannot be sent: the call still succeeds
// and the completion hears 28, later. The pending command holds the
// snapshot, so it is there for the completion whether or not the
// application still holds it.
class Completion {
public:
    // Runs on a thread of the library, with self the pointer given to the commit, so the
    // Completion must outlive the call.
    static void Callback(LY_CONSTHANDLE asyncData, void* self) {
        auto* completion = static_cast<Completion*>(self);
        // Starts as an error other than the one expected, so a result that could not be read is
        // seen in the comparison.
        LY_RESULT result = LY_RESULT_UNKNOWNERROR;
        lyGetAsyncDataResultCode(asyncData, &result);
        std::lock_guard lock(completion->mutex_);
        completion->results_.push_back(result);
        completion->snapshotAlive_.push_back(!completion->snapshot.expired());
        completion->changed_.notify_all();
    }
    // Returns what has arrived after ten seconds at most, so a completion that never comes fails
    // the comparison rather than hanging the test. The condition is tested before waiting, so a
    // completion that came earlier is not missed.
    std::vector<LY_RESULT> WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return results_.size() >= count; });
        return results_;
    }
    std::vector<bool> SnapshotAlive() {
        std::lock_guard lock(mutex_);
        return snapshotAlive_;
    }

    // Weak, so that it watches the snapshot without keeping it alive. It is written without the
    // lock and must therefore be set before the commit that can start the callback.
    std::weak_ptr<const Lyra::IInteractionObject> snapshot;

private:
    // Guards the two lists, which the callback fills while the test's thread waits or reads.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<LY_RESULT> results_;
    std::vector<bool> snapshotAlive_;
};

TEST_F(SnapshotApi, CommittingStampsTheSnapshotAndCompletesLater) {
    Completion completion;
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreateSnapshot(context, &snapshot), LY_RESULT_OK);
    // Must come before the commit, as the callback reads it.
    completion.snapshot = SnapshotOf(snapshot).GetSharedPtr();
    EXPECT_EQ(lyCommitSnapshotAsync(snapshot, &Completion::Callback, &completion), LY_RESULT_OK);
    // Readable as soon as the call returns: the commit stamps the snapshot before it returns, not
    // when it completes.
    const double first = SnapshotOf(snapshot).timestamp->GetRealValue();
    EXPECT_EQ(lyCommitSnapshotAsync(snapshot, nullptr, nullptr), LY_RESULT_OK);
    // Equal is allowed, as two commits can fall within one step of the clock.
    EXPECT_GE(SnapshotOf(snapshot).timestamp->GetRealValue(), first);
    EXPECT_EQ(Ly::CommitSnapshotAsync(snapshot, {}), LY_RESULT_OK);
    // The test's own reference goes here, so what keeps the snapshot for the callback is a pending
    // commit.
    EXPECT_EQ(lyReleaseObject(&snapshot), LY_RESULT_OK);
    // Three commits were made but only the first has this callback, so one result is expected.
    EXPECT_THAT(completion.WaitFor(1), ElementsAre(LY_RESULT_CANCELLED));
    EXPECT_THAT(completion.SnapshotAlive(), ElementsAre(true));
    EXPECT_TRUE(LogMessages().empty());
}

// Objects made on the application's thread end on the library's thread that
// completes their commit, and objects made there end on the application's:
// either way a handle of an ended object is refused, and every object is
// counted out again.
class MadeOnOneThread {
public:
    explicit MadeOnOneThread(lyContext* context) : context_(context) {}

    // Made with its interactors, whose handles are kept as they are let go.
    static LY_HANDLE Build(lyContext* context, std::vector<LY_HANDLE>& interactors) {
        // Runs on either thread and reports failure by its results: an empty handle without a
        // snapshot, or fewer than 200 interactors when one is refused. The test checks both.
        LY_HANDLE snapshot = LY_EMPTY_HANDLE;
        if (lyCreateSnapshot(context, &snapshot) != LY_RESULT_OK) return LY_EMPTY_HANDLE;
        for (int i = 0; i < 200; ++i) {
            LY_HANDLE interactor = LY_EMPTY_HANDLE;
            const std::string id = "interactor-" + std::to_string(i);
            if (lyCreateInteractor(snapshot, &interactor, id.c_str(), "_RootId", "window") != LY_RESULT_OK) break;
            // Kept before the release as a bare value that holds no reference. The snapshot keeps
            // the interactor alive, so the value names a live object until the snapshot ends.
            interactors.push_back(interactor);
            lyReleaseObject(&interactor);
        }
        return snapshot;
    }

    // On the library's thread: builds a snapshot there for the application's.
    static void Callback(LY_CONSTHANDLE, void* self) {
        auto* made = static_cast<MadeOnOneThread*>(self);
        std::vector<LY_HANDLE> interactors;
        // Built before the lock is taken, so the waiting thread is kept out only while the results
        // are handed over.
        const LY_HANDLE snapshot = Build(made->context_, interactors);
        std::lock_guard lock(made->mutex_);
        made->snapshot_ = snapshot;
        made->interactors_ = std::move(interactors);
        // A flag of its own, because an empty snapshot handle is also an outcome: a failed build
        // must wake the waiter too, which then sees the empty handle.
        made->done_ = true;
        // Notifies with the lock held: the waiter can't return and destroy this object while the
        // call is still using it.
        made->changed_.notify_all();
    }

    // Waits without a limit for the callback. The caller takes over the snapshot's reference and
    // must release it; the interactor handles are only values to look up.
    LY_HANDLE WaitForSnapshot(std::vector<LY_HANDLE>& interactors) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
        interactors = interactors_;
        return snapshot_;
    }

private:
    lyContext* const context_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    LY_HANDLE snapshot_ = LY_EMPTY_HANDLE;
    std::vector<LY_HANDLE> interactors_;
};

TEST_F(SnapshotApi, ObjectsMadeOnOneThreadEndOnAnother) {
    const int live = LiveObjects();
    // Only looks the values up in the registry and doesn't use them as objects, which would be
    // wrong once these have ended.
    auto expectRefused = [](const std::vector<LY_HANDLE>& handles) {
        for (LY_HANDLE handle : handles) EXPECT_FALSE(Lyra::IsRegisteredHeader(handle));
    };
    for (int round = 0; round < 4; ++round) {
        std::vector<LY_HANDLE> here;
        LY_HANDLE snapshot = MadeOnOneThread::Build(context, here);
        ASSERT_EQ(here.size(), 200u);
        // The other thread builds the same.
        const int each = LiveObjects() - live;
        MadeOnOneThread made(context);
        ASSERT_EQ(lyCommitSnapshotAsync(snapshot, &MadeOnOneThread::Callback, &made), LY_RESULT_OK);
        // From here the pending commit alone holds the snapshot, so its objects end on the
        // library's thread.
        EXPECT_EQ(lyReleaseObject(&snapshot), LY_RESULT_OK);
        std::vector<LY_HANDLE> there;
        LY_HANDLE fromThere = made.WaitForSnapshot(there);
        ASSERT_NE(fromThere, LY_EMPTY_HANDLE);
        ASSERT_EQ(there.size(), 200u);
        // The commit lets go of the snapshot made here after its completion.
        while (LiveObjects() - live > each) std::this_thread::yield();
        expectRefused(here);
        EXPECT_EQ(lyReleaseObject(&fromThere), LY_RESULT_OK);
        // No waiting this time: the release on this thread was the last reference, so the objects
        // have ended by the time it returns.
        EXPECT_EQ(LiveObjects(), live);
        expectRefused(there);
    }
}

}  // namespace
