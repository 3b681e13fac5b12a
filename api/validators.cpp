/*
 * Checks the arguments of entry points and leaves through ThrowInvalidArgument, with the function
 * and parameter named, when one is refused. The value checks hand their argument back, so they can
 * stand inside an expression. Handle checks go from the address to the registry, the alive flag
 * and then the tag, because each step makes the next read possible. Error texts are put together
 * only once a check has failed.
 */
#include "api/validators.h"

#include <cstring>
#include <sstream>

#include "api/common/address_text.h"
#include "objects/object_header.h"

namespace Lyra {

// Reads the first character straight away, so NULL must have been ruled out before. A text of one
// space passes.
const char* CheckArgumentNotEmpty(const char* text, const char* functionName, const char* parameterName) {
    if (text[0] == '\0') ThrowInvalidArgument(functionName, parameterName, "The argument was empty string.");
    return text;
}

LY_BOOL CheckArgumentIsBool(LY_BOOL value, const char* functionName, const char* parameterName) {
    // The unsigned cast lets one comparison refuse negatives too: -1 becomes 4294967295, which is
    // above 1.
    if (static_cast<uint32_t>(value) > 1u) {
        ThrowInvalidArgument(functionName, parameterName, "The argument was an invalid LY_BOOL.");
    }
    return value;
}

int32_t CheckArgumentIsTicket(int32_t ticket, const char* functionName, const char* parameterName) {
    // Only 0 is refused; a negative ticket passes.
    if (ticket == 0) ThrowInvalidArgument(functionName, parameterName, "The argument was an invalid ticket.");
    return ticket;
}

namespace {
void CheckSizedBuffer(const void* buffer, const int32_t* size, const char* functionName, const char* bufferName,
                      const char* sizeName, const char* nullBufferDetail) {
    // The size pointer is checked first because the next line reads through it. NULL with size 0
    // passes as a question for the needed size, while NULL with size 5 fails under the buffer's
    // name.
    CheckArgumentNotNull(size, functionName, sizeName);
    if (buffer == nullptr && *size > 0) ThrowInvalidArgument(functionName, bufferName, nullBufferDetail);
}
}  // namespace

void CheckArgumentStringBuffer(const char* buffer, const int32_t* size, const char* functionName,
                               const char* bufferName, const char* sizeName) {
    CheckSizedBuffer(buffer, size, functionName, bufferName, sizeName,
                     "The argument was a NULL string but size was not 0.");
}

void CheckArgumentBuffer(const void* buffer, const int32_t* size, const char* functionName, const char* bufferName,
                         const char* sizeName) {
    CheckSizedBuffer(buffer, size, functionName, bufferName, sizeName,
                     "The argument was a NULL ptr but size was not 0.");
}

namespace {
template <class T>
[[noreturn]] void ThrowLessThan(T value, T minimum, const char* functionName, const char* parameterName) {
    std::ostringstream detail;
    // A stream prints a double with six significant digits by default, so 0.9999999 against a
    // minimum of 1 reads as "1" in the text.
    detail << "The argument was: " << value << ", but is required not be less than: " << minimum << ".";
    ThrowInvalidArgument(functionName, parameterName, detail.str());
}
}  // namespace

double CheckNotLessThan(double value, double minimum, bool allowEqual, const char* functionName,
                        const char* parameterName) {
    // Written as tests for passing, so that NaN, for which both comparisons are false, falls
    // through to the throw. Testing value < minimum instead would let NaN pass.
    if (value > minimum) return value;
    if (allowEqual && value == minimum) return value;
    ThrowLessThan(value, minimum, functionName, parameterName);
}

int32_t CheckNotLessThan(int32_t value, int32_t minimum, const char* functionName, const char* parameterName) {
    if (value < minimum) ThrowLessThan(value, minimum, functionName, parameterName);
    return value;
}

int32_t CheckGreaterThan(int32_t value, int32_t minimum, const char* functionName, const char* parameterName) {
    // The bound is strict: with a minimum of 0, the value 0 fails and 1 passes.
    if (value <= minimum) ThrowLessThan(value, minimum, functionName, parameterName);
    return value;
}

namespace {
// Out of the way of the checks that pass, which every entry point makes.
[[noreturn, gnu::noinline, gnu::cold]] void ThrowNotAlive(const void* handle, const char* functionName,
                                                          const char* parameterName, const char* typeName) {
    if (handle == nullptr) {
        ThrowInvalidArgument(functionName, parameterName, "The handle must not be LY_EMPTY_HANDLE.");
    }
    std::string detail = "The object is no longer alive! handle: " + FormatAddress(handle);
    // The check for any interaction object passes no type name, and the text then ends after the
    // address.
    if (typeName != nullptr) detail += std::string(", type: ") + typeName;
    ThrowInvalidArgument(functionName, parameterName, detail);
}

// An address the library does not know as a header is never read.
void CheckHandleAlive(const void* handle, const char* functionName, const char* parameterName, const char* typeName) {
    // The order matters: the header is read only after the registry knows the address. The acquire
    // load keeps later reads of the header, such as the tag, from moving ahead of it. No reference
    // is taken, so the answer holds for this moment only.
    if (handle == nullptr || !IsRegisteredHeader(handle) ||
        HeaderOf(handle)->alive.load(std::memory_order_acquire) != 1) {
        ThrowNotAlive(handle, functionName, parameterName, typeName);
    }
}
}  // namespace

namespace {
[[noreturn, gnu::noinline, gnu::cold]] void ThrowOtherKind(const char* functionName, const HandleKind& kind) {
    ThrowInvalidArgument(functionName, kind.parameterName, std::string("The handle must be a valid ") + kind.typeName);
}
}  // namespace

void ValidateTaggedHandle(const void* handle, const char* functionName, const HandleKind& kind) {
    CheckHandleAlive(handle, functionName, kind.parameterName, kind.typeName);
    // The tag must match exactly, and it is read only once the handle has passed as alive.
    if (HeaderOf(handle)->tag != kind.tag) ThrowOtherKind(functionName, kind);
}

void ValidateAnyInteractionObject(const void* handle, const char* functionName, const char* parameterName) {
    CheckHandleAlive(handle, functionName, parameterName, nullptr);
    // Compares only the upper 16 bits, so tags that differ in the lower half all pass; the base
    // must have a zero lower half to match.
    if ((HeaderOf(handle)->tag & 0xFFFF0000u) != LY_OBJECT_TAG_BASE) {
        ThrowInvalidArgument(functionName, parameterName, "The handle must be a valid interaction object.");
    }
}

void CheckEnumValue(int32_t value, const char* functionName, const EnumRange& range) {
    // Accepts 1 up to the largest value in one unsigned comparison. With a largest of 3, the
    // values 1 to 3 become 0 to 2 and pass, 4 becomes 3 and fails, and 0 wraps round to 4294967295
    // and fails as well.
    if (static_cast<uint32_t>(value) - 1u > range.largest - 1u) {
        ThrowInvalidArgument(functionName, range.parameterName,
                             std::string("The argument was an invalid ") + range.typeName + ".");
    }
}

}  // namespace Lyra
