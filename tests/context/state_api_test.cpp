// Reading and writing engine state, state bags and values by value path,
// state observers and state-changed handlers, without an engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
#include "environment/thread.h"
#include "lyra/client.hpp"
#include "objects/async_data.h"
#include "objects/named_properties.h"
#include "objects/notification.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/state_bag.h"
#include "tests/support/log_capture.h"

using namespace LyraTest;

namespace {

// For tests that look only at return codes. A null callback would not do everywhere:
// lyGetStateAsync refuses it before it looks at the path.
void Ignore(LY_CONSTHANDLE, void*) {}

// Gives each test a context, a log capture and a list of handles to release at the end. The tests
// reach both the public functions and the objects behind the handles.
class StateApiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(lyCreateContext(&context_, LY_FALSE), LY_RESULT_OK); }
    void TearDown() override {
        // Objects are released before the context they were created in.
        for (LY_HANDLE& handle : handles_) lyReleaseObject(&handle);
        lyReleaseContext(&context_);
    }

    // The fixture owns the returned handle and releases it in TearDown, so a test must not release
    // it as well.
    LY_HANDLE StateBag(const char* path) {
        LY_HANDLE bag = LY_EMPTY_HANDLE;
        EXPECT_EQ(lyCreateStateBag(context_, &bag, path), LY_RESULT_OK);
        handles_.push_back(bag);
        return bag;
    }

    // The names below "Data", level by level, following the first property
    // that holds a bag.
    std::vector<std::string> DataTree(LY_CONSTHANDLE stateBag) {
        // Walks down from "Data" for as long as a bag holds exactly one property. With zero or
        // several properties the walk stops and returns the names found so far. A tree
        // eyeTracking, then state = 3 gives {"eyeTracking", "state"}.
        std::vector<std::string> names;
        // The shared pointer keeps the state bag alive during the walk.
        auto object = Lyra::ObjectFromHandle(stateBag)->GetSharedPtr();
        for (auto bag = Lyra::GetObjectProperty(*object, "Data"); bag;) {
            const auto properties = bag->GetProperties();
            if (properties.size() != 1) break;
            names.push_back(properties[0]->GetName());
            // Null for a plain value, which ends the loop. The leaf's name has been added by then,
            // so it is part of the result.
            bag = properties[0]->GetObjectValueIfAny();
        }
        return names;
    }

    int ErrorLines(const std::string& needle) { return environment_.log.CountContaining(needle); }

    ScopedEnvironment environment_;
    lyContext* context_ = LY_EMPTY_HANDLE;
    std::vector<LY_HANDLE> handles_;
};

// One combination of bag path and value path, with the property names expected below "Data" after
// the write.
struct RelativePathCase {
    const char* statePath;
    const char* valuePath;
    std::vector<std::string> tree;
};

// "Data" holds a property named after the last segment of the bag's path, and values go below it.
// For a bag at eyeTracking, "state" and "eyeTracking.state" both end at eyeTracking, state. A
// value path equal to the bag's path means that top property itself, so only screenBounds is left
// of eyeTracking.screenBounds. "eyeTrackingXstate" shares the first 11 characters, but no dot
// follows them, so it is an ordinary name below eyeTracking.
TEST_F(StateApiTest, ValuePathsLandBelowTheLastSegmentOfTheBagsPath) {
    const std::vector<RelativePathCase> cases = {
        {"eyeTracking.screenBounds", "eyeTracking.screenBounds", {"screenBounds"}},
        {"eyeTracking", "state", {"eyeTracking", "state"}},
        {"eyeTracking", "eyeTracking.state", {"eyeTracking", "state"}},
        {"status.interaction.interactionModes", "status.interaction.interactionModes", {"interactionModes"}},
        // Only a full segment of the bag's path counts: nothing is skipped unseen.
        {"eyeTracking", "eyeTrackingXstate", {"eyeTracking", "eyeTrackingXstate"}},
        {"eyeTracking", "eyeTrackingX.state", {"eyeTracking", "eyeTrackingX", "state"}},
        // A bag without a path takes the value path as it is.
        {"", "a.b", {"a", "b"}},
        {"", "a", {"a"}},
    };
    for (const auto& [statePath, valuePath, tree] : cases) {
        // Each case needs a new bag: DataTree stops at a level with two properties, so leftovers
        // of an earlier case would cut the result short.
        const LY_HANDLE bag = StateBag(statePath);
        EXPECT_EQ(lySetStateValueAsInteger(bag, valuePath, 3), LY_RESULT_OK);
        EXPECT_EQ(DataTree(bag), tree) << statePath << " / " << valuePath;
        int value = 0;
        // Reading with the same path shows that get and set resolve paths alike.
        EXPECT_EQ(lyGetStateValueAsInteger(bag, valuePath, &value), LY_RESULT_OK);
        EXPECT_EQ(value, 3);
    }
}

TEST_F(StateApiTest, ValuesOfEveryKindReadBackAndReplaceWhatWasThere) {
    const LY_HANDLE bag = StateBag("eyeTracking");
    const LY_RECT rect{1.5, -2, 300, 200.25};
    const LY_VECTOR2 vector{0.5, 7};
    const LY_SIZE2 size{1920, 1080};
    EXPECT_EQ(lySetStateValueAsRectangle(bag, "screenBounds", &rect), LY_RESULT_OK);
    EXPECT_EQ(lySetStateValueAsRectangle(bag, "screenBounds", &rect), LY_RESULT_OK) << "replaced, not duplicated";
    // Written with the full path and read back below as "gaze"; screenBounds goes the other way
    // round. Both spellings must reach the same property.
    EXPECT_EQ(lySetStateValueAsVector2(bag, "eyeTracking.gaze", &vector), LY_RESULT_OK);
    EXPECT_EQ(lySetStateValueAsSize2(bag, "displaySize", &size), LY_RESULT_OK);
    EXPECT_EQ(lySetStateValueAsReal(bag, "quality", 0.75), LY_RESULT_OK);
    EXPECT_EQ(lySetStateValueAsString(bag, "profileName", "guest"), LY_RESULT_OK);

    LY_RECT readRect{};
    EXPECT_EQ(lyGetStateValueAsRectangle(bag, "eyeTracking.screenBounds", &readRect), LY_RESULT_OK);
    // The numbers used here have exact binary forms, so comparing doubles for equality is sound.
    EXPECT_EQ(std::vector<double>({readRect.X, readRect.Y, readRect.Width, readRect.Height}),
              std::vector<double>({1.5, -2, 300, 200.25}));
    LY_VECTOR2 readVector{};
    EXPECT_EQ(lyGetStateValueAsVector2(bag, "gaze", &readVector), LY_RESULT_OK);
    EXPECT_EQ(std::make_pair(readVector.X, readVector.Y), std::make_pair(0.5, 7.0));
    LY_SIZE2 readSize{};
    EXPECT_EQ(lyGetStateValueAsSize2(bag, "displaySize", &readSize), LY_RESULT_OK);
    EXPECT_EQ(std::make_pair(readSize.Width, readSize.Height), std::make_pair(1920.0, 1080.0));
    double real = 0;
    EXPECT_EQ(lyGetStateValueAsReal(bag, "quality", &real), LY_RESULT_OK);
    EXPECT_EQ(real, 0.75);
    char text[6];
    int textSize = 0;
    // A null buffer asks for the size needed: five characters of "guest" and the terminator make
    // 6.
    EXPECT_EQ(lyGetStateValueAsString(bag, "profileName", nullptr, &textSize), LY_RESULT_OK);
    EXPECT_EQ(textSize, 6);
    // The size is read as the capacity of the buffer, so it is set before each call. Five would
    // hold the letters but not the terminator, and the call fails instead of cutting the text.
    textSize = 5;
    EXPECT_EQ(lyGetStateValueAsString(bag, "profileName", text, &textSize), LY_RESULT_BUFFERTOOSMALL);
    textSize = 6;
    EXPECT_EQ(lyGetStateValueAsString(bag, "profileName", text, &textSize), LY_RESULT_OK);
    EXPECT_STREQ(text, "guest");

    // Other kinds, missing values and missing components.
    int integer = 0;
    // A property that exists with another kind gives LY_RESULT_INVALIDPROPERTYTYPE; a property
    // that does not exist gives LY_RESULT_NOTFOUND.
    EXPECT_EQ(lyGetStateValueAsInteger(bag, "profileName", &integer), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_EQ(lyGetStateValueAsRectangle(bag, "quality", &readRect), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_EQ(lyGetStateValueAsInteger(bag, "absent", &integer), LY_RESULT_NOTFOUND);
    // gaze was stored as a vector and so is a bag with components, as a rectangle is. It passes
    // the test of kind and fails on the components a vector lacks, hence not found instead of a
    // wrong type.
    EXPECT_EQ(lyGetStateValueAsRectangle(bag, "gaze", &readRect), LY_RESULT_NOTFOUND);

    // A plain value on the way becomes a bag; a bag is replaced by a plain value.
    EXPECT_EQ(lySetStateValueAsInteger(bag, "a", 1), LY_RESULT_OK);
    // The value 1 of "a" is lost here: "a" turns into a bag that holds b = 2.
    EXPECT_EQ(lySetStateValueAsInteger(bag, "a.b", 2), LY_RESULT_OK);
    EXPECT_EQ(lyGetStateValueAsInteger(bag, "eyeTracking.a.b", &integer), LY_RESULT_OK);
    EXPECT_EQ(integer, 2);
    // The opposite direction: the rectangle with its four components gives way to one integer, and
    // reading a rectangle then reports the wrong kind.
    EXPECT_EQ(lySetStateValueAsInteger(bag, "screenBounds", 9), LY_RESULT_OK);
    EXPECT_EQ(lyGetStateValueAsRectangle(bag, "screenBounds", &readRect), LY_RESULT_INVALIDPROPERTYTYPE);
}

TEST_F(StateApiTest, EmptyPathsAndThePropertyOfAValue) {
    const LY_HANDLE bag = StateBag("userPresence");
    // The value path equals the bag's path, so 4 becomes the value of the top property and no
    // level is added below it.
    EXPECT_EQ(lySetStateValueAsInteger(bag, "userPresence", 4), LY_RESULT_OK);
    int value = 0;
    EXPECT_EQ(lyGetStateValueAsInteger(bag, "", &value), LY_RESULT_OK) << "the bag's own value";
    EXPECT_EQ(value, 4);
    EXPECT_EQ(lySetStateValueAsInteger(bag, "", 5), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"valuePath\" when calling function: \"lySetStateValueAsInteger\". The argument was empty "
                         "string."),
              1);

    lyProperty* property = nullptr;
    // The last argument must be LY_FALSE or LY_TRUE; 2 is refused, not taken as true.
    EXPECT_EQ(lyGetPropertyForStateValue(bag, &property, "x", 2), LY_RESULT_INVALIDARGUMENT);
    // Taken after the refused calls above, which log lines of their own, so that the comparison
    // below covers the miss alone.
    const size_t linesBefore = environment_.log.Lines().size();
    EXPECT_EQ(lyGetPropertyForStateValue(bag, &property, "x.y", LY_FALSE), LY_RESULT_NOTFOUND);
    EXPECT_EQ(property, nullptr);
    EXPECT_EQ(environment_.log.Lines().size(), linesBefore) << "a miss is not logged";
    // With LY_TRUE the missing levels x and y are created. The new property has no value yet, so
    // its type is LY_PROPERTYVALUETYPE_EMPTY.
    EXPECT_EQ(lyGetPropertyForStateValue(bag, &property, "x.y", LY_TRUE), LY_RESULT_OK);
    LY_PROPERTYVALUETYPE type{};
    EXPECT_EQ(lyGetPropertyValueType(property, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_PROPERTYVALUETYPE_EMPTY);
}

TEST_F(StateApiTest, StatePathsWithTwoDotsAreRefusedWhereTheyAreTested) {
    LY_HANDLE bag = LY_EMPTY_HANDLE;
    // The call is refused, so there is no bag to add to handles_.
    EXPECT_EQ(lyCreateStateBag(context_, &bag, "eyeTracking..state"), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"statePath\" when calling function: \"lyCreateStateBag\". The argument was an invalid "
                         "state path, may not contain '..'"),
              1);
    // One dot at the end is accepted; only two dots in a row are refused.
    const LY_HANDLE trailing = StateBag("eyeTracking.");
    const LY_HANDLE empty = StateBag("");
    int value = 0;
    // Value paths follow the same rule, for reading too. The error names valuePath, although the
    // bag's own path ends in a dot.
    EXPECT_EQ(lyGetStateValueAsInteger(trailing, "a..b", &value), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"valuePath\" when calling function: \"lyGetStateValueAsInteger\""), 1);
    EXPECT_EQ(lyGetStateAsync(context_, "..", &Ignore, nullptr), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(Ly::GetStateAsync(context_, "a..", nullptr), LY_RESULT_INVALIDARGUMENT);
    // Counts the C++ call only. The line of the C call has "lyGetStateAsync" in quotes, which this
    // text with its opening quote does not match.
    EXPECT_EQ(ErrorLines("when calling function: \"GetStateAsync\""), 1);
    EXPECT_EQ(lyRegisterStateObserver(context_, "a..b"), LY_RESULT_INVALIDARGUMENT);
    int ticket = 0;
    EXPECT_EQ(lyRegisterStateChangedHandler(context_, &ticket, "a..b", &Ignore, nullptr), LY_RESULT_INVALIDARGUMENT);
    // Two lines, because registering a state-changed handler also registers an observer for the
    // path, and the dots are reported under the observer function's name. One line comes from the
    // direct call, one from the handler.
    EXPECT_EQ(ErrorLines("\"statePath\" when calling function: \"lyRegisterStateObserver\""), 2);
    EXPECT_EQ(lyRegisterStateChangedHandler(context_, &ticket, "", &Ignore, nullptr), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"statePath\" when calling function: \"lyRegisterStateChangedHandler\". The argument was "
                         "empty string."),
              1);
    // The callback is looked at before the path.
    EXPECT_EQ(lyGetStateAsync(context_, "..", nullptr, nullptr), LY_RESULT_INVALIDARGUMENT);
    EXPECT_EQ(ErrorLines("\"completionHandler\" when calling function: \"lyGetStateAsync\""), 1);
    EXPECT_EQ(lyUnregisterStateChangedHandler(context_, 0), LY_RESULT_INVALIDARGUMENT);

    char path[13];
    int size = 0;
    EXPECT_EQ(lyGetStateBagPath(trailing, nullptr, &size), LY_RESULT_OK);
    // "eyeTracking." has 12 characters, and the terminator makes 13. A capacity of 12 is therefore
    // one too small below.
    EXPECT_EQ(size, 13);
    size = 12;
    EXPECT_EQ(lyGetStateBagPath(trailing, path, &size), LY_RESULT_BUFFERTOOSMALL);
    size = 13;
    EXPECT_EQ(lyGetStateBagPath(trailing, path, &size), LY_RESULT_OK);
    EXPECT_STREQ(path, "eyeTracking.");
    size = 0;
    EXPECT_EQ(lyGetStateBagPath(empty, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 1);
    // The cast only satisfies the compiler. A context is no state bag, and the call has to find
    // that out from the handle.
    EXPECT_EQ(lyGetStateBagPath(reinterpret_cast<LY_CONSTHANDLE>(context_), nullptr, &size), LY_RESULT_INVALIDARGUMENT);
}

TEST_F(StateApiTest, GetStateWhileDisconnectedReturns28AndStoresNothing) {
    LY_HANDLE state = LY_EMPTY_HANDLE;
    // The call blocks until the read is complete. Without a connection the read completes as
    // cancelled, and that code becomes the return value.
    EXPECT_EQ(lyGetState(context_, "eyeTracking", &state), LY_RESULT_CANCELLED);
    EXPECT_EQ(state, LY_EMPTY_HANDLE);
    // A property bag passes as the data of a set.
    LY_HANDLE bag = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyCreatePropertyBag(context_, &bag, LY_PROPERTYBAGTYPE_OBJECT), LY_RESULT_OK);
    handles_.push_back(bag);
    // LY_RESULT_OK means only that the request was accepted; with a null callback nobody learns
    // how it ended. The context in the next call is refused as data.
    EXPECT_EQ(lySetStateAsync(bag, nullptr, nullptr), LY_RESULT_OK);
    EXPECT_EQ(lySetStateAsync(reinterpret_cast<LY_HANDLE>(context_), nullptr, nullptr), LY_RESULT_INVALIDARGUMENT);
}

// ---- a blocking read whose answer the test makes ---------------------------

// Answers every executed command at once with the asynchronous data that
// the current test builds.
std::function<void(const std::shared_ptr<Lyra::AsyncData>&)> g_answer;
// A strong reference to the context of the current test. The test must reset it before it ends, or
// the context would live on after TearDown.
std::shared_ptr<Lyra::IContext> g_answerContext;

// Runs the completion on the caller's thread before it returns, so the blocking read finds its
// answer already there. The LY_RESULT_OK returned here says that the command went out; the outcome
// of the read travels in the asynchronous data.
LY_RESULT AnswerAtOnce(LY_HANDLE, const std::function<void(LY_CONSTHANDLE)>& completion) {
    const auto data = Lyra::AsyncData::Create(g_answerContext);
    g_answer(data);
    Lyra::InvokeWithHandle(*data, completion);
    return LY_RESULT_OK;
}

// The checks while a hook is set are EXPECT, not ASSERT: an ASSERT would leave the test on failure
// and keep the hook in place for the tests after it.
TEST_F(StateApiTest, GetStateReturnsAnErrorForEveryAnswerItCannotUse) {
    // answer fills in a newly created AsyncData, and expected is what lyGetState must return for
    // it.
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<Lyra::AsyncData>&)> answer;
        LY_RESULT expected;
    };
    // A missing Result and a Result of the wrong kind both count as not found. A good code without
    // content is an error as well, since there is no state to return. A code such as 77 is handed
    // on unchanged.
    const std::vector<Case> cases = {
        {"no Result", [](const auto&) {}, LY_RESULT_NOTFOUND},
        {"a Result that is text", [](const auto& data) { Lyra::SetStringProperty(*data, "Result", "2"); },
         LY_RESULT_NOTFOUND},
        {"Result 2 and no content", [](const auto& data) { data->SetResultCode(LY_RESULT_OK); }, LY_RESULT_NOTFOUND},
        {"the engine's own code", [](const auto& data) { data->SetResultCode(static_cast<LY_RESULT>(77)); },
         static_cast<LY_RESULT>(77)},
    };
    g_answerContext = GetContext(context_);
    const auto previous = Ly::SetExecuteCommandAsyncHook(&AnswerAtOnce);
    for (const auto& [what, answer, expected] : cases) {
        g_answer = answer;
        LY_HANDLE state = LY_EMPTY_HANDLE;
        EXPECT_EQ(lyGetState(context_, "eyeTracking", &state), expected) << what;
        EXPECT_EQ(state, LY_EMPTY_HANDLE) << what;
    }
    // The same good code as in the third case, now with a state bag as content. Only this
    // combination yields a handle.
    g_answer = [](const auto& data) {
        data->SetResultCode(LY_RESULT_OK);
        data->data->SetObjectValue(Lyra::StateBag::Create(g_answerContext, "eyeTracking"));
    };
    LY_HANDLE state = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetState(context_, "eyeTracking", &state), LY_RESULT_OK);
    EXPECT_NE(state, LY_EMPTY_HANDLE);
    // The caller owns the state it receives, so the fixture releases it.
    handles_.push_back(state);
    // The hook is taken out before the context is dropped, because AnswerAtOnce creates its data
    // in g_answerContext.
    Ly::SetExecuteCommandAsyncHook(previous);
    g_answerContext.reset();

    // A read that never went out is not waited for.
    const auto previousRead = Ly::SetGetStateAsyncHook(
        [](lyContext*, const char*, const std::function<void(LY_CONSTHANDLE)>&) { return LY_RESULT_NOTFOUND; });
    LY_HANDLE unread = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetState(context_, "eyeTracking", &unread), LY_RESULT_NOTFOUND);
    EXPECT_EQ(unread, LY_EMPTY_HANDLE);
    Ly::SetGetStateAsyncHook(previousRead);
}

TEST_F(StateApiTest, BlockingAndRegisteringCallsAreRefusedOnLibraryThreadsBeforeTheyChangeAnything) {
    int ticket = 0;
    // Registered from the test's own thread, where this is allowed, to give the library thread
    // something it could remove.
    ASSERT_EQ(lyRegisterStateChangedHandler(context_, &ticket, "eyeTracking", &Ignore, nullptr), LY_RESULT_OK);
    std::vector<LY_RESULT> results;
    LY_HANDLE state = LY_EMPTY_HANDLE;
    // Lyra::Thread makes a thread that the library knows as its own; the refusals depend on this.
    // The lambda writes to the test's variables, and Join must come before they are read.
    auto thread = Lyra::Thread::Create([&] {
        int other = 0;
        results.push_back(lyGetState(context_, "eyeTracking", &state));
        // Uses a path other than that of the handler above, so an observer left behind by a
        // refused call can be told apart at the end.
        results.push_back(lyRegisterStateObserver(context_, "userPresence"));
        results.push_back(lyRegisterStateChangedHandler(context_, &other, "userPresence", &Ignore, nullptr));
        results.push_back(lyUnregisterStateChangedHandler(context_, ticket));
    });
    thread->Join();
    EXPECT_THAT(results, ::testing::Each(LY_RESULT_CALLEDFROMCALLBACKTHREAD));
    EXPECT_EQ(state, LY_EMPTY_HANDLE);
    // The refused removal left the handler and its observer in place.
    EXPECT_EQ(lyUnregisterStateChangedHandler(context_, ticket), LY_RESULT_OK);
    // Not found, because removing the handler took its observer along. The next line shows that
    // the refused registrations left no observer either.
    EXPECT_EQ(lyUnregisterStateObserver(context_, "eyeTracking"), LY_RESULT_NOTFOUND);
    EXPECT_EQ(lyUnregisterStateObserver(context_, "userPresence"), LY_RESULT_NOTFOUND);
}

TEST_F(StateApiTest, HandlersOnOnePathShareTheObserverUntilTheLastGoes) {
    int first = 0, second = 0;
    ASSERT_EQ(lyRegisterStateChangedHandler(context_, &first, "eyeTracking", &Ignore, nullptr), LY_RESULT_OK);
    ASSERT_EQ(lyRegisterStateChangedHandler(context_, &second, "eyeTracking", &Ignore, nullptr), LY_RESULT_OK);
    EXPECT_NE(first, second);
    // The path has two handlers, so removing one must leave the observer in place for the other.
    // The successful lyUnregisterStateObserver below proves that it was still there.
    EXPECT_EQ(lyUnregisterStateChangedHandler(context_, first), LY_RESULT_OK);
    // The second still observes: the path is registered.
    EXPECT_EQ(lyRegisterStateObserver(context_, "unrelated"), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterStateObserver(context_, "eyeTracking"), LY_RESULT_OK);
    // The application took the observer away itself; the handler still goes.
    EXPECT_EQ(lyUnregisterStateChangedHandler(context_, second), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterStateChangedHandler(context_, second), LY_RESULT_NOTFOUND);

    // Plain observers are not counted.
    EXPECT_EQ(lyRegisterStateObserver(context_, "userPresence"), LY_RESULT_OK);
    EXPECT_EQ(lyRegisterStateObserver(context_, "userPresence"), LY_RESULT_OK);
    // Two registrations, one removal: the observer is gone, as the next line shows. Code that
    // registers a path twice cannot rely on a second removal.
    EXPECT_EQ(lyUnregisterStateObserver(context_, "userPresence"), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterStateObserver(context_, "userPresence"), LY_RESULT_NOTFOUND);

    // The same sharing with the handlers removed in reverse order, the later one first.
    int third = 0, fourth = 0;
    ASSERT_EQ(lyRegisterStateChangedHandler(context_, &third, "eyeTracking", &Ignore, nullptr), LY_RESULT_OK);
    ASSERT_EQ(lyRegisterStateChangedHandler(context_, &fourth, "eyeTracking", &Ignore, nullptr), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterStateChangedHandler(context_, fourth), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterStateChangedHandler(context_, third), LY_RESULT_OK);
    EXPECT_EQ(lyUnregisterStateObserver(context_, "eyeTracking"), LY_RESULT_NOTFOUND) << "gone with the last";
}

// ---- the filter of a state-changed handler ---------------------------------

std::function<void(LY_CONSTHANDLE)> g_filter;

// Takes the place of the message registration and keeps the function that would have been
// registered. That is the library's filter around the test's callback, so the test can feed it
// messages directly. The ticket has to be set, as a real registration would do.
LY_RESULT KeepFilter(lyContext*, int* pTicket, LY_MESSAGETYPE, LY_HANDLE,
                     const std::function<void(LY_CONSTHANDLE)>& handler) {
    g_filter = handler;
    *pTicket = 1;
    return LY_RESULT_OK;
}

// Feeds made-up notifications to the filter and checks which of them reach the callback, with what
// result code and with which state bag object.
TEST_F(StateApiTest, AHandlerReceivesTheStateBagsAtAndBelowItsPathOnly) {
    const auto previous = Ly::SetRegisterMessageHandlerHook(&KeepFilter);
    std::vector<std::string> received;
    std::vector<const Lyra::IInteractionObject*> bags;
    int ticket = 0;
    ASSERT_EQ(Ly::RegisterStateChangedHandler(context_, &ticket, "eyeTracking",
                                              [&](LY_CONSTHANDLE asyncData) {
                                                  LY_RESULT result{};
                                                  lyGetAsyncDataResultCode(asyncData, &result);
                                                  LY_HANDLE bag = LY_EMPTY_HANDLE;
                                                  lyGetAsyncDataContent(asyncData, &bag);
                                                  // The longest path delivered,
                                                  // eyeTracking.screenBounds.X, needs 27 characters
                                                  // with its terminator.
                                                  char path[64];
                                                  int size = sizeof path;
                                                  lyGetStateBagPath(bag, path, &size);
                                                  // Code and path in one string, such as "2
                                                  // eyeTracking", so that one comparison covers both,
                                                  // and the order too.
                                                  received.push_back(std::to_string(result) + " " + path);
                                                  bags.push_back(Lyra::ObjectFromHandle(bag));
                                                  // lyGetAsyncDataContent gave the callback a
                                                  // reference of its own.
                                                  lyReleaseObject(&bag);
                                              }),
              LY_RESULT_OK);
    // The hook is needed for the registration alone; from here on the test calls g_filter itself.
    Ly::SetRegisterMessageHandlerHook(previous);
    ASSERT_TRUE(g_filter);

    const auto context = GetContext(context_);
    std::vector<const Lyra::IInteractionObject*> expectedBags;
    // Three of the six get through. Type 7 is dropped although its path fits, userPresence lies
    // elsewhere, and eyeTrackingX only begins with the same letters: below the path means that a
    // dot follows it.
    for (const auto& [type, path] : std::vector<std::pair<int, std::string>>{{1, "eyeTracking"},
                                                                             {1, "eyeTrackingX"},
                                                                             {1, "eyeTracking.state"},
                                                                             {7, "eyeTracking"},
                                                                             {1, "userPresence"},
                                                                             {1, "eyeTracking.screenBounds.X"}}) {
        // Built from the inside out: the bag with the path, the source with type and data, the
        // notification made from it, and last the asynchronous data that carries the notification.
        auto state = context->CreatePropertyBag();
        Lyra::SetStringProperty(*state, "StatePath", path);
        auto source = context->CreatePropertyBag();
        Lyra::FindOrCreateProperty(*source, "NotificationType").SetIntegerValue(type);
        Lyra::SetObjectProperty(*source, "Data", state);
        const auto notification = Lyra::Notification::CreateFrom(context, source);
        const auto data = Lyra::AsyncData::Create(context);
        // No result code is set on this data, yet the callback reads 2, so the code comes from the
        // filter.
        data->data->SetObjectValue(notification);
        if (type == 1 && path.rfind("eyeTracking", 0) == 0 && path != "eyeTrackingX") {
            // Taken from the notification and not from state, because the object the callback must
            // see is the one the notification holds.
            expectedBags.push_back(notification->data->GetObjectValueIfAny().get());
        }
        Lyra::InvokeWithHandle(*data, g_filter);
    }
    EXPECT_THAT(received,
                ::testing::ElementsAre("2 eyeTracking", "2 eyeTracking.state", "2 eyeTracking.screenBounds.X"));
    EXPECT_EQ(bags, expectedBags) << "the notification's own state bag, not a copy";
    // The kept function refers to local variables of this test and must not outlive them.
    g_filter = nullptr;
    // The registration set up a real observer although the message handler went to the hook.
    // Ticket 1 is made up, so the observer is removed directly.
    EXPECT_EQ(lyUnregisterStateObserver(context_, "eyeTracking"), LY_RESULT_OK);
}

// ---- user frames and the application's own scheduler ---------------------

// The application's scheduler for custom scheduling: keeps every job until
// the test runs it.
class HeldJobs {
public:
    // Static, to fit the library's callback type; self is the &held_ given in the scheduling
    // model. The lock allows jobs to arrive from other threads.
    static void Schedule(LY_SCHEDULEDJOB job, void* argument, void* self) {
        auto* held = static_cast<HeldJobs*>(self);
        std::lock_guard lock(held->mutex_);
        held->jobs_.emplace_back(job, argument);
    }
    void RunAll() {
        std::vector<std::pair<LY_SCHEDULEDJOB, void*>> jobs;
        {
            std::lock_guard lock(mutex_);
            // The jobs are moved out under the lock and run without it. A job may schedule another
            // one, and Schedule would then lock the same mutex again on the same thread. Jobs
            // added meanwhile wait for the next RunAll.
            jobs.swap(jobs_);
        }
        for (const auto& [job, argument] : jobs) job(argument);
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<LY_SCHEDULEDJOB, void*>> jobs_;
};

// Starts and ends the library itself, because the scheduling mode, which is the test parameter,
// has to be given at initialization.
class ApplicationFrameTest : public ::testing::TestWithParam<LY_SCHEDULINGMODE> {
protected:
    void SetUp() override {
        const LY_LOGGINGMODEL logging = log_.Model();
        // The library keeps the pointer to held_ and calls back through it, so held_ must last
        // until the environment has ended.
        const LY_SCHEDULINGMODEL scheduling{GetParam(), &HeldJobs::Schedule, nullptr, &held_};
        ASSERT_EQ(
            lyInitializeLyra(static_cast<LY_LYRACOMPONENTOVERRIDEFLAGS>(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL |
                                                                        LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL),
                             &logging, nullptr, &scheduling, nullptr),
            LY_RESULT_OK);
        ASSERT_EQ(lyCreateContext(&context_, LY_FALSE), LY_RESULT_OK);
    }
    // A job held back holds the context, and the environment with it.
    void TearDown() override {
        EXPECT_EQ(lyReleaseContext(&context_), LY_RESULT_OK);
        // Jobs still held are run after the release of the context and before the library is shut
        // down, so that their references are given up and the wait below can end.
        held_.RunAll();
        EXPECT_EQ(lyUninitializeLyra(), LY_RESULT_OK);
        // log_ and held_ are destroyed right after TearDown, and the environment must no longer
        // use them by then.
        WaitForEnvironmentEnd();
    }

    // Runs the application's jobs as its frame does.
    void RunFrame() {
        if (GetParam() == LY_SCHEDULINGMODE_USERFRAME) {
            EXPECT_EQ(lyPerformScheduledJobs(context_), LY_RESULT_OK);
        } else {
            held_.RunAll();
        }
    }

    LogCapture log_;
    HeldJobs held_;
    lyContext* context_ = LY_EMPTY_HANDLE;
};

// The read's own completion is not one of the application's jobs: it
// returns without a frame, on the thread that runs the frames, and the
// completion queued before it still waits for the frame.
TEST_P(ApplicationFrameTest, ABlockingReadRunsNoJobOfTheApplication) {
    std::atomic<bool> completed{false};
    // A C callback cannot capture, so the flag travels as the user argument. This completion is
    // queued first and stays queued while the blocking read below runs.
    ASSERT_EQ(lyGetStateAsync(
                  context_, "eyeTracking",
                  [](LY_CONSTHANDLE, void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &completed),
              LY_RESULT_OK);
    LY_HANDLE state = LY_EMPTY_HANDLE;
    // Returning at all is half of the test: no frame runs during the call, so a completion that
    // needed one would block here forever.
    EXPECT_EQ(lyGetState(context_, "eyeTracking", &state), LY_RESULT_CANCELLED);
    EXPECT_EQ(state, LY_EMPTY_HANDLE);
    // Checked before the first frame. The loop below then runs frames until the flag is set, which
    // shows that the job was only held back, and keeps completed alive until the job has written
    // to it.
    EXPECT_FALSE(completed.load()) << "an application job ran outside its frame";
    while (!completed.load()) RunFrame();
}

INSTANTIATE_TEST_SUITE_P(Schedulers, ApplicationFrameTest,
                         ::testing::Values(LY_SCHEDULINGMODE_USERFRAME, LY_SCHEDULINGMODE_CUSTOM),
                         [](const auto& info) {
                             // Gives the two variants readable names in the test output instead of
                             // numbers.
                             return info.param == LY_SCHEDULINGMODE_USERFRAME ? "UserFrame" : "Custom";
                         });

}  // namespace
