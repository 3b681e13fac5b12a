// Every exported operation, swept through the operation lists: called once
// per bad value of each parameter while the others are well-formed (none may
// crash, each returns a result code, and a handle the library never issued
// or has destroyed is refused), without an environment, and on a library
// thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "environment/thread.h"
#include "objects/header_registry.h"
#include "tests/api/bad_arguments.h"
#include "tests/support/log_capture.h"

namespace LyraTest {
namespace {

template <class T>
using Stored = std::decay_t<T>;

template <class T>
constexpr bool kIsHandle =
    std::is_same_v<T, LY_HANDLE> || std::is_same_v<T, LY_CONSTHANDLE> || std::is_same_v<T, lyContext*> ||
    std::is_same_v<T, const lyContext*> || std::is_same_v<T, lyProperty*> || std::is_same_v<T, const lyProperty*>;

template <class T>
bool IsReleasedHandle(const T& value, const SweepArena& arena) {
    if constexpr (kIsHandle<T>) {
        const auto* address = reinterpret_cast<const void*>(value);
        return address == arena.releasedObject || address == arena.releasedContext || address == arena.releasedProperty;
    }
    return false;
}

// A released handle whose address the allocator has since given to a live
// object of the sweep names that object: a call with it would act on the
// live object (hold it, or its context, for ever) and test nothing of a
// released handle.
template <class T>
bool IsReusedHandle(const T& value, const SweepArena& arena) {
    if constexpr (kIsHandle<T>) {
        return IsReleasedHandle(value, arena) && Lyra::IsRegisteredHeader(reinterpret_cast<const void*>(value));
    }
    return false;
}

// A handle never issued, or released and not since reused, must be refused.
template <class T>
bool IsUnknownHandle(const T& value, const SweepArena& arena) {
    if constexpr (kIsHandle<T>) {
        for (const uintptr_t garbage : SweepArena::kGarbage) {
            if (reinterpret_cast<uintptr_t>(value) == garbage) return true;
        }
    }
    return IsReleasedHandle(value, arena);
}

void GiveBackHandlesHandedOut(SweepArena& arena) {
    for (LY_HANDLE& handle : arena.handleOut) {
        // Every handle written here carries a reference, the live object's
        // own included (a command may hold itself as its data).
        if (handle != LY_EMPTY_HANDLE) lyReleaseObject(&handle);
    }
}

class Sweep {
public:
    explicit Sweep(SweepArena& arena) : arena_(arena) {}

    template <class... Args>
    void Operation(const char* name, LY_RESULT (*operation)(Args...)) {
        SweepEach(name, operation, std::index_sequence_for<Args...>{});
    }

private:
    template <class... Args, size_t... I>
    void SweepEach(const char* name, LY_RESULT (*operation)(Args...), std::index_sequence<I...> positions) {
        (SweepParameter<I>(name, operation, positions), ...);
    }

    template <size_t Position, class... Args, size_t... I>
    void SweepParameter(const char* name, LY_RESULT (*operation)(Args...), std::index_sequence<I...>) {
        using Parameter = Stored<std::tuple_element_t<Position, std::tuple<Args...>>>;
        const std::vector<Parameter> bad = BadArguments<Parameter>::Bad(arena_);
        for (size_t k = 0; k < bad.size(); ++k) {
            arena_.Reset();
            if (IsReusedHandle(bad[k], arena_)) continue;
            std::tuple<Stored<Args>...> arguments{Pick<I, Position, Stored<Args>>(bad[k])...};
            const bool unknown = IsUnknownHandle(bad[k], arena_);
            const LY_RESULT result = std::apply(operation, arguments);
            const std::string where =
                std::string(name) + " parameter " + std::to_string(Position) + " value " + std::to_string(k);
            EXPECT_GE(result, LY_RESULT_UNKNOWNERROR) << where;
            EXPECT_LE(result, LY_RESULT_MASKTOOLARGE) << where;
            if (unknown) EXPECT_EQ(result, LY_RESULT_INVALIDARGUMENT) << where;
            GiveBackWhatWasHandedOut();
            ++calls;
        }
    }

    // The bad value at its position, the good value of its type elsewhere.
    template <size_t Index, size_t Position, class T, class Bad>
    T Pick(const Bad& bad) {
        if constexpr (Index == Position) {
            return bad;
        } else {
            return BadArguments<T>::Good(arena_);
        }
    }

    void GiveBackWhatWasHandedOut() {
        GiveBackHandlesHandedOut(arena_);
        // An operation that answers with an existing context hands out no
        // reference to it.
        if (arena_.contextOut != LY_EMPTY_HANDLE && arena_.contextOut != arena_.target && arena_.contextOut != owner) {
            lyReleaseContext(&arena_.contextOut);
        }
    }

    SweepArena& arena_;

public:
    lyContext* owner = LY_EMPTY_HANDLE;
    int calls = 0;
};

class LiveOperationSweep : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(environment.result, LY_RESULT_OK);
        // Live first, released last, so no live object takes a released address.
        ASSERT_EQ(lyCreateContext(&owner_, LY_FALSE), LY_RESULT_OK);
        ASSERT_EQ(lyCreateContext(&arena.target, LY_FALSE), LY_RESULT_OK);
        ASSERT_EQ(lyCreatePropertyBag(owner_, &bag_, LY_PROPERTYBAGTYPE_OBJECT), LY_RESULT_OK);
        ASSERT_EQ(lyCreateCommand(owner_, &command_, static_cast<LY_COMMANDTYPE>(1)), LY_RESULT_OK);
        ASSERT_EQ(lyCreateProperty(bag_, &arena.property, "Kept"), LY_RESULT_OK);

        LY_HANDLE released = LY_EMPTY_HANDLE;
        ASSERT_EQ(lyCreatePropertyBag(owner_, &released, LY_PROPERTYBAGTYPE_OBJECT), LY_RESULT_OK);
        ASSERT_EQ(lyCreateProperty(released, &arena.releasedProperty, "Gone"), LY_RESULT_OK);
        arena.releasedObject = released;
        ASSERT_EQ(lyReleaseObject(&released), LY_RESULT_OK);
        lyContext* releasedContext = LY_EMPTY_HANDLE;
        ASSERT_EQ(lyCreateContext(&releasedContext, LY_FALSE), LY_RESULT_OK);
        arena.releasedContext = releasedContext;
        ASSERT_EQ(lyReleaseContext(&releasedContext), LY_RESULT_OK);
    }

    void TearDown() override {
        lyClearPropertyValue(arena.property);
        lySetInvalidArgumentHandler(nullptr, nullptr);
        // The sweep may have given the command itself as its own data: a
        // fresh bag breaks that cycle, so the command and its context can go.
        LY_HANDLE fresh = LY_EMPTY_HANDLE;
        lyCreatePropertyBag(owner_, &fresh, LY_PROPERTYBAGTYPE_OBJECT);
        lySetCommandData(command_, fresh);
        lyReleaseObject(&fresh);
        lyReleaseObject(&command_);
        lyReleaseObject(&bag_);
        lyShutdownContext(arena.target, 1000, LY_FALSE);
        lyReleaseContext(&arena.target);
        lyShutdownContext(owner_, 1000, LY_FALSE);
        lyReleaseContext(&owner_);
    }

    // Every operation, with `object` set to each live kind in turn. The
    // context is shut down last, as the other operations need it up.
    void SweepEverything() {
        Sweep sweep(arena);
        sweep.owner = owner_;
        for (LY_HANDLE object : {bag_, command_}) {
            arena.object = object;
#define LY_OPERATION(Name, Parameters) \
    if (std::string(#Name) != "ShutdownContext") sweep.Operation("ly" #Name, &ly##Name);
#include "lyra/operations.h"
#undef LY_OPERATION
#define LY_CPP_OPERATION(Name, Parameters) sweep.Operation("Ly::" #Name, static_cast<Ly::Name##Hook>(&Ly::Name));
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION
        }
        sweep.Operation("lyShutdownContext", &lyShutdownContext);
        EXPECT_GT(sweep.calls, 0);
    }

    ScopedEnvironment environment;
    SweepArena arena;
    LY_HANDLE bag_ = LY_EMPTY_HANDLE;

private:
    lyContext* owner_ = LY_EMPTY_HANDLE;
    LY_HANDLE command_ = LY_EMPTY_HANDLE;
};

TEST_F(LiveOperationSweep, EveryOperationAnswersEveryBadArgumentWithAResult) { SweepEverything(); }

// Every operation of both lists but those skipped, called with the
// arguments that `make` gives each parameter type: the result of each.
template <class Make>
std::map<std::string, LY_RESULT> CallEveryOperation(const Make& make, const std::set<std::string>& skipped = {}) {
    std::map<std::string, LY_RESULT> results;
    const auto call = [&](const std::string& name, auto operation) {
        if (!skipped.count(name)) results[name] = make(operation);
    };
#define LY_OPERATION(Name, Parameters) call("ly" #Name, &ly##Name);
#include "lyra/operations.h"
#undef LY_OPERATION
#define LY_CPP_OPERATION(Name, Parameters) call("Ly::" #Name, static_cast<Ly::Name##Hook>(&Ly::Name));
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION
    return results;
}

// Empty handles, which every handle check refuses, and well-formed values
// elsewhere: without an environment its check comes before every argument
// check, and nothing is written through an out-parameter.
struct ArgumentsWithoutEnvironment {
    static constexpr int kSize = 5;

    template <class... Args>
    LY_RESULT operator()(LY_RESULT (*operation)(Args...)) const {
        arena.Reset();
        arena.size = kSize;
        std::tuple<Stored<Args>...> arguments{Make<Stored<Args>>()...};
        const LY_RESULT result = std::apply(operation, arguments);
        untouched = untouched && arena.size == kSize && arena.contextOut == LY_EMPTY_HANDLE &&
                    std::all_of(std::begin(arena.handleOut), std::end(arena.handleOut),
                                [](LY_HANDLE handle) { return handle == LY_EMPTY_HANDLE; }) &&
                    std::all_of(std::begin(arena.storage), std::end(arena.storage),
                                [](unsigned char byte) { return byte == 0; });
        return result;
    }
    template <class T>
    T Make() const {
        if constexpr (kIsHandle<T>) {
            return T{};
        } else {
            return BadArguments<T>::Good(arena);
        }
    }
    SweepArena& arena;
    bool& untouched;
};

// The operations that answer without an environment, as they are meant to
// tell the application about it or make it.
const std::set<std::string> kWithoutEnvironment = {"lyInitializeLyra", "lyIsLyraInitialized", "lyEnableMonoCallbacks",
                                                   "lyGetLyraAvailability"};

TEST(OperationSweep, EveryOperationNeedingTheEnvironmentAnswers3WithoutIt) {
    LY_BOOL initialized = LY_TRUE;
    ASSERT_EQ(lyIsLyraInitialized(&initialized), LY_RESULT_OK);
    ASSERT_EQ(initialized, LY_FALSE);
    const DebugOutputCapture quiet;
    SweepArena arena;
    bool untouched = true;
    const std::map<std::string, LY_RESULT> results = CallEveryOperation(
        [&](auto operation) {
            return ArgumentsWithoutEnvironment{arena, untouched}(operation);
        },
        kWithoutEnvironment);
    for (const auto& [name, result] : results) EXPECT_EQ(result, LY_RESULT_ENVIRONMENTNOTINITIALIZED) << name;
    EXPECT_TRUE(untouched) << "an out-parameter was written";
    ASSERT_EQ(lyIsLyraInitialized(&initialized), LY_RESULT_OK);
    EXPECT_EQ(initialized, LY_FALSE) << "an operation made an environment";
}

// The well-formed arguments of the bad-argument sweep, except that a handle
// variable holds the live context: the operations that take one release it.
struct WellFormedArguments {
    template <class... Args>
    LY_RESULT operator()(LY_RESULT (*operation)(Args...)) const {
        arena.Reset();
        std::tuple<Stored<Args>...> arguments{Make<Stored<Args>>()...};
        const LY_RESULT result = std::apply(operation, arguments);
        GiveBackHandlesHandedOut(arena);
        return result;
    }
    template <class T>
    T Make() const {
        if constexpr (std::is_same_v<T, lyContext**>) {
            held = arena.target;
            return &held;
        } else {
            return BadArguments<T>::Good(arena);
        }
    }
    SweepArena& arena;
    lyContext*& held;
};

// The operations that wait for the library's threads (to end, or to leave
// a handler, or for an answer that one of them delivers) refuse to run on
// one of them, before they change anything; no other operation does.
const std::set<std::string> kRefusedOnLibraryThreads = {
    "lyReleaseContext",
    "lyShutdownContext",
    "lyDisableConnection",
    "lyRegisterConnectionStateChangedHandler",
    "Ly::RegisterConnectionStateChangedHandler",
    "lyUnregisterConnectionStateChangedHandler",
    "lyRegisterMessageHandler",
    "Ly::RegisterMessageHandler",
    "lyRegisterEventHandler",
    "lyRegisterQueryHandler",
    "lyUnregisterMessageHandler",
    "lyUnregisterEventHandler",
    "lyUnregisterQueryHandler",
    "lyGetState",
    "lyRegisterStateObserver",
    "lyRegisterStateChangedHandler",
    "Ly::RegisterStateChangedHandler",
    "lyUnregisterStateChangedHandler",
};

TEST_F(LiveOperationSweep, OnlyTheOperationsThatWaitForLibraryThreadsRefuseThem) {
    arena.object = bag_;
    lyContext* held = LY_EMPTY_HANDLE;
    std::map<std::string, LY_RESULT> results;
    Lyra::Thread::Create([&] {
        results = CallEveryOperation([&](auto operation) { return WellFormedArguments{arena, held}(operation); });
    })->Join();
    for (const auto& [name, result] : results) {
        if (kRefusedOnLibraryThreads.count(name)) {
            EXPECT_EQ(result, LY_RESULT_CALLEDFROMCALLBACKTHREAD) << name;
        } else {
            EXPECT_NE(result, LY_RESULT_CALLEDFROMCALLBACKTHREAD) << name;
        }
    }
    EXPECT_EQ(environment.log.CountContaining("Function may not be called from an Lyra callback thread."),
              static_cast<int>(kRefusedOnLibraryThreads.size()))
        << "each refusal is logged once";
    EXPECT_EQ(lySetContextParams(arena.target, bag_), LY_RESULT_OK) << "a refused call shut the context down";
}

}  // namespace
}  // namespace LyraTest
