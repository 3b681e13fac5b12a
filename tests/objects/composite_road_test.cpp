// The composites that build snapshots (the rectangular interactor, the
// behavior shortcuts and the setters they use) run their nested operations
// below the entry points while every hook holds the library's own
// implementation, and through the entry points once one is replaced. Both
// roads must end alike: the same results, log lines and handler reports, the
// same objects in text and on the wire, and a replaced hook still called.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "objects/binary_stream.h"
#include "objects/snapshot.h"
#include "tests/objects/object_api_fixture.h"
#include "tests/wire/object_description.h"

using namespace LyraTest;

namespace {

// What a run of calls leaves behind.
struct Outcome {
    std::vector<LY_RESULT> results;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, std::string>> reports;
    std::string content;
    std::vector<unsigned char> wire;
    // Calls of a replaced hook made by the composites that succeed (a
    // failing one gives back what it made through the entry points).
    int forwarded = 0;
};

// Forwards to the library's implementation and counts its calls.
int g_forwarded = 0;
template <auto Implementation>
struct Forwarder;
template <class... Args, LY_RESULT (*Implementation)(Args...)>
struct Forwarder<Implementation> {
    static LY_RESULT Call(Args... args) {
        ++g_forwarded;
        return Implementation(args...);
    }
};

class CompositeRoads : public ObjectApiTest {
protected:
    // Successes and failures of every composite step, the setters called on
    // their own, and what the snapshot holds afterwards.
    Outcome Run() {
        const size_t logBefore = LogMessages().size();
        reports.clear();
        Outcome outcome;
        auto record = [&](LY_RESULT result) { outcome.results.push_back(result); };

        LY_HANDLE snapshot = LY_EMPTY_HANDLE;
        record(lyCreateSnapshot(context, &snapshot));
        Hold(snapshot);
        LY_RECT rect{1, 2, 3, 4};
        LY_HANDLE interactor = LY_EMPTY_HANDLE;
        record(lyCreateRectangularInteractor(snapshot, &interactor, "a", &rect, "p", "w"));
        Hold(interactor);
        const LY_GAZEAWAREPARAMS gazeAware{1, 100.0};
        const LY_ACTIVATABLEPARAMS activatable{LY_TRUE, LY_FALSE};
        const LY_PANNABLEPARAMS pannable{LY_TRUE, 2, 3.5, 15};
        const LY_GAZEPOINTDATAPARAMS gazePoint{4};
        const LY_FIXATIONDATAPARAMS fixation{5};
        record(lyCreateGazeAwareBehavior(interactor, &gazeAware));
        record(lyCreateActivatableBehavior(interactor, &activatable));
        record(lyCreatePannableBehavior(interactor, &pannable));
        record(lyCreateGazePointDataBehavior(interactor, &gazePoint));
        record(lyCreateFixationDataBehavior(interactor, &fixation));
        outcome.forwarded = g_forwarded;
        record(lyCreateGazeAwareBehavior(interactor, &gazeAware));

        LY_HANDLE refused = LY_EMPTY_HANDLE;
        record(lyCreateRectangularInteractor(snapshot, &refused, "a", &rect, "p", "w"));
        LY_RECT narrow{0, 0, 0, 1};
        record(lyCreateRectangularInteractor(snapshot, &refused, "b", &narrow, "p", "w"));
        LY_RECT flat{0, 0, 1, -1};
        record(lyCreateRectangularInteractor(snapshot, &refused, "c", &flat, "p", "w"));
        record(refused == LY_EMPTY_HANDLE ? LY_RESULT_OK : LY_RESULT_UNKNOWNERROR);

        LY_HANDLE bounds = LY_EMPTY_HANDLE;
        record(lyGetInteractorBounds(interactor, &bounds));
        record(lySetRectangularBoundsData(bounds, 5, 6, 7, 8));
        Hold(bounds);
        LY_HANDLE behavior = LY_EMPTY_HANDLE;
        record(lyGetInteractorBehavior(interactor, &behavior, LY_BEHAVIORTYPE_ACTIVATABLE));
        record(lySetGazeAwareBehaviorParams(behavior, &gazeAware));
        record(lySetActivatableBehaviorParams(behavior, &activatable));
        Hold(behavior);

        const std::vector<std::string> log = LogMessages();
        outcome.log.assign(log.begin() + static_cast<std::ptrdiff_t>(logBefore), log.end());
        outcome.reports = reports;
        const auto& built = *Lyra::Snapshot::Get(snapshot);
        outcome.content = Describe(built);
        Lyra::BinaryStream stream;
        built.Serialize(stream);
        outcome.wire = *stream.buffer;
        return outcome;
    }
};

void ExpectSame(const Outcome& road, const Outcome& below) {
    EXPECT_EQ(road.results, below.results);
    EXPECT_EQ(road.log, below.log);
    EXPECT_EQ(road.reports, below.reports);
    EXPECT_EQ(road.content, below.content);
    EXPECT_EQ(road.wire, below.wire);
}

TEST_F(CompositeRoads, BothRoadsEndAlike) {
    const Outcome below = Run();
    EXPECT_THAT(below.results, ::testing::ElementsAre(
                                   LY_RESULT_OK, LY_RESULT_OK, LY_RESULT_OK, LY_RESULT_OK, LY_RESULT_OK, LY_RESULT_OK,
                                   LY_RESULT_OK, LY_RESULT_DUPLICATEBEHAVIOR, LY_RESULT_DUPLICATEINTERACTOR,
                                   LY_RESULT_INVALIDARGUMENT, LY_RESULT_INVALIDARGUMENT, LY_RESULT_OK, LY_RESULT_OK,
                                   LY_RESULT_OK, LY_RESULT_OK, LY_RESULT_INVALIDBEHAVIORTYPE, LY_RESULT_OK));
    EXPECT_THAT(below.reports,
                ::testing::ElementsAre(std::pair<std::string, std::string>("lySetRectangularBoundsData", "width"),
                                       std::pair<std::string, std::string>("lySetRectangularBoundsData", "height")));
    EXPECT_THAT(below.log, ::testing::Contains("Error @ lySetRectangularBoundsDataRect"));

    struct Replacement {
        const char* name;
        std::function<std::function<void()>()> install;
    };
    auto replace = [](auto setter, auto hook) {
        return [setter, hook] {
            const auto previous = setter(hook);
            return std::function<void()>([setter, previous] { setter(previous); });
        };
    };
    // Every operation that the composites run below its entry point.
#define LY_FORWARDED(Name) \
    { #Name, replace(&lySet##Name##Hook, &Forwarder <&ly##Name##_impl>::Call) }
    const Replacement replacements[] = {
        LY_FORWARDED(CreateInteractor),
        LY_FORWARDED(CreateInteractorBounds),
        LY_FORWARDED(SetRectangularBoundsDataRect),
        LY_FORWARDED(SetRectangularBoundsData),
        LY_FORWARDED(GetBoundsType),
        LY_FORWARDED(GetInteractorBehavior),
        LY_FORWARDED(CreateInteractorBehavior),
        LY_FORWARDED(SetActivatableBehaviorParams),
        LY_FORWARDED(SetPannableBehaviorParams),
        LY_FORWARDED(SetGazePointDataBehaviorParams),
        LY_FORWARDED(SetFixationDataBehaviorParams),
        LY_FORWARDED(SetGazeAwareBehaviorParams),
        LY_FORWARDED(GetBehaviorType),
        LY_FORWARDED(GetProperty),
        LY_FORWARDED(CreateProperty),
        LY_FORWARDED(GetContext),
        LY_FORWARDED(CreatePropertyBag),
        LY_FORWARDED(SetPropertyValueAsObject),
        LY_FORWARDED(SetPropertyValueAsInteger),
        LY_FORWARDED(SetPropertyValueAsReal),
        LY_FORWARDED(ReleaseObject),
    };
#undef LY_FORWARDED
    for (const Replacement& replacement : replacements) {
        SCOPED_TRACE(replacement.name);
        g_forwarded = 0;
        const std::function<void()> restore = replacement.install();
        const Outcome road = Run();
        restore();
        EXPECT_GT(road.forwarded, 0);
        ExpectSame(road, below);
    }
}

}  // namespace
