// One object shared by two threads: each pair of operations that the README
// allows on one object at once, run from two threads that start together,
// round after round. Under the thread sanitizer an unguarded step in either
// is a report; in every build a change lost, doubled or refused shows in the
// results the calls returned and in what the object holds afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/objects/object_api_fixture.h"

using namespace LyraTest;

namespace {

constexpr int kThreads = 2;
// Behaviors of the types one thread adds and removes while the other works
// on type 4 or reads the list.
constexpr int kFirstOwnType = 100;
constexpr int kOwnTypes = 40;

// What one thread was told: how often each operation returned each result,
// and how often it saw something it should not have.
class Tally {
public:
    void Add(const std::string& operation, LY_RESULT result) { ++counts_[operation + " " + std::to_string(result)]; }
    void Wrong(const std::string& what) { ++counts_["wrong " + what]; }
    int Of(const std::string& operation, LY_RESULT result) const {
        const auto found = counts_.find(operation + " " + std::to_string(result));
        return found == counts_.end() ? 0 : found->second;
    }
    // Each entry must be one of these (operation and result, as Add writes them).
    void ExpectOnly(const std::set<std::string>& allowed, int thread) const {
        for (const auto& [entry, times] : counts_) {
            EXPECT_TRUE(allowed.contains(entry)) << "thread " << thread << ": " << entry << ", " << times << " times";
        }
    }

private:
    std::map<std::string, int> counts_;
};
using Tallies = Tally[kThreads];

struct SharedObjectCase {
    const char* name;
    int rounds;
    // The object both threads work on, with one reference for the test.
    std::function<LY_HANDLE(lyContext* context)> make;
    // One round of one thread.
    std::function<void(LY_HANDLE object, int thread, int round, Tally& tally)> round;
    // What the object holds and what the threads were told, afterwards.
    std::function<void(LY_HANDLE object, const Tallies& tallies)> check;
};

// A failure names the case, not the bytes of its functions.
void PrintTo(const SharedObjectCase& shared, std::ostream* out) { *out << shared.name; }

LY_HANDLE MakeBag(lyContext* context) {
    LY_HANDLE bag = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyCreatePropertyBag(context, &bag, LY_PROPERTYBAGTYPE_OBJECT), LY_RESULT_OK);
    return bag;
}

// Outlives its snapshot, which the test does not need.
LY_HANDLE MakeInteractor(lyContext* context) {
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyCreateSnapshot(context, &snapshot), LY_RESULT_OK);
    LY_HANDLE interactor = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyCreateInteractor(snapshot, &interactor, "button", "_RootId", "window"), LY_RESULT_OK);
    lyReleaseObject(&snapshot);
    return interactor;
}

LY_HANDLE MakeInteractorWith(lyContext* context, LY_BEHAVIORTYPE type) {
    LY_HANDLE interactor = MakeInteractor(context);
    LY_HANDLE behavior = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyCreateInteractorBehavior(interactor, &behavior, type), LY_RESULT_OK);
    lyReleaseObject(&behavior);
    return interactor;
}

std::string OwnName(int thread, int round) { return std::to_string(thread) + "-" + std::to_string(round); }

int PropertyCount(LY_HANDLE object) {
    int count = 0;
    EXPECT_EQ(lyGetProperties(object, nullptr, &count), LY_RESULT_OK);
    return count;
}

// The types of the interactor's behaviors in list order; nothing when the
// list outgrew the array between asking for its size and reading it.
std::vector<int> BehaviorTypes(LY_HANDLE interactor, Tally& tally) {
    int size = 0;
    tally.Add("lyGetInteractorBehaviors", lyGetInteractorBehaviors(interactor, nullptr, &size));
    std::vector<LY_HANDLE> behaviors(static_cast<size_t>(size) + 1);
    size = static_cast<int>(behaviors.size());
    const LY_RESULT listed = lyGetInteractorBehaviors(interactor, behaviors.data(), &size);
    tally.Add("lyGetInteractorBehaviors", listed);
    std::vector<int> types;
    if (listed != LY_RESULT_OK) return types;
    for (int i = 0; i < size; ++i) {
        LY_HANDLE& behavior = behaviors[static_cast<size_t>(i)];
        LY_BEHAVIORTYPE type{};
        tally.Add("lyGetBehaviorType", lyGetBehaviorType(behavior, &type));
        types.push_back(type);
        lyReleaseObject(&behavior);
    }
    return types;
}

std::vector<int> BehaviorTypes(LY_HANDLE interactor) {
    Tally tally;
    const std::vector<int> types = BehaviorTypes(interactor, tally);
    tally.ExpectOnly({"lyGetInteractorBehaviors 2", "lyGetBehaviorType 2"}, 0);
    return types;
}

// Adds the types 100 to 139, then removes them.
void OwnTypesRound(LY_HANDLE interactor, Tally& tally) {
    for (int type = kFirstOwnType; type < kFirstOwnType + kOwnTypes; ++type) {
        LY_HANDLE behavior = LY_EMPTY_HANDLE;
        tally.Add("lyCreateInteractorBehavior",
                  lyCreateInteractorBehavior(interactor, &behavior, static_cast<LY_BEHAVIORTYPE>(type)));
        lyReleaseObject(&behavior);
    }
    for (int type = kFirstOwnType; type < kFirstOwnType + kOwnTypes; ++type) {
        tally.Add("lyRemoveInteractorBehavior",
                  lyRemoveInteractorBehavior(interactor, static_cast<LY_BEHAVIORTYPE>(type)));
    }
}

const std::set<std::string> kOwnTypesSucceed = {"lyCreateInteractorBehavior 2", "lyRemoveInteractorBehavior 2"};

const SharedObjectCase kCases[] = {
    {"PropertiesOfTheirOwnNames", 1500, MakeBag,
     [](LY_HANDLE bag, int thread, int round, Tally& tally) {
         lyProperty* property = nullptr;
         tally.Add("lyCreateProperty", lyCreateProperty(bag, &property, OwnName(thread, round).c_str()));
     },
     [](LY_HANDLE bag, const Tallies& tallies) {
         Tally after;
         for (int thread = 0; thread < kThreads; ++thread) {
             tallies[thread].ExpectOnly({"lyCreateProperty 2"}, thread);
             for (int round = 0; round < 1500; ++round) {
                 lyProperty* property = nullptr;
                 after.Add("lyGetProperty", lyGetProperty(bag, &property, OwnName(thread, round).c_str()));
             }
         }
         after.ExpectOnly({"lyGetProperty 2"}, 0);
         EXPECT_EQ(PropertyCount(bag), kThreads * 1500);
     }},
    // Every name is made once: one thread creates it, the other is refused.
    {"PropertiesOfOneName", 1500, MakeBag,
     [](LY_HANDLE bag, int, int round, Tally& tally) {
         lyProperty* property = nullptr;
         tally.Add("lyCreateProperty", lyCreateProperty(bag, &property, std::to_string(round).c_str()));
     },
     [](LY_HANDLE bag, const Tallies& tallies) {
         int made = 0;
         for (int thread = 0; thread < kThreads; ++thread) {
             tallies[thread].ExpectOnly({"lyCreateProperty 2", "lyCreateProperty 10"}, thread);
             made += tallies[thread].Of("lyCreateProperty", LY_RESULT_OK);
         }
         EXPECT_EQ(made, 1500);
         EXPECT_EQ(PropertyCount(bag), 1500);
     }},
    {"PropertiesAddedCountedAndRemoved", 1500, MakeBag,
     [](LY_HANDLE bag, int thread, int round, Tally& tally) {
         const std::string name = OwnName(thread, round);
         lyProperty* property = nullptr;
         tally.Add("lyCreateProperty", lyCreateProperty(bag, &property, name.c_str()));
         // The count the library keeps for itself; the exported listing is
         // no step that goes with adding and removing.
         const int count = Lyra::ObjectFromHandle(bag)->GetPropertyCount();
         if (count < 1 || count > kThreads) tally.Wrong("count " + std::to_string(count));
         tally.Add("lyRemoveProperty", lyRemoveProperty(bag, name.c_str()));
     },
     [](LY_HANDLE bag, const Tallies& tallies) {
         for (int thread = 0; thread < kThreads; ++thread) {
             tallies[thread].ExpectOnly({"lyCreateProperty 2", "lyRemoveProperty 2"}, thread);
         }
         EXPECT_EQ(PropertyCount(bag), 0);
     }},
    // One thread adds and removes behaviors of its own types, the other an
    // activatable one with its parameters: every call does what it says.
    {"BehaviorsOfOtherTypesAndTheShortcut", 60, MakeInteractor,
     [](LY_HANDLE interactor, int thread, int, Tally& tally) {
         if (thread == 0) {
             OwnTypesRound(interactor, tally);
             return;
         }
         const LY_ACTIVATABLEPARAMS params{LY_TRUE, LY_FALSE};
         for (int i = 0; i < kOwnTypes; ++i) {
             tally.Add("lyCreateActivatableBehavior", lyCreateActivatableBehavior(interactor, &params));
             tally.Add("lyRemoveInteractorBehavior",
                       lyRemoveInteractorBehavior(interactor, LY_BEHAVIORTYPE_ACTIVATABLE));
         }
     },
     [](LY_HANDLE interactor, const Tallies& tallies) {
         tallies[0].ExpectOnly(kOwnTypesSucceed, 0);
         tallies[1].ExpectOnly({"lyCreateActivatableBehavior 2", "lyRemoveInteractorBehavior 2"}, 1);
         EXPECT_TRUE(BehaviorTypes(interactor).empty());
     }},
    // The list read while it changes: a finding of an own type or nothing,
    // a listing of own types only, or one that outgrew its array; the
    // interactor's other properties read meanwhile.
    {"BehaviorsFoundAndListedWhileTheyChange", 60, MakeInteractor,
     [](LY_HANDLE interactor, int thread, int round, Tally& tally) {
         if (thread == 0) {
             OwnTypesRound(interactor, tally);
             return;
         }
         for (int i = 0; i < kOwnTypes; ++i) {
             LY_HANDLE behavior = LY_EMPTY_HANDLE;
             const auto type = static_cast<LY_BEHAVIORTYPE>(kFirstOwnType + (round + i) % kOwnTypes);
             tally.Add("lyGetInteractorBehavior", lyGetInteractorBehavior(interactor, &behavior, type));
             lyReleaseObject(&behavior);
             double z = -1;
             tally.Add("lyGetInteractorZ", lyGetInteractorZ(interactor, &z));
             for (const int listed : BehaviorTypes(interactor, tally)) {
                 if (listed < kFirstOwnType || listed >= kFirstOwnType + kOwnTypes) {
                     tally.Wrong("type " + std::to_string(listed));
                 }
             }
         }
     },
     [](LY_HANDLE, const Tallies& tallies) {
         tallies[0].ExpectOnly(kOwnTypesSucceed, 0);
         tallies[1].ExpectOnly({"lyGetInteractorBehavior 2", "lyGetInteractorBehavior 8", "lyGetInteractorBehaviors 2",
                                "lyGetInteractorBehaviors 9", "lyGetBehaviorType 2", "lyGetInteractorZ 2"},
                               1);
     }},
    // Both add and remove one type: every addition and removal that
    // succeeded made its change, so together they account for what is left.
    {"OneBehaviorTypeFromBoth", 2000, MakeInteractor,
     [](LY_HANDLE interactor, int, int, Tally& tally) {
         LY_HANDLE behavior = LY_EMPTY_HANDLE;
         tally.Add("lyCreateInteractorBehavior",
                   lyCreateInteractorBehavior(interactor, &behavior, LY_BEHAVIORTYPE_PANNABLE));
         lyReleaseObject(&behavior);
         tally.Add("lyRemoveInteractorBehavior", lyRemoveInteractorBehavior(interactor, LY_BEHAVIORTYPE_PANNABLE));
     },
     [](LY_HANDLE interactor, const Tallies& tallies) {
         int left = 0;
         for (int thread = 0; thread < kThreads; ++thread) {
             tallies[thread].ExpectOnly({"lyCreateInteractorBehavior 2", "lyCreateInteractorBehavior 12",
                                         "lyRemoveInteractorBehavior 2", "lyRemoveInteractorBehavior 8"},
                                        thread);
             left += tallies[thread].Of("lyCreateInteractorBehavior", LY_RESULT_OK) -
                     tallies[thread].Of("lyRemoveInteractorBehavior", LY_RESULT_OK);
         }
         EXPECT_EQ(left, static_cast<int>(BehaviorTypes(interactor).size())) << "additions less removals";
     }},
    // Handles of one behavior taken and given back by both threads.
    {"HandlesOfOneBehavior", 3000,
     [](lyContext* context) { return MakeInteractorWith(context, LY_BEHAVIORTYPE_GAZEAWARE); },
     [](LY_HANDLE interactor, int, int, Tally& tally) {
         LY_HANDLE behavior = LY_EMPTY_HANDLE;
         tally.Add("lyGetInteractorBehavior",
                   lyGetInteractorBehavior(interactor, &behavior, LY_BEHAVIORTYPE_GAZEAWARE));
         tally.Add("lyReleaseObject", lyReleaseObject(&behavior));
     },
     [](LY_HANDLE interactor, const Tallies& tallies) {
         for (int thread = 0; thread < kThreads; ++thread) {
             tallies[thread].ExpectOnly({"lyGetInteractorBehavior 2", "lyReleaseObject 2"}, thread);
         }
         LY_HANDLE behavior = LY_EMPTY_HANDLE;
         ASSERT_EQ(lyGetInteractorBehavior(interactor, &behavior, LY_BEHAVIORTYPE_GAZEAWARE), LY_RESULT_OK);
         EXPECT_EQ(Lyra::ObjectFromHandle(behavior)->GetHandleCount(), 1) << "every other handle came back";
         lyReleaseObject(&behavior);
     }},
    // Reading changes nothing, so reads of one object go together.
    {"ReadsOfOneInteractor", 1500,
     [](lyContext* context) { return MakeInteractorWith(context, LY_BEHAVIORTYPE_GAZEAWARE); },
     [](LY_HANDLE interactor, int, int, Tally& tally) {
         char id[16];
         int size = sizeof id;
         tally.Add("lyGetInteractorId", lyGetInteractorId(interactor, id, &size));
         if (std::string(id) != "button") tally.Wrong("id");
         double z = -1;
         tally.Add("lyGetInteractorZ", lyGetInteractorZ(interactor, &z));
         if (z != 0.0) tally.Wrong("z");
         lyProperty* property = nullptr;
         tally.Add("lyGetProperty", lyGetProperty(interactor, &property, "Behaviors"));
         if (BehaviorTypes(interactor, tally) != std::vector<int>{LY_BEHAVIORTYPE_GAZEAWARE}) tally.Wrong("list");
     },
     [](LY_HANDLE, const Tallies& tallies) {
         for (int thread = 0; thread < kThreads; ++thread) {
             tallies[thread].ExpectOnly({"lyGetInteractorId 2", "lyGetInteractorZ 2", "lyGetProperty 2",
                                         "lyGetInteractorBehaviors 2", "lyGetBehaviorType 2"},
                                        thread);
         }
     }},
};

class SharedObjectTest : public ObjectApiTest, public ::testing::WithParamInterface<SharedObjectCase> {};

TEST_P(SharedObjectTest, TwoThreadsAtOnceEachGetWhatTheyAskFor) {
    const SharedObjectCase& shared = GetParam();
    const LY_HANDLE object = Hold(shared.make(context));
    Tallies tallies;
    // A spin rather than a latch: both start within moments of each other,
    // and the latch of the Windows build can miss its wake-up.
    std::atomic<int> arrived{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            arrived.fetch_add(1);
            while (arrived.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < shared.rounds; ++round) shared.round(object, thread, round, tallies[thread]);
        });
    }
    for (std::thread& thread : threads) thread.join();
    shared.check(object, tallies);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SharedObjectTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SharedObjectCase>& info) { return info.param.name; });

}  // namespace
