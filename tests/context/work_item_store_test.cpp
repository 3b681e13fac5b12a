// The three store rules: first in first out, strict ascending key, newest
// only.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "context/dispatch/ordered_queue_work_item_store.h"
#include "context/dispatch/queue_work_item_store.h"
#include "context/dispatch/single_item_store.h"

using namespace Lyra;

namespace {

// A keyed item: the key and a text that tells two items with one key apart.
using Item = std::pair<int, std::string>;

// Every other key in these tests lies above this one (the lowest is -3), so KeyOf throws only
// where a test asks for it.
constexpr int kNoKey = -1000;

int KeyOf(const Item& item) {
    if (item.first == kNoKey) throw std::runtime_error("no key");
    return item.first;
}

// Key 1 is expected first, and the key after a delivered one is that key plus 1, so a run is made
// of consecutive integers: after 1, key 3 waits until 2 has come.
OrderedQueueWorkItemStore<int, Item> MakeOrderedQueue() {
    return OrderedQueueWorkItemStore<int, Item>(1, &KeyOf, [](int key) { return key + 1; });
}

// There is no successor function here because gaps do not matter to this store: 5 may follow 2
// directly. The 1 is the lowest key accepted at the start.
OrderedSingleItemStore<int, Item> MakeOrderedSingle() { return OrderedSingleItemStore<int, Item>(1, &KeyOf); }

// Takes until TryTake answers false, so comparing the result also proves that nothing else was
// takeable.
template <typename T>
std::vector<T> Drain(IDispatcherWorkItemStore<T>& store) {
    std::vector<T> taken;
    T item{};
    while (store.TryTake(item)) taken.push_back(item);
    return taken;
}

}  // namespace

TEST(QueueWorkItemStore, HandsOutEveryItemFirstInFirstOut) {
    QueueWorkItemStore<std::string> store;
    std::string item;
    EXPECT_FALSE(store.TryTake(item));
    for (const char* text : {"a", "b", "a"}) EXPECT_TRUE(store.Add(text));
    EXPECT_EQ(Drain<std::string>(store), (std::vector<std::string>{"a", "b", "a"}));

    store.Add("gone");
    store.Clear();
    EXPECT_TRUE(Drain<std::string>(store).empty());
}

TEST(OrderedQueueWorkItemStore, WaitsForTheGapThenDrainsTheRunInOrder) {
    auto store = MakeOrderedQueue();
    // The result of Add tells whether an item can be taken now, not whether it was kept: 3 and 2
    // both answer false, yet both come out once 1 arrives.
    EXPECT_FALSE(store.Add({3, "three"}));
    EXPECT_FALSE(store.Add({2, "two"}));
    EXPECT_TRUE(Drain<Item>(store).empty()) << "1 has not come yet";
    EXPECT_TRUE(store.Add({1, "one"}));
    EXPECT_EQ(Drain<Item>(store), (std::vector<Item>{{1, "one"}, {2, "two"}, {3, "three"}}));

    EXPECT_FALSE(store.Add({5, "five"}));
    EXPECT_TRUE(store.Add({4, "four"})) << "the expected key moved on to 4";
    EXPECT_EQ(Drain<Item>(store), (std::vector<Item>{{4, "four"}, {5, "five"}}));
}

TEST(OrderedQueueWorkItemStore, KeepsTheFirstOfTwoWaitingDuplicates) {
    auto store = MakeOrderedQueue();
    EXPECT_FALSE(store.Add({2, "first"}));
    // Both adds of key 2 answer false, so only the drain below shows which text survived.
    EXPECT_FALSE(store.Add({2, "second"}));
    EXPECT_TRUE(store.Add({1, "first"}));
    EXPECT_TRUE(store.Add({1, "second"})) << "a duplicate of the expected key still reports takeable";
    EXPECT_EQ(Drain<Item>(store), (std::vector<Item>{{1, "first"}, {2, "first"}}));
}

// Keys that come in order wait apart from the ones that came early; a
// duplicate of either kind is dropped, and both drain as one sequence.
TEST(OrderedQueueWorkItemStore, InOrderRunAndEarlyKeysDrainAsOneSequence) {
    auto store = MakeOrderedQueue();
    EXPECT_TRUE(store.Add({1, "one"}));
    EXPECT_FALSE(store.Add({2, "two"}));
    EXPECT_FALSE(store.Add({4, "four"}));
    EXPECT_FALSE(store.Add({2, "again"}));
    EXPECT_FALSE(store.Add({3, "three"}));
    EXPECT_FALSE(store.Add({4, "again"}));
    EXPECT_TRUE(store.Add({1, "again"}));
    EXPECT_EQ(Drain<Item>(store), (std::vector<Item>{{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}}));

    EXPECT_TRUE(store.Add({5, "five"}));
    EXPECT_FALSE(store.Add({6, "six"}));
    store.Clear();
    EXPECT_TRUE(Drain<Item>(store).empty()) << "the clear took the waiting run too";
    EXPECT_TRUE(store.Add({1, "after clear"}));
    EXPECT_EQ(Drain<Item>(store), (std::vector<Item>{{1, "after clear"}}));
}

TEST(OrderedQueueWorkItemStore, RepeatOfADeliveredKeyIsNeverDeliveredAndAClearRestartsAtOne) {
    auto store = MakeOrderedQueue();
    store.Add({1, "one"});
    store.Add({2, "two"});
    // The taken items are dropped on purpose of the setup: taking 1 and 2 is what makes them
    // delivered keys, with 3 expected next.
    Drain<Item>(store);

    EXPECT_FALSE(store.Add({1, "repeat"}));
    EXPECT_FALSE(store.Add({2, "repeat"}));
    EXPECT_TRUE(Drain<Item>(store).empty());

    store.Clear();
    // With 1 expected again, 3 has to wait, and it stays behind in the drain below because 2 is
    // missing. A repeat of 2 that had survived the clear would come out there after 1.
    EXPECT_FALSE(store.Add({3, "after restart"}));
    EXPECT_TRUE(store.Add({1, "after restart"}));
    EXPECT_EQ(Drain<Item>(store), (std::vector<Item>{{1, "after restart"}})) << "the repeats went with the clear";
}

// A sender that numbers anew: what could be taken still comes first, what
// waits behind a gap goes, and the new numbering follows from the start.
TEST(KeyedStores, ARestartKeepsWhatCouldBeTakenAhead) {
    auto queue = MakeOrderedQueue();
    queue.Add({3, "three"});
    queue.Add({1, "one"});
    queue.Add({2, "two"});
    queue.Add({5, "five"});  // behind the gap at 4
    queue.Restart();
    EXPECT_TRUE(queue.Add({1, "new one"}));
    EXPECT_FALSE(queue.Add({3, "new three"}));
    EXPECT_EQ(Drain<Item>(queue), (std::vector<Item>{{1, "one"}, {2, "two"}, {3, "three"}, {1, "new one"}}));

    auto single = MakeOrderedSingle();
    single.Add({7, "seven"});
    single.Restart();
    EXPECT_EQ(Drain<Item>(single), (std::vector<Item>{{7, "seven"}})) << "still the newest";
    EXPECT_TRUE(single.Add({1, "new one"}));
    EXPECT_EQ(Drain<Item>(single), (std::vector<Item>{{1, "new one"}}));
}

TEST(KeyedStores, FailingKeyFunctionLeavesTheStoreAsItWas) {
    auto queue = MakeOrderedQueue();
    auto single = MakeOrderedSingle();
    // The casts give the list one element type, so the same checks run on both stores. Key 1 suits
    // both: the queue expects it and the single store does not refuse it.
    for (IDispatcherWorkItemStore<Item>* store : {static_cast<IDispatcherWorkItemStore<Item>*>(&queue),
                                                  static_cast<IDispatcherWorkItemStore<Item>*>(&single)}) {
        EXPECT_THROW(store->Add({kNoKey, "no key"}), std::runtime_error);
        EXPECT_TRUE(store->Add({1, "one"})) << "the lock was released";
        EXPECT_EQ(Drain<Item>(*store), (std::vector<Item>{{1, "one"}}));
    }
}

TEST(OrderedSingleItemStore, KeepsOnlyTheNewestAndRefusesOlderKeys) {
    auto store = MakeOrderedSingle();
    // With takeAfter false the item stays in the store for the next step, and taken is not looked
    // at.
    struct Step {
        Item item;
        bool accepted;
        bool takeAfter;
        std::vector<Item> taken;
    };
    // The steps share one store and build on each other. When 4 is refused, the waiting "again"
    // must still be there to take, so a refusal does not disturb the waiting item.
    const Step steps[] = {
        {{0, "zero"}, false, true, {}},  // below the initial key
        {{-3, "negative"}, false, true, {}},
        {{2, "two"}, true, false, {}},
        {{5, "five"}, true, true, {{5, "five"}}},  // replaced the waiting 2
        {{5, "again"}, true, false, {}},           // equal key, after a take
        {{4, "four"}, false, true, {{5, "again"}}},
        {{4, "four"}, false, true, {}},  // still refused with nothing waiting
    };
    for (const Step& step : steps) {
        EXPECT_EQ(store.Add(step.item), step.accepted) << step.item.second;
        if (step.takeAfter) {
            EXPECT_EQ(Drain<Item>(store), step.taken) << step.item.second;
        }
    }
    store.Add({9, "cleared"});
    store.Clear();
    EXPECT_TRUE(Drain<Item>(store).empty());
    // Key 5 was accepted earlier, so without the reset 1 would be refused as older.
    EXPECT_TRUE(store.Add({1, "one"})) << "a clear puts the last key back at 1";
}
