// Every argument check with its exact detail text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "api/common/address_text.h"
#include "api/validators.h"
#include "objects/object_header.h"

using namespace Lyra;

namespace {

// The header is the sole member, so the address of a FakeObject is also the address of its header.
// That address is what the rows below pass as a handle, with the tag deciding which type the
// validators see.
struct FakeObject {
    explicit FakeObject(uint32_t tag) : header(tag) {}
    ListedHeader header;
};

// One row of the table. The check either returns or throws InvalidArgumentException. The detail is
// compared when parameter is set, so passing rows leave it as an empty string.
struct CheckCase {
    const char* name;
    std::function<void()> check;
    const char* parameter;  // nullptr: the check must pass
    std::string detail;
};

// Rebuilds the whole exception text around a row's detail. With "pResult" and "The argument was
// NULL." it gives: An invalid argument was passed as parameter: "pResult" when calling function:
// "lyTest". The argument was NULL. The parameter must not be null, because appending a null char
// pointer to a std::string is undefined.
std::string Message(const char* parameter, const std::string& detail) {
    return std::string("An invalid argument was passed as parameter: \"") + parameter +
           "\" when calling function: \"lyTest\". " + detail;
}

// These live at file scope so that the lambdas in the table can name them without a capture and
// their addresses stay valid for the whole run. The tags matter: the first is accepted as a
// Snapshot, while the context and message tags are refused both as an interaction object and as
// the typed handles tried on them.
FakeObject g_snapshot(LY_OBJECT_TAG_BASE | 1);
FakeObject g_context(LY_CONTEXT_TAG);
FakeObject g_message(0x30DD9680u);
// The buffer checks take the size by pointer, so the sizes need addresses that outlive the
// building of the table.
int32_t g_zero = 0, g_five = 5, g_minusOne = -1;

// The member is fully constructed before the constructor body runs, so the body can clear its
// alive flag. The tag also differs from the Snapshot one, which makes the object wrong in two
// ways. The row HandleDeadBeforeType expects the text about the dead object, which pins the order
// of the two checks.
struct DeadAfterConstruction {
    DeadAfterConstruction() { object.header.alive = 0; }
    FakeObject object{LY_OBJECT_TAG_BASE | 6};
} g_released;

// Values that were never a live header: a small integer, an address far
// from any mapping, bytes that only look like a live snapshot's header, and
// the address of a header already destroyed. None of them may be read.
const void* const kSmallInteger = reinterpret_cast<const void*>(std::uintptr_t{0x10});
const void* const kUnmapped = reinterpret_cast<const void*>(std::uintptr_t{0x7EADBEEF0000});
const uint32_t g_forged[2] = {LY_OBJECT_TAG_BASE | 1, 1};
// Allocates and deletes one object and keeps its bare address. The static makes this happen once,
// so the check and the expected text of the same row use the same address.
const void* DestroyedHeader() {
    static const void* const address = [] {
        auto* object = new FakeObject(LY_OBJECT_TAG_BASE | 1);
        const void* destroyed = object;
        delete object;
        return destroyed;
    }();
    return address;
}
// The text that a typed validator gives for a dead handle. The validator for interaction objects
// of unknown type stops after the address, so its rows build their text without this helper.
std::string Dead(const void* handle, const char* type) {
    return "The object is no longer alive! handle: " + FormatAddress(handle) + ", type: " + type;
}

// Built once, on the first call, and handed out by reference. The expected texts with an address
// are formatted at run time, since object addresses can change from one run to the next.
const std::vector<CheckCase>& Cases() {
    // Some limits these rows hold. A NULL string buffer fails for size 5 but passes for 0 and -1.
    // Ticket 0 fails while -3 passes. Message type 10000003 passes and 10000004 fails. NaN must be
    // refused although each ordered comparison with it is false, so a check that merely asks
    // whether the value is below the minimum would let it through.
    static const std::vector<CheckCase> cases = {
        {"NotNullFails", [] { CheckArgumentNotNull(static_cast<int*>(nullptr), "lyTest", "pResult"); }, "pResult",
         "The argument was NULL."},
        {"NotEmptyFails", [] { CheckArgumentNotEmpty("", "lyTest", "name"); }, "name",
         "The argument was empty string."},
        {"BoolTwo", [] { CheckArgumentIsBool(2, "lyTest", "b"); }, "b", "The argument was an invalid LY_BOOL."},
        {"BoolMinusOne", [] { CheckArgumentIsBool(-1, "lyTest", "b"); }, "b", "The argument was an invalid LY_BOOL."},
        {"BoolOne", [] { CheckArgumentIsBool(1, "lyTest", "b"); }, nullptr, ""},
        {"TicketZero", [] { CheckArgumentIsTicket(0, "lyTest", "ticket"); }, "ticket",
         "The argument was an invalid ticket."},
        {"TicketNegative", [] { CheckArgumentIsTicket(-3, "lyTest", "ticket"); }, nullptr, ""},
        {"StringSizeNull", [] { CheckArgumentStringBuffer(nullptr, nullptr, "lyTest", "pName", "pNameSize"); },
         "pNameSize", "The argument was NULL."},
        {"StringBufferNull", [] { CheckArgumentStringBuffer(nullptr, &g_five, "lyTest", "pName", "pNameSize"); },
         "pName", "The argument was a NULL string but size was not 0."},
        {"StringAskOnly", [] { CheckArgumentStringBuffer(nullptr, &g_zero, "lyTest", "pName", "pNameSize"); }, nullptr,
         ""},
        {"StringNegative", [] { CheckArgumentStringBuffer(nullptr, &g_minusOne, "lyTest", "pName", "pNameSize"); },
         nullptr, ""},
        {"BlobBufferNull", [] { CheckArgumentBuffer(nullptr, &g_five, "lyTest", "pBlob", "pSize"); }, "pBlob",
         "The argument was a NULL ptr but size was not 0."},
        {"OutHandleNull", [] { CheckEmptyOutHandle(static_cast<LY_HANDLE*>(nullptr), "lyTest", "phBag"); }, "phBag",
         "The argument was NULL."},
        {"OutHandleFull",
         [] {
             // The check wants an empty variable, so this one is filled with a non-null address to
             // make it fail.
             LY_HANDLE held = reinterpret_cast<LY_HANDLE>(&g_snapshot);
             CheckEmptyOutHandle(&held, "lyTest", "phBag");
         },
         "phBag", "The argument was not an empty handle which is required for assignment."},
        {"EnumZero", [] { CheckLogLevelRange(static_cast<LY_LOGLEVEL>(0), "lyTest"); }, "level",
         "The argument was an invalid LY_LOGLEVEL."},
        {"EnumMinusOne", [] { CheckCommandTypeRange(static_cast<LY_COMMANDTYPE>(-1), "lyTest"); }, "commandType",
         "The argument was an invalid LY_COMMANDTYPE."},
        {"MaskTypeTwo", [] { CheckMaskTypeRange(static_cast<LY_MASKTYPE>(2), "lyTest"); }, "maskType",
         "The argument was an invalid LY_MASKTYPE."},
        {"MessageTypeGap", [] { CheckMessageTypeRange(static_cast<LY_MESSAGETYPE>(3), "lyTest"); }, nullptr, ""},
        {"MessageTypeTop", [] { CheckMessageTypeRange(static_cast<LY_MESSAGETYPE>(10000003), "lyTest"); }, nullptr, ""},
        {"MessageTypeAbove", [] { CheckMessageTypeRange(static_cast<LY_MESSAGETYPE>(10000004), "lyTest"); },
         "messageType", "The argument was an invalid LY_MESSAGETYPE."},
        {"NotLessAllowEqualZero", [] { CheckNotLessThan(0, 0, true, "lyTest", "z"); }, nullptr, ""},
        {"NotLessNegative", [] { CheckNotLessThan(-0.5, 0, true, "lyTest", "z"); }, "z",
         "The argument was: -0.5, but is required not be less than: 0."},
        {"NotLessNaN", [] { CheckNotLessThan(std::nan(""), 0, true, "lyTest", "z"); }, "z",
         "The argument was: nan, but is required not be less than: 0."},
        {"NotLessStrictZero", [] { CheckNotLessThan(0, 0, false, "lyTest", "width"); }, "width",
         "The argument was: 0, but is required not be less than: 0."},
        {"HandleEmpty", [] { ValidateSnapshotHandle(static_cast<LY_HANDLE>(nullptr), "lyTest"); }, "hSnapshot",
         "The handle must not be LY_EMPTY_HANDLE."},
        {"HandleDeadBeforeType", [] { ValidateSnapshotHandle(&g_released.object, "lyTest"); }, "hSnapshot",
         "The object is no longer alive! handle: " + FormatAddress(&g_released.object) + ", type: Snapshot"},
        {"ContextAsSnapshot", [] { ValidateSnapshotHandle(&g_context, "lyTest"); }, "hSnapshot",
         "The handle must be a valid Snapshot"},
        {"ContextAsAnyObject", [] { ValidateInteractionObjectHandle(&g_context, "lyTest", "hObject"); }, "hObject",
         "The handle must be a valid interaction object."},
        {"MessageAsAnyObject", [] { ValidateInteractionObjectHandle(&g_message, "lyTest", "hObject"); }, "hObject",
         "The handle must be a valid interaction object."},
        {"MessageAsPropertyBag", [] { ValidatePropertyBagHandle(&g_message, "lyTest"); }, "hBag",
         "The handle must be a valid PropertyBag"},
        {"DeadAnyObject", [] { ValidateInteractionObjectHandle(&g_released.object, "lyTest", "hObject"); }, "hObject",
         "The object is no longer alive! handle: " + FormatAddress(&g_released.object)},
        {"SmallIntegerIsNeverRead", [] { ValidateSnapshotHandle(kSmallInteger, "lyTest"); }, "hSnapshot",
         Dead(kSmallInteger, "Snapshot")},
        {"UnmappedIsNeverRead", [] { ValidatePropertyHandle(kUnmapped, "lyTest"); }, "hProperty",
         Dead(kUnmapped, "Property")},
        {"ForgedHeaderIsNotAnObject", [] { ValidateSnapshotHandle(g_forged, "lyTest"); }, "hSnapshot",
         Dead(g_forged, "Snapshot")},
        {"DestroyedIsNeverRead", [] { ValidateSnapshotHandle(DestroyedHeader(), "lyTest"); }, "hSnapshot",
         Dead(DestroyedHeader(), "Snapshot")},
        {"GarbageAnyObject", [] { ValidateInteractionObjectHandle(kSmallInteger, "lyTest", "hObject"); }, "hObject",
         "The object is no longer alive! handle: " + FormatAddress(kSmallInteger)},
        {"SnapshotPasses", [] { ValidateSnapshotHandle(&g_snapshot, "lyTest"); }, nullptr, ""},
        {"SnapshotAsAnyObject", [] { ValidateInteractionObjectHandle(&g_snapshot, "lyTest", "hObject"); }, nullptr, ""},
        {"ContextUnderOtherName", [] { ValidateContextHandle(&g_snapshot, "lyTest", "phContext"); }, "phContext",
         "The handle must be a valid Context"},
    };
    return cases;
}

class Validators : public ::testing::TestWithParam<CheckCase> {};

// Runs one row. A normal return is right when the row has no parameter, and an
// InvalidArgumentException is right when it has one. Another exception type is not caught here and
// so ends in a test failure.
TEST_P(Validators, FailWithExactTextOrPass) {
    const CheckCase& c = GetParam();
    try {
        c.check();
        // Reached when the check returned without throwing, so a row that names a parameter fails
        // at this point.
        EXPECT_EQ(c.parameter, nullptr) << "expected a failure";
    } catch (const InvalidArgumentException& exception) {
        // This has to be fatal: the lines below build strings from c.parameter, which must not be
        // null. The exception text is printed to show what a row that should pass ran into.
        ASSERT_NE(c.parameter, nullptr) << exception.what();
        EXPECT_EQ(exception.GetResult(), LY_RESULT_INVALIDARGUMENT);
        EXPECT_EQ(exception.FunctionName(), "lyTest");
        EXPECT_EQ(exception.ParameterName(), c.parameter);
        EXPECT_EQ(exception.what(), Message(c.parameter, c.detail));
    }
}

// The row's name becomes the test's name, as in Table/Validators.FailWithExactTextOrPass/BoolTwo.
// GoogleTest requires these names to be unique and made of letters, digits or underscores, which
// binds new rows too.
INSTANTIATE_TEST_SUITE_P(Table, Validators, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AddressText, SixteenUpperCaseDigits) {
    // The value has eight hexadecimal digits, so eight zeros are put in front to reach sixteen.
    // There is no 0x prefix, and a null pointer gets sixteen zeros rather than a text of its own.
    EXPECT_EQ(FormatAddress(reinterpret_cast<const void*>(std::uintptr_t{0xABCDEF12})), "00000000ABCDEF12");
    EXPECT_EQ(FormatAddress(nullptr), "0000000000000000");
}

}  // namespace
