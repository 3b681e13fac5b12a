// The behavior family against a real context: parameters written into and
// read back from the "Data" bag in their exact names, kinds and orders,
// events read from behaviors as the engine sends them, and the type, miss
// and argument rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/common/address_text.h"
#include "lyra/client.h"
#include "objects/behavior.h"
#include "tests/objects/object_api_fixture.h"
#include "tests/support/scoped_hook.h"

namespace LyraTest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The fields of a structure as numbers, in the structure's order.
template <class... T>
std::vector<double> Values(T... fields) {
    // The casts are needed because braces refuse an implicit int to double conversion. A double
    // holds each 32-bit integer exactly, so structures that mix flags, enumerations and reals can
    // be compared as one kind of vector.
    return {static_cast<double>(fields)...};
}

// Every operation of the family, called with a handle and either NULL or a
// zeroed structure; `type` 0 is an operation for any behavior.
struct Operation {
    // Spelled with its "ly" prefix, exactly as it appears in the log lines that the tests compare.
    const char* function;
    // The parameter name that a refusal of a null pointer is expected to report.
    const char* pointerName;
    int type;
    // The flag chooses between null and a real structure, so one table serves the type, argument
    // and environment tests.
    std::function<LY_RESULT(LY_HANDLE, bool passNull)> call;
};

template <class Handle, class S>
Operation MakeOperation(const char* function, const char* pointerName, int type, LY_RESULT (*entry)(Handle, S*)) {
    // Handle and S are deduced from the entry point. Setters take a pointer to const, which makes
    // S a const type, so the value must be initialized with braces to compile. The stored call
    // takes the mutable handle, which also converts for entry points that want the const one.
    return {function, pointerName, type, [entry](LY_HANDLE behavior, bool passNull) {
                S value{};
                return entry(behavior, passNull ? nullptr : &value);
            }};
}
// Name string and function address come from the same token, so a row cannot log one function and
// call another.
#define LY_TEST_OPERATION(Name, Pointer, Type) MakeOperation("ly" #Name, Pointer, Type, &ly##Name)

// Built on the first call and shared afterwards, so no test depends on the order in which globals
// are initialized.
const std::vector<Operation>& AllOperations() {
    static const std::vector<Operation> operations = {
        LY_TEST_OPERATION(GetBehaviorType, "pBehaviorType", 0),
        LY_TEST_OPERATION(SetActivatableBehaviorParams, "pParams", LY_BEHAVIORTYPE_ACTIVATABLE),
        LY_TEST_OPERATION(GetActivatableBehaviorParams, "pParams", LY_BEHAVIORTYPE_ACTIVATABLE),
        LY_TEST_OPERATION(GetActivatableEventType, "pEventType", LY_BEHAVIORTYPE_ACTIVATABLE),
        LY_TEST_OPERATION(GetActivationFocusChangedEventParams, "pEventParams", LY_BEHAVIORTYPE_ACTIVATABLE),
        LY_TEST_OPERATION(GetGazeAwareBehaviorEventParams, "pEventParams", LY_BEHAVIORTYPE_GAZEAWARE),
        LY_TEST_OPERATION(SetPannableBehaviorParams, "pParams", LY_BEHAVIORTYPE_PANNABLE),
        LY_TEST_OPERATION(GetPannableBehaviorParams, "pParams", LY_BEHAVIORTYPE_PANNABLE),
        LY_TEST_OPERATION(GetPannableEventType, "pEventType", LY_BEHAVIORTYPE_PANNABLE),
        LY_TEST_OPERATION(GetPannablePanEventParams, "pEventParams", LY_BEHAVIORTYPE_PANNABLE),
        LY_TEST_OPERATION(GetPannableStepEventParams, "pEventParams", LY_BEHAVIORTYPE_PANNABLE),
        LY_TEST_OPERATION(GetPannableHandsFreeEventParams, "pEventParams", LY_BEHAVIORTYPE_PANNABLE),
        LY_TEST_OPERATION(SetGazePointDataBehaviorParams, "pParams", LY_BEHAVIORTYPE_GAZEPOINTDATA),
        LY_TEST_OPERATION(GetGazePointDataBehaviorParams, "pParams", LY_BEHAVIORTYPE_GAZEPOINTDATA),
        LY_TEST_OPERATION(SetGazeAwareBehaviorParams, "pParams", LY_BEHAVIORTYPE_GAZEAWARE),
        LY_TEST_OPERATION(GetGazeAwareBehaviorParams, "pParams", LY_BEHAVIORTYPE_GAZEAWARE),
        LY_TEST_OPERATION(SetFixationDataBehaviorParams, "pParams", LY_BEHAVIORTYPE_FIXATIONDATA),
        LY_TEST_OPERATION(GetFixationDataBehaviorParams, "pParams", LY_BEHAVIORTYPE_FIXATIONDATA),
        LY_TEST_OPERATION(GetFixationDataEventParams, "pEventParams", LY_BEHAVIORTYPE_FIXATIONDATA),
        LY_TEST_OPERATION(GetGazePointDataEventParams, "pEventParams", LY_BEHAVIORTYPE_GAZEPOINTDATA),
        LY_TEST_OPERATION(GetEyePositionDataEventParams, "pEventParams", LY_BEHAVIORTYPE_EYEPOSITIONDATA),
        LY_TEST_OPERATION(GetBehaviorEventTimestamp, "pTimestamp", 0),
    };
    return operations;
}

class BehaviorApiTest : public ObjectApiTest {
protected:
    // A behavior made this way has a "Data" property without a bag in it, the state before a first
    // set of parameters. Tests that read events use ReceivedBehavior instead.
    LY_HANDLE NewBehavior(LY_BEHAVIORTYPE type) { return Hold(Lyra::Behavior::Create(Context(), type)->GetHandle()); }

    // A failed set is reported but does not stop the test, so a helper that returns a handle can
    // use it too.
    void SetInteger(LY_HANDLE object, const char* name, int value) {
        EXPECT_EQ(lySetPropertyValueAsInteger(AddProperty(object, name), value), LY_RESULT_OK);
    }
    void SetReal(LY_HANDLE object, const char* name, double value) {
        EXPECT_EQ(lySetPropertyValueAsReal(AddProperty(object, name), value), LY_RESULT_OK);
    }
    // The bag is attached while still empty, and callers fill it through the returned handle. They
    // rely on the property referring to that same bag.
    LY_HANDLE AddBag(LY_HANDLE object, const char* name) {
        LY_HANDLE bag = MakeBag();
        EXPECT_EQ(lySetPropertyValueAsObject(AddProperty(object, name), bag), LY_RESULT_OK);
        return bag;
    }
    // Writes a position as a nested bag of three reals, the form in which the eye position reader
    // finds it.
    void SetPosition(LY_HANDLE object, const char* name, double x, double y, double z) {
        LY_HANDLE position = AddBag(object, name);
        SetReal(position, "X", x);
        SetReal(position, "Y", y);
        SetReal(position, "Z", z);
    }

    // A behavior as the engine sends it inside an event, with its own
    // "Timestamp" unless that is left out, copied into a typed behavior.
    LY_HANDLE ReceivedBehavior(LY_BEHAVIORTYPE type, const std::function<void(LY_HANDLE data)>& fill,
                               std::optional<double> timestamp = 1234.5) {
        LY_HANDLE source = MakeBag();
        SetInteger(source, "BehaviorType", type);
        // This goes on the behavior itself, beside "Data". A "Timestamp" that belongs to the event
        // is added by the filler, inside the bag, and the two are read by different entry points.
        if (timestamp) SetReal(source, "Timestamp", *timestamp);
        // The filler runs during this call, before the behavior is made from the source, so the
        // values are in place by then. It may capture the caller's locals by reference.
        fill(AddBag(source, "Data"));
        return Hold(Lyra::Behavior::CreateFrom(Context(), Lyra::ObjectFromHandle(source)->GetSharedPtr())->GetHandle());
    }

    // The behavior's "Data" bag, held by the fixture; empty when it holds none.
    LY_HANDLE DataBag(LY_CONSTHANDLE behavior) {
        lyProperty* data = nullptr;
        // The property has to exist even when nothing was set; just its lack of a bag is tolerated
        // below.
        EXPECT_EQ(lyGetProperty(behavior, &data, "Data"), LY_RESULT_OK);
        LY_HANDLE bag = LY_EMPTY_HANDLE;
        // Not a test failure: the check after a refused write expects exactly this empty handle.
        if (lyGetPropertyValueAsObject(data, &bag) != LY_RESULT_OK) return LY_EMPTY_HANDLE;
        return Hold(bag);
    }

    // "name: kind value" for every property of the bag, in list order.
    static std::vector<std::string> Describe(LY_CONSTHANDLE bag) {
        int count = 0;
        // The usual pair of calls: with a null array the function reports the number of
        // properties, and the second call fills an array of that size.
        EXPECT_EQ(lyGetProperties(bag, nullptr, &count), LY_RESULT_OK);
        std::vector<lyProperty*> properties(static_cast<size_t>(count));
        EXPECT_EQ(lyGetProperties(bag, properties.data(), &count), LY_RESULT_OK);
        std::vector<std::string> lines;
        for (const lyProperty* property : properties) {
            char name[64] = {};
            // Passed by address as the capacity of the buffer; it is reset for each property,
            // since the call can write to it.
            int size = sizeof name;
            EXPECT_EQ(lyGetPropertyName(property, name, &size), LY_RESULT_OK);
            LY_PROPERTYVALUETYPE type{};
            EXPECT_EQ(lyGetPropertyValueType(property, &type), LY_RESULT_OK);
            std::ostringstream line;
            line << name << ": ";
            // The integer read is tried first and the real read second, so the text shows the
            // stored kind and not just the number: an integer 3 gives "integer 3", a real 3 gives
            // "real 3". Reals print with the stream's default six digits, hence "1e+300" in the
            // table.
            if (int integer = 0; lyGetPropertyValueAsInteger(property, &integer) == LY_RESULT_OK) {
                line << "integer " << integer;
            } else if (double real = 0; lyGetPropertyValueAsReal(property, &real) == LY_RESULT_OK) {
                line << "real " << real;
            } else {
                line << "kind " << type;
            }
            lines.push_back(line.str());
        }
        return lines;
    }

    // Used as a pair: take the size before a call, then pass it to LogSince to see what that call
    // alone has logged.
    size_t LogSize() const { return environment.log.Lines().size(); }
    std::vector<std::string> LogSince(size_t start) const {
        const std::vector<std::string> all = LogMessages();
        // The start must not lie beyond the end of the log. A size taken earlier in the same test
        // meets this as long as the log only grows and LogMessages has one entry per line.
        return {all.begin() + static_cast<std::ptrdiff_t>(start), all.end()};
    }
};

// ---- parameters ------------------------------------------------------------

struct ParameterCase {
    // Also used as the suffix of the test name, so it has to consist of letters, digits or
    // underscores.
    const char* name;
    LY_BEHAVIORTYPE type;
    // The name under which a failed read is expected in the log.
    const char* getter;
    // Sets the first (0) or second (1) set of values.
    std::function<LY_RESULT(LY_HANDLE, int which)> set;
    // The implementations fill their structure with -1 before the call, so a field the getter
    // skips differs from the expected value.
    std::function<LY_RESULT(LY_CONSTHANDLE, std::vector<double>&)> get;
    // After the second set: the bag's properties and the structure read back.
    std::vector<std::string> bag;
    // In the order of the structure, which need not be that of the bag: for the pannable case the
    // structure begins with PanHandsFree, the bag with "Profile".
    std::vector<double> values;
};

const ParameterCase kParameterCases[] = {
    {"Activatable",
     LY_BEHAVIORTYPE_ACTIVATABLE,
     "lyGetActivatableBehaviorParams",
     [](LY_HANDLE behavior, int which) {
         // An LY_BOOL is stored as given, 7 included.
         const LY_ACTIVATABLEPARAMS params[] = {{1, 0}, {7, -3}};
         // The second set becomes the bag's integers 7 and -3, so neither field is reduced to 0 or
         // 1 on the way in or out.
         return lySetActivatableBehaviorParams(behavior, &params[which]);
     },
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         LY_ACTIVATABLEPARAMS params{-1, -1};
         const LY_RESULT result = lyGetActivatableBehaviorParams(behavior, &params);
         out = Values(params.IsTentativeFocusEnabled, params.IsSmallItemDetectionEnabled);
         return result;
     },
     {"IsTentativeFocusEnabled: integer 7", "IsSmallItemDetectionEnabled: integer -3"},
     {7, -3}},
    {"Pannable",
     LY_BEHAVIORTYPE_PANNABLE,
     "lyGetPannableBehaviorParams",
     [](LY_HANDLE behavior, int which) {
         // The two sets differ in every field, so a value surviving from the first would be
         // noticed after the second.
         const LY_PANNABLEPARAMS params[] = {{1, 2, 3.5, 4}, {0, 9, -0.25, 15}};
         return lySetPannableBehaviorParams(behavior, &params[which]);
     },
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         LY_PANNABLEPARAMS params{-1, -1, -1, -1};
         const LY_RESULT result = lyGetPannableBehaviorParams(behavior, &params);
         // Listed as the structure declares them, which gives 0, 9, -0.25, 15 for the second set,
         // while the bag's text lists the profile first.
         out = Values(params.PanHandsFree, params.Profile, params.PeakVelocity, params.PanDirectionsAvailable);
         return result;
     },
     {"Profile: integer 9", "PanHandsFree: integer 0", "PanDirectionsAvailable: integer 15",
      "PeakVelocity: real -0.25"},
     {0, 9, -0.25, 15}},
    {"GazePointData",
     LY_BEHAVIORTYPE_GAZEPOINTDATA,
     "lyGetGazePointDataBehaviorParams",
     [](LY_HANDLE behavior, int which) {
         // The lowest 32-bit value checks that the mode passes through as a full signed integer
         // and is not limited to known modes.
         const LY_GAZEPOINTDATAPARAMS params[] = {{1}, {std::numeric_limits<int32_t>::min()}};
         return lySetGazePointDataBehaviorParams(behavior, &params[which]);
     },
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         LY_GAZEPOINTDATAPARAMS params{-1};
         const LY_RESULT result = lyGetGazePointDataBehaviorParams(behavior, &params);
         out = Values(params.GazePointDataMode);
         return result;
     },
     {"GazePointDataMode: integer -2147483648"},
     {-2147483648.0}},
    {"GazeAware",
     LY_BEHAVIORTYPE_GAZEAWARE,
     "lyGetGazeAwareBehaviorParams",
     [](LY_HANDLE behavior, int which) {
         // 1e300 is far beyond the range of a float, so a delay narrowed anywhere on its way would
         // not come back equal.
         const LY_GAZEAWAREPARAMS params[] = {{1, 0.5}, {2, 1e300}};
         return lySetGazeAwareBehaviorParams(behavior, &params[which]);
     },
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         LY_GAZEAWAREPARAMS params{-1, -1};
         const LY_RESULT result = lyGetGazeAwareBehaviorParams(behavior, &params);
         out = Values(params.GazeAwareMode, params.DelayTime);
         return result;
     },
     {"GazeAwareMode: integer 2", "DelayTime: real 1e+300"},
     {2, 1e300}},
    {"FixationData",
     LY_BEHAVIORTYPE_FIXATIONDATA,
     "lyGetFixationDataBehaviorParams",
     [](LY_HANDLE behavior, int which) {
         // The other end of the range. A double represents 2147483647 exactly, so the comparison
         // does not blur it with its neighbor.
         const LY_FIXATIONDATAPARAMS params[] = {{1}, {std::numeric_limits<int32_t>::max()}};
         return lySetFixationDataBehaviorParams(behavior, &params[which]);
     },
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         LY_FIXATIONDATAPARAMS params{-1};
         const LY_RESULT result = lyGetFixationDataBehaviorParams(behavior, &params);
         out = Values(params.FixationDataMode);
         return result;
     },
     {"FixationDataMode: integer 2147483647"},
     {2147483647.0}},
};

// The base is a plain fixture that TEST_F uses as well, so the parameter has to come in through
// the separate interface.
class BehaviorParametersTest : public BehaviorApiTest, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(BehaviorParametersTest, ASecondSetReplacesTheBagAndReadsBackExactly) {
    const ParameterCase& parameters = GetParam();
    LY_HANDLE behavior = NewBehavior(parameters.type);

    // Never set: "Data" exists but holds no bag.
    std::vector<double> read;
    size_t logged = LogSize();
    // The getter fails on the kind of the value, not on a missing property, so the result differs
    // from that for a value absent from a bag.
    EXPECT_EQ(parameters.get(behavior, read), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_THAT(LogSince(logged), ElementsAre(std::string("Error @ ") + parameters.getter));

    ASSERT_EQ(parameters.set(behavior, 0), LY_RESULT_OK);
    // DataBag has the fixture hold this bag, so it is still alive when the second one is made. Its
    // handle cannot be given out again, which makes the comparison below meaningful.
    const LY_HANDLE first = DataBag(behavior);
    ASSERT_EQ(parameters.set(behavior, 1), LY_RESULT_OK);
    const LY_HANDLE second = DataBag(behavior);
    EXPECT_NE(second, first) << "a new bag, not the old one refilled";

    LY_PROPERTYBAGTYPE bagType{};
    EXPECT_EQ(lyGetPropertyBagType(second, &bagType), LY_RESULT_OK);
    // The replacement must be an object bag, the kind that nested parameters are stored in.
    EXPECT_EQ(bagType, LY_PROPERTYBAGTYPE_OBJECT);
    // Compares in list order, so this fixes the order in which the setter writes as well as names
    // and kinds.
    EXPECT_THAT(Describe(second), ElementsAreArray(parameters.bag));

    // Taken anew, so that lines logged by the failed read at the start or by the helpers are not
    // counted against the reads that follow.
    logged = LogSize();
    EXPECT_EQ(parameters.get(behavior, read), LY_RESULT_OK);
    EXPECT_EQ(read, parameters.values);
    LY_BEHAVIORTYPE type{};
    EXPECT_EQ(lyGetBehaviorType(behavior, &type), LY_RESULT_OK);
    // Replacing the bag must not disturb the type, which is stored outside it.
    EXPECT_EQ(type, parameters.type);
    EXPECT_EQ(LogSize(), logged);
}

// Tests are named after their case, so a failure shows the behavior type instead of an index.
INSTANTIATE_TEST_SUITE_P(EveryConfigurableType, BehaviorParametersTest, ::testing::ValuesIn(kParameterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- types and arguments ---------------------------------------------------

TEST_F(BehaviorApiTest, EveryTypedOperationRefusesABehaviorOfAnotherType) {
    for (const Operation& operation : AllOperations()) {
        // These operations accept a behavior of any type, so there is no wrong one to try.
        if (operation.type == 0) continue;
        // Picks the next type and wraps at the end: 1 gives 2, 5 gives 6, and 6 gives 1. For a
        // type from 1 to 6 the result stays in that range and differs from it.
        const auto other = static_cast<LY_BEHAVIORTYPE>(operation.type % 6 + 1);
        LY_HANDLE behavior = NewBehavior(other);
        const size_t logged = LogSize();
        EXPECT_EQ(operation.call(behavior, false), LY_RESULT_INVALIDBEHAVIORTYPE) << operation.function;
        // A refusal by type has its own wording and is logged once; the general "Error @" line
        // must not follow it.
        EXPECT_THAT(LogSince(logged), ElementsAre(std::string("Invalid behavior type @ ") + operation.function));
        // A refused write leaves "Data" as it was and the type as it is.
        EXPECT_EQ(DataBag(behavior), LY_EMPTY_HANDLE) << operation.function;
        LY_BEHAVIORTYPE type{};
        EXPECT_EQ(lyGetBehaviorType(behavior, &type), LY_RESULT_OK);
        EXPECT_EQ(type, other);
    }
}

// Each operation gets four bad calls, differing in what is wrong with the pointer or the handle.
// All are collected first and then run by ExpectRefused.
TEST_F(BehaviorApiTest, ThePointerIsCheckedBeforeTheBehavior) {
    // A live object of another kind: a good handle in itself, but not one of a behavior.
    LY_HANDLE bag = MakeBag();
    // The tag marks it as a behavior object, so the refusal has to come from the liveness check
    // and name the type, not from the check for the right kind.
    DeadHeader dead(LY_OBJECT_TAG_BASE | LY_INTERACTIONOBJECTTYPE_BEHAVIOR);
    std::vector<RefusedCall> refused;
    for (const Operation& operation : AllOperations()) {
        // Copied so that the lambdas, which run after the loop has ended, own the function they
        // call.
        const auto call = operation.call;
        // Both arguments are wrong here, a null pointer and a bag for a behavior. The report has
        // to name the pointer, which is what proves the order of the checks.
        refused.push_back({operation.function, operation.pointerName, "The argument was NULL.",
                           [call, bag] { return call(bag, true); }});
        // From here on the pointer is good, so the handle is what gets refused.
        refused.push_back({operation.function, "hBehavior", "The handle must not be LY_EMPTY_HANDLE.",
                           [call] { return call(LY_EMPTY_HANDLE, false); }});
        refused.push_back({operation.function, "hBehavior", "The handle must be a valid Behavior",
                           [call, bag] { return call(bag, false); }});
        // The header is captured by reference and its address is part of the expected text, so it
        // must stay in place until ExpectRefused has run.
        refused.push_back({operation.function, "hBehavior",
                           "The object is no longer alive! handle: " + Lyra::FormatAddress(&dead) + ", type: Behavior",
                           [call, &dead] { return call(dead.Handle<LY_HANDLE>(), false); }});
    }
    ExpectRefused(refused);
}

// ---- events ----------------------------------------------------------------

struct EventCase {
    const char* name;
    LY_BEHAVIORTYPE type;
    // The integers and reals that go into "Data". They are kept apart because the kind counts: a
    // real where an integer is expected fails the read.
    std::vector<std::pair<const char*, int>> integers;
    std::vector<std::pair<const char*, double>> reals;
    // Reads into a structure the caller filled with -1.
    std::function<LY_RESULT(LY_CONSTHANDLE, std::vector<double>&)> read;
    // What the structure must hold afterwards, in its own field order.
    std::vector<double> values;
};

const EventCase kEventCases[] = {
    {"ActivatableEventType",
     LY_BEHAVIORTYPE_ACTIVATABLE,
     {{"ActivatableEventType", 9}},
     {},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // The cast gives a marker that differs from the expected 9. The 9 has to come back
         // unchanged, so the reader passes the number on without limiting it.
         auto type = static_cast<LY_ACTIVATABLEEVENTTYPE>(-1);
         const LY_RESULT result = lyGetActivatableEventType(behavior, &type);
         out = Values(type);
         return result;
     },
     {9}},
    {"ActivationFocusChanged",
     LY_BEHAVIORTYPE_ACTIVATABLE,
     {{"ActivatableEventType", 2}, {"HasTentativeActivationFocus", 5}, {"HasActivationFocus", 0}},
     {},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // The bag's event type is 2, which this reader requires. The flag 5 comes back as 5,
         // unlike the eye position flags, which are reduced to 0 or 1.
         LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS event{-1, -1};
         const LY_RESULT result = lyGetActivationFocusChangedEventParams(behavior, &event);
         out = Values(event.HasTentativeActivationFocus, event.HasActivationFocus);
         return result;
     },
     {5, 0}},
    {"GazeAware",
     LY_BEHAVIORTYPE_GAZEAWARE,
     {{"HasGaze", 1}},
     {},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // The -1 differs from the expected 1, so a reader that returned success without storing
         // the flag would fail the test.
         LY_GAZEAWAREEVENTPARAMS event{-1};
         const LY_RESULT result = lyGetGazeAwareBehaviorEventParams(behavior, &event);
         out = Values(event.HasGaze);
         return result;
     },
     {1}},
    {"PannableEventType",
     LY_BEHAVIORTYPE_PANNABLE,
     {{"PannableEventType", 3}},
     {},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // Reads the number that tells the pannable events apart: in these cases a pan carries 1,
         // a step 2 and a hands-free change 3.
         auto type = static_cast<LY_PANNABLEEVENTTYPE>(-1);
         const LY_RESULT result = lyGetPannableEventType(behavior, &type);
         out = Values(type);
         return result;
     },
     {3}},
    {"Pan",
     LY_BEHAVIORTYPE_PANNABLE,
     {{"PannableEventType", 1}},
     {{"PanVelocityX", -1.5}, {"PanVelocityY", 2.25}},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // The velocities are read because the bag's event type is 1. With 2 this reader returns
         // LY_RESULT_NOTFOUND and leaves both fields alone.
         LY_PANNABLEPANEVENTPARAMS event{-1, -1};
         const LY_RESULT result = lyGetPannablePanEventParams(behavior, &event);
         out = Values(event.PanVelocityX, event.PanVelocityY);
         return result;
     },
     {-1.5, 2.25}},
    {"Step",
     LY_BEHAVIORTYPE_PANNABLE,
     {{"PannableEventType", 2}},
     {{"PanStepX", 3}, {"PanStepY", -4}, {"PanStepDuration", 0.125}},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // Values such as 0.125 have an exact binary form, and the reader does no arithmetic on
         // them, so plain equality is enough.
         LY_PANNABLESTEPEVENTPARAMS event{-1, -1, -1};
         const LY_RESULT result = lyGetPannableStepEventParams(behavior, &event);
         out = Values(event.PanStepX, event.PanStepY, event.PanStepDuration);
         return result;
     },
     {3, -4, 0.125}},
    {"HandsFree",
     LY_BEHAVIORTYPE_PANNABLE,
     {{"PannableEventType", 3}, {"PanHandsFree", 1}},
     {},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // Event type 3 selects this reader; the flag itself is the integer "PanHandsFree" beside
         // it in the bag.
         LY_PANNABLEHANDSFREEEVENTPARAMS event{-1};
         const LY_RESULT result = lyGetPannableHandsFreeEventParams(behavior, &event);
         out = Values(event.PanHandsFree);
         return result;
     },
     {1}},
    {"GazePointData",
     LY_BEHAVIORTYPE_GAZEPOINTDATA,
     {{"GazePointDataMode", 2}},
     {{"Timestamp", 100.5}, {"X", 640.25}, {"Y", 360.75}},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // The expected 100.5 is the "Timestamp" inside "Data". The behavior has one of its own,
         // 1234.5 by default, which must not turn up here.
         LY_GAZEPOINTDATAEVENTPARAMS event{-1, -1, -1, -1};
         const LY_RESULT result = lyGetGazePointDataEventParams(behavior, &event);
         out = Values(event.GazePointDataMode, event.Timestamp, event.X, event.Y);
         return result;
     },
     {2, 100.5, 640.25, 360.75}},
    {"FixationData",
     LY_BEHAVIORTYPE_FIXATIONDATA,
     {{"FixationDataMode", 1}, {"FixationDataEventType", 3}},
     {{"Timestamp", 7.5}, {"X", 10}, {"Y", 20}},
     [](LY_CONSTHANDLE behavior, std::vector<double>& out) {
         // The property is called "FixationDataEventType" while the field is EventType, and the
         // structure puts the mode in front of it although the reader takes the event type first.
         LY_FIXATIONDATAEVENTPARAMS event{-1, -1, -1, -1, -1};
         const LY_RESULT result = lyGetFixationDataEventParams(behavior, &event);
         out = Values(event.FixationDataMode, event.EventType, event.Timestamp, event.X, event.Y);
         return result;
     },
     {1, 3, 7.5, 10, 20}},
};

class BehaviorEventsTest : public BehaviorApiTest, public ::testing::WithParamInterface<EventCase> {
protected:
    // Turns a case into a behavior with the default timestamp of its own. The lambda may capture
    // the case by reference because it has finished when the call returns.
    LY_HANDLE Received(const EventCase& event) {
        return ReceivedBehavior(event.type, [&](LY_HANDLE data) {
            for (const auto& [name, value] : event.integers) SetInteger(data, name, value);
            for (const auto& [name, value] : event.reals) SetReal(data, name, value);
        });
    }
};

TEST_P(BehaviorEventsTest, ReadsTheEventAsTheEngineSentIt) {
    const LY_HANDLE behavior = Received(GetParam());
    // Taken after the behavior is built, so that the comparison below covers the reader alone.
    const size_t logged = LogSize();
    std::vector<double> read;
    EXPECT_EQ(GetParam().read(behavior, read), LY_RESULT_OK);
    EXPECT_EQ(read, GetParam().values);
    EXPECT_EQ(LogSize(), logged);
}

INSTANTIATE_TEST_SUITE_P(EveryEvent, BehaviorEventsTest, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviorApiTest, AReaderForAnotherKindOfEventReturns8QuietlyAndLeavesTheStructure) {
    // The bag holds the values of all three pannable events, so a refusal can come only from the
    // event type 2 and not from a missing property.
    const LY_HANDLE step = ReceivedBehavior(LY_BEHAVIORTYPE_PANNABLE, [&](LY_HANDLE data) {
        SetInteger(data, "PannableEventType", 2);
        SetReal(data, "PanStepX", 1);
        SetReal(data, "PanStepY", 2);
        SetReal(data, "PanStepDuration", 3);
        SetReal(data, "PanVelocityX", 4);
        SetReal(data, "PanVelocityY", 5);
        SetInteger(data, "PanHandsFree", 1);
    });
    // Both flags are present here too; it is the event type 1 in place of 2 that makes the focus
    // reader turn it down.
    const LY_HANDLE focus = ReceivedBehavior(LY_BEHAVIORTYPE_ACTIVATABLE, [&](LY_HANDLE data) {
        SetInteger(data, "ActivatableEventType", 1);
        SetInteger(data, "HasTentativeActivationFocus", 1);
        SetInteger(data, "HasActivationFocus", 1);
    });
    const size_t logged = LogSize();

    // -7 occurs in neither bag, so a field that was written in spite of the refusal would show.
    LY_PANNABLEPANEVENTPARAMS pan{-7, -7};
    EXPECT_EQ(lyGetPannablePanEventParams(step, &pan), LY_RESULT_NOTFOUND);
    EXPECT_EQ(Values(pan.PanVelocityX, pan.PanVelocityY), Values(-7, -7));
    LY_PANNABLEHANDSFREEEVENTPARAMS handsFree{-7};
    EXPECT_EQ(lyGetPannableHandsFreeEventParams(step, &handsFree), LY_RESULT_NOTFOUND);
    EXPECT_EQ(handsFree.PanHandsFree, -7);
    LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS focusChanged{-7, -7};
    EXPECT_EQ(lyGetActivationFocusChangedEventParams(focus, &focusChanged), LY_RESULT_NOTFOUND);
    EXPECT_EQ(Values(focusChanged.HasTentativeActivationFocus, focusChanged.HasActivationFocus), Values(-7, -7));
    EXPECT_EQ(LogSize(), logged) << "another kind of event is no failure";

    // The counter-check: the matching reader takes 1, 2 and 3 from the same bag, so the refusals
    // above were not caused by a badly built behavior.
    LY_PANNABLESTEPEVENTPARAMS stepEvent{};
    EXPECT_EQ(lyGetPannableStepEventParams(step, &stepEvent), LY_RESULT_OK);
    EXPECT_EQ(Values(stepEvent.PanStepX, stepEvent.PanStepY, stepEvent.PanStepDuration), Values(1, 2, 3));
}

// Fields are stored as they are read, in the reading order, so a miss leaves
// the earlier ones stored and the later ones as the caller had them.
TEST_F(BehaviorApiTest, AMissingOrIllTypedValueFailsWhereItIsRead) {
    // "X" is left out while "Y" is present, which shows whether reading goes on after a miss.
    const LY_HANDLE noX = ReceivedBehavior(LY_BEHAVIORTYPE_GAZEPOINTDATA, [&](LY_HANDLE data) {
        SetInteger(data, "GazePointDataMode", 2);
        SetReal(data, "Timestamp", 5);
        SetReal(data, "Y", 6);
    });
    // The fixation event type is read first, ahead of its mode.
    const LY_HANDLE noMode = ReceivedBehavior(LY_BEHAVIORTYPE_FIXATIONDATA, [&](LY_HANDLE data) {
        SetInteger(data, "FixationDataEventType", 3);
        SetReal(data, "Timestamp", 5);
        SetReal(data, "X", 6);
        SetReal(data, "Y", 7);
    });
    // The number is right but stored as a real. It is not converted, and the result names the kind
    // rather than a missing value.
    const LY_HANDLE realGaze =
        ReceivedBehavior(LY_BEHAVIORTYPE_GAZEAWARE, [&](LY_HANDLE data) { SetReal(data, "HasGaze", 1); });
    const LY_HANDLE noEventType = ReceivedBehavior(LY_BEHAVIORTYPE_PANNABLE, [&](LY_HANDLE data) {
        SetReal(data, "PanVelocityX", 1);
        SetReal(data, "PanVelocityY", 2);
    });
    const size_t logged = LogSize();

    LY_GAZEPOINTDATAEVENTPARAMS gazePoint{-1, -1, -1, -1};
    EXPECT_EQ(lyGetGazePointDataEventParams(noX, &gazePoint), LY_RESULT_NOTFOUND);
    // Mode 2 and timestamp 5 were stored before the miss. Y keeps its -1 although the bag has 6
    // for it, because reading stopped at "X".
    EXPECT_EQ(Values(gazePoint.GazePointDataMode, gazePoint.Timestamp, gazePoint.X, gazePoint.Y), Values(2, 5, -1, -1));
    LY_FIXATIONDATAEVENTPARAMS fixation{-1, -1, -1, -1, -1};
    EXPECT_EQ(lyGetFixationDataEventParams(noMode, &fixation), LY_RESULT_NOTFOUND);
    // The 3 was stored before the mode was missed; timestamp and position stay at -1 although the
    // bag has values for them.
    EXPECT_EQ(Values(fixation.FixationDataMode, fixation.EventType, fixation.Timestamp, fixation.X, fixation.Y),
              Values(-1, 3, -1, -1, -1));
    LY_GAZEAWAREEVENTPARAMS gazeAware{-1};
    EXPECT_EQ(lyGetGazeAwareBehaviorEventParams(realGaze, &gazeAware), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_EQ(gazeAware.HasGaze, -1);
    // Without its event type the event cannot be told apart: a failure, logged.
    LY_PANNABLEPANEVENTPARAMS pan{-1, -1};
    // The result is the same as for another kind of event, so a caller cannot tell the two cases
    // apart by it. The line in the log makes the difference.
    EXPECT_EQ(lyGetPannablePanEventParams(noEventType, &pan), LY_RESULT_NOTFOUND);

    // One line for each of the four failed calls, in call order, with nothing in between.
    EXPECT_THAT(LogSince(logged),
                ElementsAre("Error @ lyGetGazePointDataEventParams", "Error @ lyGetFixationDataEventParams",
                            "Error @ lyGetGazeAwareBehaviorEventParams", "Error @ lyGetPannablePanEventParams"));
}

TEST_F(BehaviorApiTest, TheTimestampIsTheBehaviorsOwnNotTheEventBags) {
    // Returns a filler for ReceivedBehavior. The seconds are captured by value because the filler
    // runs after this lambda has returned and its parameter is gone.
    const auto withTimestamp = [&](double seconds) {
        return [this, seconds](LY_HANDLE data) { SetReal(data, "Timestamp", seconds); };
    };
    // The two timestamps differ, 42.25 on the behavior and 1.0 in its bag, so the value read shows
    // where it was taken from.
    const LY_HANDLE own = ReceivedBehavior(LY_BEHAVIORTYPE_GAZEAWARE, withTimestamp(1.0), 42.25);
    // The empty optional leaves the behavior without a timestamp of its own, while the bag still
    // has one.
    const LY_HANDLE onlyInData = ReceivedBehavior(LY_BEHAVIORTYPE_GAZEPOINTDATA, withTimestamp(1.0), std::nullopt);

    double timestamp = -1;
    EXPECT_EQ(lyGetBehaviorEventTimestamp(own, &timestamp), LY_RESULT_OK);
    EXPECT_EQ(timestamp, 42.25);
    const size_t logged = LogSize();
    timestamp = -1;
    // There is no falling back to the 1.0 in "Data": the read fails, is logged and leaves the
    // caller's value.
    EXPECT_EQ(lyGetBehaviorEventTimestamp(onlyInData, &timestamp), LY_RESULT_NOTFOUND);
    EXPECT_EQ(timestamp, -1);
    EXPECT_THAT(LogSince(logged), ElementsAre("Error @ lyGetBehaviorEventTimestamp"));
}

// ---- eye positions ---------------------------------------------------------

struct EyeCase {
    const char* name;
    // The raw flags as they are put into the bag. Values other than 0 and 1 are used to see how
    // they are reduced.
    int leftFlag;
    int rightFlag;
    // Just the left eye's data varies; both positions of the right eye are written in every case.
    bool leftPosition;
    bool leftNormalized;
    // Has no effect when leftNormalized is false, since there is then no bag to leave "Z" out of.
    bool normalizedHasZ;
    LY_RESULT result;
    // Timestamp, the two flags, then the twelve positions; NaN where the
    // values must be NaN.
    std::vector<double> values;
};

// NaN compares unequal to everything, itself included, so the test looks for it with isnan and not
// with equality.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Marks fields that the reader has not stored. No case puts this number into the bag.
constexpr double kUntouched = -9;

// The two left positions are treated differently. A missing "LeftEyePositionNormalized" gives
// three NaN and success, whereas a missing "LeftEyePosition" ends the read with
// LY_RESULT_NOTFOUND. A normalized bag that is present but lacks "Z" fails as well, with 0.1 and
// 0.2 already stored.
const EyeCase kEyeCases[] = {
    {"BothEyes",
     1,
     1,
     true,
     true,
     true,
     LY_RESULT_OK,
     {3.5, 1, 1, 11, 12, 13, 0.1, 0.2, 0.3, 21, 22, 23, 0.4, 0.5, 0.6}},
    // Any non-zero flag reads as 1; an eye not seen reads 0.0 even when the
    // bag holds values for it.
    {"LeftFlagFiveRightZero",
     5,
     0,
     true,
     true,
     true,
     LY_RESULT_OK,
     {3.5, 1, 0, 11, 12, 13, 0.1, 0.2, 0.3, 0, 0, 0, 0, 0, 0}},
    {"OnlyTheRightEye",
     0,
     -1,
     true,
     true,
     true,
     LY_RESULT_OK,
     {3.5, 0, 1, 0, 0, 0, 0, 0, 0, 21, 22, 23, 0.4, 0.5, 0.6}},
    {"NoNormalizedPosition",
     1,
     0,
     true,
     false,
     true,
     LY_RESULT_OK,
     {3.5, 1, 0, 11, 12, 13, kNaN, kNaN, kNaN, 0, 0, 0, 0, 0, 0}},
    // The flags are stored before the first position is read.
    {"NoPosition",
     1,
     1,
     false,
     true,
     true,
     LY_RESULT_NOTFOUND,
     {3.5, 1, 1, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
      kUntouched, kUntouched, kUntouched, kUntouched}},
    {"NormalizedPositionWithoutZ",
     1,
     1,
     true,
     true,
     false,
     LY_RESULT_NOTFOUND,
     {3.5, 1, 1, 11, 12, 13, 0.1, 0.2, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
      kUntouched}},
};

class EyePositionTest : public BehaviorApiTest, public ::testing::WithParamInterface<EyeCase> {};

TEST_P(EyePositionTest, FlagsAreZeroOrOneAndMissingNormalizedValuesAreNaN) {
    const EyeCase& eyes = GetParam();
    const LY_HANDLE behavior = ReceivedBehavior(LY_BEHAVIORTYPE_EYEPOSITIONDATA, [&](LY_HANDLE data) {
        SetReal(data, "Timestamp", 3.5);
        SetInteger(data, "HasLeftEyePosition", eyes.leftFlag);
        SetInteger(data, "HasRightEyePosition", eyes.rightFlag);
        if (eyes.leftPosition) SetPosition(data, "LeftEyePosition", 11, 12, 13);
        // Written out instead of calling SetPosition, so that "Z" can be left out on its own.
        if (eyes.leftNormalized) {
            LY_HANDLE normalized = AddBag(data, "LeftEyePositionNormalized");
            SetReal(normalized, "X", 0.1);
            SetReal(normalized, "Y", 0.2);
            if (eyes.normalizedHasZ) SetReal(normalized, "Z", 0.3);
        }
        // Present even when the right flag is 0, so the zeros expected in those cases come from
        // the flag and not from missing data.
        SetPosition(data, "RightEyePosition", 21, 22, 23);
        SetPosition(data, "RightEyePositionNormalized", 0.4, 0.5, 0.6);
    });
    // The two flags are integers, and braces refuse to convert the double constant to an integer,
    // so they get a literal -9.
    LY_EYEPOSITIONDATAEVENTPARAMS event{kUntouched, -9,         -9,         kUntouched, kUntouched,
                                        kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
                                        kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
    const size_t logged = LogSize();

    EXPECT_EQ(lyGetEyePositionDataEventParams(behavior, &event), eyes.result);

    // The order must match the rows of the table: timestamp, flags, left position, left
    // normalized, right position, right normalized.
    const std::vector<double> read =
        Values(event.Timestamp, event.HasLeftEyePosition, event.HasRightEyePosition, event.LeftEyePositionX,
               event.LeftEyePositionY, event.LeftEyePositionZ, event.LeftEyePositionNormalizedX,
               event.LeftEyePositionNormalizedY, event.LeftEyePositionNormalizedZ, event.RightEyePositionX,
               event.RightEyePositionY, event.RightEyePositionZ, event.RightEyePositionNormalizedX,
               event.RightEyePositionNormalizedY, event.RightEyePositionNormalizedZ);
    // Stops the test on a mismatch, because the loop uses one index for both vectors.
    ASSERT_EQ(read.size(), eyes.values.size());
    for (size_t field = 0; field < read.size(); ++field) {
        // The expected value decides which check applies. A NaN read where a number is due fails
        // in the other branch, since it equals nothing.
        if (std::isnan(eyes.values[field])) {
            EXPECT_TRUE(std::isnan(read[field])) << "field " << field;
        } else {
            EXPECT_EQ(read[field], eyes.values[field]) << "field " << field;
        }
    }
    // A missing normalized position counts as success and must leave the log empty; a failed read
    // gives one line.
    const std::vector<std::string> expectedLog =
        eyes.result == LY_RESULT_OK ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Error @ lyGetEyePositionDataEventParams"};
    EXPECT_EQ(LogSince(logged), expectedLog);
}

INSTANTIATE_TEST_SUITE_P(EyeCases, EyePositionTest, ::testing::ValuesIn(kEyeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- nested entry points ---------------------------------------------------

TEST_F(BehaviorApiTest, NestedCallsRunTheirEntryPointsHooks) {
    // One gaze point event serves the three blocks below. Each block ends the life of its hook
    // before the next one begins.
    const LY_HANDLE gazePoint = ReceivedBehavior(LY_BEHAVIORTYPE_GAZEPOINTDATA, [&](LY_HANDLE data) {
        SetInteger(data, "GazePointDataMode", 2);
        SetReal(data, "Timestamp", 5);
        SetReal(data, "X", 6);
        SetReal(data, "Y", 7);
    });
    {
        // Every real of the bag now reads 0.5.
        const ScopedHook realHook(
            &lySetGetPropertyValueAsRealHook, +[](const lyProperty*, double* value) {
                *value = 0.5;
                // The hook stands in for the real read and reports success, so the caller goes on
                // with the value written here.
                return LY_RESULT_OK;
            });
        LY_GAZEPOINTDATAEVENTPARAMS event{};
        EXPECT_EQ(lyGetGazePointDataEventParams(gazePoint, &event), LY_RESULT_OK);
        // The mode is still 2 because it is read through the integer entry point. The three reals
        // show 0.5 in place of 5, 6 and 7, so they went through the hooked one.
        EXPECT_EQ(Values(event.GazePointDataMode, event.Timestamp, event.X, event.Y), Values(2, 0.5, 0.5, 0.5));
    }
    {
        // A nested failure is logged once, by the outer entry point, and returned.
        const ScopedHook integerHook(
            &lySetGetPropertyValueAsIntegerHook, +[](const lyProperty*, int*) { return LY_RESULT_CANCELLED; });
        // Taken with the hook already in place, so the check covers the one call that follows.
        const size_t logged = LogSize();
        LY_GAZEPOINTDATAEVENTPARAMS event{};
        // Neither a missing nor an ill-typed value gives this result, so it can only have come
        // from the hook and been passed on unchanged.
        EXPECT_EQ(lyGetGazePointDataEventParams(gazePoint, &event), LY_RESULT_CANCELLED);
        EXPECT_THAT(LogSince(logged), ElementsAre("Error @ lyGetGazePointDataEventParams"));
    }
    {
        // The type check asks the type entry point too.
        const ScopedHook typeHook(
            &lySetGetBehaviorTypeHook, +[](LY_CONSTHANDLE, LY_BEHAVIORTYPE* type) {
                *type = LY_BEHAVIORTYPE_PANNABLE;
                // From here on a type query answers pannable, whichever behavior is asked about.
                return LY_RESULT_OK;
            });
        const LY_PANNABLEPARAMS params{1, 2, 3, 4};
        // The behavior is really one for gaze point data. Without the hook this call would be
        // refused with LY_RESULT_INVALIDBEHAVIORTYPE.
        EXPECT_EQ(lySetPannableBehaviorParams(gazePoint, &params), LY_RESULT_OK);
        // The pannable parameters have taken the place of the event's bag. The structure's 1, 2,
        // 3, 4 appear in the setter's writing order: profile 2, hands free 1, directions 4,
        // velocity 3.
        EXPECT_THAT(Describe(DataBag(gazePoint)),
                    ElementsAre("Profile: integer 2", "PanHandsFree: integer 1", "PanDirectionsAvailable: integer 4",
                                "PeakVelocity: real 3"));
    }
}

}  // namespace
}  // namespace LyraTest
