// The state-value family: single values of a state bag's "Data" tree,
// addressed by value paths, as integers, reals, strings, rectangles,
// vectors and sizes, and the property that holds a value.
#include <initializer_list>
#include <string>
#include <utility>

#include "api/frame.h"
#include "api/hooks.h"
#include "api/property_calls.h"
#include "api/scoped_handle.h"
#include "api/state_path.h"
#include "api/validators.h"

using namespace Lyra;

namespace {

// A composite value's components: a name and where its real goes or comes from.
using ReadComponents = std::initializer_list<std::pair<const char*, double*>>;
using WriteComponents = std::initializer_list<std::pair<const char*, double>>;

// The value path as a path inside "Data", which starts with the last
// segment of the bag's own path. A value path may repeat the bag's path in
// full: it counts as such only when it equals it or goes on with "."; a
// bag without a path takes the value path as it is.
std::string MakeRelativeValuePath(LY_CONSTHANDLE stateBag, const std::string& valuePath) {
    // With state path "app.settings", both "volume" and "app.settings.volume" give
    // "settings.volume", while "app.settingsX" is no repeat of the bag's path and gives
    // "settings.app.settingsX".
    const std::string statePath = FetchStateBagPath(stateBag);
    if (statePath.empty()) return valuePath;
    const size_t lastDot = statePath.rfind('.');
    const std::string name = lastDot == std::string::npos ? statePath : statePath.substr(lastDot + 1);
    std::string rest = valuePath;
    if (valuePath == statePath) {
        // An exact match leaves nothing to append, so the return yields the bare name, which
        // addresses the state's own node inside "Data".
        rest.clear();
    } else if (valuePath.size() > statePath.size() && valuePath.compare(0, statePath.size(), statePath) == 0 &&
               valuePath[statePath.size()] == '.') {
        // The + 1 steps over the dot: "app.settings" has 12 characters, so "app.settings.volume"
        // is cut from index 13 and leaves "volume".
        rest = valuePath.substr(statePath.size() + 1);
    }
    // An empty value path ends here like an exact match. Appending it regardless would leave a
    // trailing dot, and the walk would then look for an empty last segment.
    return rest.empty() ? name : name + "." + rest;
}

// One property of the bag, made when missing and create is set; false when
// it is missing otherwise. Other failures are raised.
bool FindOrAddProperty(LY_HANDLE bag, const std::string& name, lyProperty** property, bool create) {
    // The result is kept instead of raised at once, because a missing property is an ordinary
    // answer that the next two lines sort out.
    const LY_RESULT found = lyGetProperty(bag, property, name.c_str());
    if (found == LY_RESULT_NOTFOUND && create) return ThrowIfFailed(lyCreateProperty(bag, property, name.c_str()));
    if (found == LY_RESULT_NOTFOUND) return false;
    return ThrowIfFailed(found);
}

// Walks the path's segments down the nested bags; with create, every
// missing bag and the value property are made, and a segment that holds no
// bag is given a new one in place of its value.
bool FindOrCreateValueProperty(LY_HANDLE bag, const std::string& path, lyProperty** phProperty, bool create) {
    // Ends the walk for an empty path, and also for one with a trailing dot: "a." recurses with ""
    // and reports a miss, even with create.
    if (path.empty()) return false;
    const size_t dot = path.find('.');
    // The last segment names the value itself, so its property is handed out whatever it holds;
    // only the segments before it have to hold bags.
    if (dot == std::string::npos) return FindOrAddProperty(bag, path, phProperty, create);
    lyProperty* property = nullptr;
    if (!FindOrAddProperty(bag, path.substr(0, dot), &property, create)) return false;
    ScopedHandle child;
    // The result is tested before any throw, since a property that holds something other than a
    // bag is handled here and not treated as a failure.
    const LY_RESULT held = lyGetPropertyValueAsObject(property, child.Out());
    if (held == LY_RESULT_INVALIDPROPERTYTYPE) {
        // When only looking, a plain value in the middle of the path means that nothing can lie
        // below it, so this is a miss and the value stays untouched.
        if (!create) return false;
        lyContext* context = nullptr;
        // The new bag is made in the context of the bag that will contain it, which saves passing
        // a context through the recursion.
        ThrowIfFailed(lyGetContext(bag, &context));
        ThrowIfFailed(lyCreatePropertyBag(context, child.Out(), LY_PROPERTYBAGTYPE_OBJECT));
        ThrowIfFailed(lySetPropertyValueAsObject(property, child.Get()));
    } else {
        ThrowIfFailed(held);
    }
    // For "settings.audio.volume" the calls see the whole path, then "audio.volume", then
    // "volume", which has no dot and ends the walk. child is a local of this frame, so it outlasts
    // the deeper calls that work on its handle.
    return FindOrCreateValueProperty(child.Get(), path.substr(dot + 1), phProperty, create);
}

// The property of an existing value; a missing one raises 8.
lyProperty* ValueProperty(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_BOOL create) {
    lyProperty* property = nullptr;
    // Uses the public function, so its argument checks run again here. That function returns a
    // miss as a result code; ThrowIfFailed turns it into an exception, so callers can use the
    // returned property directly.
    ThrowIfFailed(lyGetPropertyForStateValue(hStateBag, &property, valuePath, create));
    return property;
}

// Components are read one after another straight into the caller's struct. If one raises, the
// fields before it in the list may already hold new values.
void ReadComposite(LY_CONSTHANDLE hStateBag, const char* valuePath, ReadComponents components) {
    ScopedHandle object;
    // The value has to hold a bag: a missing value raises inside ValueProperty, and a plain number
    // or string raises here.
    ThrowIfFailed(lyGetPropertyValueAsObject(ValueProperty(hStateBag, valuePath, LY_FALSE), object.Out()));
    for (const auto& [name, value] : components) ReadRealProperty(object.Get(), name, value);
}

// A fresh bag of the components replaces whatever the value held.
void WriteComposite(LY_HANDLE hStateBag, const char* valuePath, WriteComponents components) {
    // Finds or makes the property first. Bags and properties created along the path stay in "Data"
    // even if a later step raises.
    lyProperty* property = ValueProperty(hStateBag, valuePath, LY_TRUE);
    lyContext* context = nullptr;
    ThrowIfFailed(lyGetContext(hStateBag, &context));
    ScopedHandle bag;
    ThrowIfFailed(lyCreatePropertyBag(context, bag.Out(), LY_PROPERTYBAGTYPE_OBJECT));
    // The bag is filled before it is attached, so an exception while adding a component leaves the
    // property's earlier value in place.
    for (const auto& [name, value] : components) AddRealProperty(bag.Get(), name, value);
    ThrowIfFailed(lySetPropertyValueAsObject(property, bag.Get()));
}

// The checks that every reader makes after its output's own.
void CheckReaderArguments(LY_CONSTHANDLE hStateBag, const char* valuePath, const char* fn) {
    // The path is checked before the bag, so when both are bad the path is the one reported.
    CheckStatePath(valuePath, fn, "valuePath");
    ValidateStateBagHandle(hStateBag, fn);
}

// The checks of every writer, after a composite value's pointer.
void CheckWriterArguments(LY_CONSTHANDLE hStateBag, const char* valuePath, const char* fn) {
    // The null check has to come first, as the test for an empty string reads the text.
    CheckArgumentNotNull(valuePath, fn, "valuePath");
    CheckArgumentNotEmpty(valuePath, fn, "valuePath");
    ValidateStateBagHandle(hStateBag, fn);
}

}  // namespace

// The value path is checked for null only. An empty one is let through and, for a bag with a path,
// addresses the state's own node.
LY_RESULT lyGetPropertyForStateValue(LY_CONSTHANDLE hStateBag, lyProperty** phProperty, const char* valuePath,
                                     LY_BOOL createIfNotFound) {
    // __func__ is taken outside the lambda, where it still names this function; inside the lambda
    // it would name the call operator. The other entry points depend on the same arrangement.
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentIsBool(createIfNotFound, fn, "createIfNotFound");
        CheckArgumentNotNull(valuePath, fn, "valuePath");
        CheckArgumentNotNull(phProperty, fn, "phProperty");
        ValidateStateBagHandle(hStateBag, fn);
        return Hooks::GetPropertyForStateValue(hStateBag, phProperty, valuePath, createIfNotFound);
    });
}

// A missing value is a plain miss: returned, not raised, so not logged.
LY_RESULT lyGetPropertyForStateValue_impl(LY_CONSTHANDLE hStateBag, lyProperty** phProperty, const char* valuePath,
                                          LY_BOOL createIfNotFound) {
    // The arguments are not checked again here or in the other _impl functions, so a caller must
    // pass what the public function would accept. Creation applies below "Data" only; "Data"
    // itself is just read.
    ScopedHandle data;
    ReadObjectProperty(hStateBag, "Data", data);
    const std::string relative = MakeRelativeValuePath(hStateBag, valuePath);
    return FindOrCreateValueProperty(data.Get(), relative, phProperty, createIfNotFound == LY_TRUE)
               ? LY_RESULT_OK
               : LY_RESULT_NOTFOUND;
}

LY_RESULT lyGetStateValueAsInteger(LY_CONSTHANDLE hStateBag, const char* valuePath, int* pIntValue) {
    return Enter(__func__, [&](const char* fn) {
        // The output pointer is checked before path and bag, which fixes the error reported when
        // several arguments are bad. The other readers keep this order.
        CheckArgumentNotNull(pIntValue, fn, "pIntValue");
        CheckReaderArguments(hStateBag, valuePath, fn);
        return Hooks::GetStateValueAsInteger(hStateBag, valuePath, pIntValue);
    });
}

LY_RESULT lyGetStateValueAsInteger_impl(LY_CONSTHANDLE hStateBag, const char* valuePath, int* pIntValue) {
    // LY_FALSE keeps a read from adding anything to the tree: an unknown path raises and creates
    // no property.
    ThrowIfFailed(lyGetPropertyValueAsInteger(ValueProperty(hStateBag, valuePath, LY_FALSE), pIntValue));
    return LY_RESULT_OK;
}

LY_RESULT lyGetStateValueAsReal(LY_CONSTHANDLE hStateBag, const char* valuePath, double* pRealValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pRealValue, fn, "pRealValue");
        CheckReaderArguments(hStateBag, valuePath, fn);
        return Hooks::GetStateValueAsReal(hStateBag, valuePath, pRealValue);
    });
}

LY_RESULT lyGetStateValueAsReal_impl(LY_CONSTHANDLE hStateBag, const char* valuePath, double* pRealValue) {
    // Two steps can raise, finding the property and reading it as a real; the first runs while the
    // arguments of the second are evaluated.
    ThrowIfFailed(lyGetPropertyValueAsReal(ValueProperty(hStateBag, valuePath, LY_FALSE), pRealValue));
    return LY_RESULT_OK;
}

LY_RESULT lyGetStateValueAsString(LY_CONSTHANDLE hStateBag, const char* valuePath, char* pStringValue,
                                  int* pStringSize) {
    return Enter(__func__, [&](const char* fn) {
        // Buffer and size are checked together, as the size says how the buffer may be used.
        CheckArgumentStringBuffer(pStringValue, pStringSize, fn, "pStringValue", "pStringSize");
        CheckReaderArguments(hStateBag, valuePath, fn);
        return Hooks::GetStateValueAsString(hStateBag, valuePath, pStringValue, pStringSize);
    });
}

// The size protocol as the property's string getter applies it.
LY_RESULT lyGetStateValueAsString_impl(LY_CONSTHANDLE hStateBag, const char* valuePath, char* pStringValue,
                                       int* pStringSize) {
    const LY_RESULT result =
        lyGetPropertyValueAsString(ValueProperty(hStateBag, valuePath, LY_FALSE), pStringValue, pStringSize);
    // A buffer that is too small is part of the size protocol, so it goes back as a plain result
    // and the caller can retry with a larger one. Other failures are raised.
    if (result != LY_RESULT_BUFFERTOOSMALL) ThrowIfFailed(result);
    return result;
}

LY_RESULT lyGetStateValueAsRectangle(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_RECT* pRectValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pRectValue, fn, "pRectValue");
        CheckReaderArguments(hStateBag, valuePath, fn);
        return Hooks::GetStateValueAsRectangle(hStateBag, valuePath, pRectValue);
    });
}

LY_RESULT lyGetStateValueAsRectangle_impl(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_RECT* pRectValue) {
    // The names must match those that lySetStateValueAsRectangle_impl writes, as the two functions
    // share no common list.
    ReadComposite(
        hStateBag, valuePath,
        {{"X", &pRectValue->X}, {"Y", &pRectValue->Y}, {"Width", &pRectValue->Width}, {"Height", &pRectValue->Height}});
    return LY_RESULT_OK;
}

LY_RESULT lyGetStateValueAsVector2(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_VECTOR2* pVector2Value) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pVector2Value, fn, "pVector2Value");
        CheckReaderArguments(hStateBag, valuePath, fn);
        return Hooks::GetStateValueAsVector2(hStateBag, valuePath, pVector2Value);
    });
}

LY_RESULT lyGetStateValueAsVector2_impl(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_VECTOR2* pVector2Value) {
    // Asks for X and Y only, so a value stored as a rectangle can be read as a vector too and
    // yields its position.
    ReadComposite(hStateBag, valuePath, {{"X", &pVector2Value->X}, {"Y", &pVector2Value->Y}});
    return LY_RESULT_OK;
}

LY_RESULT lyGetStateValueAsSize2(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_SIZE2* pSizeValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pSizeValue, fn, "pSizeValue");
        CheckReaderArguments(hStateBag, valuePath, fn);
        return Hooks::GetStateValueAsSize2(hStateBag, valuePath, pSizeValue);
    });
}

LY_RESULT lyGetStateValueAsSize2_impl(LY_CONSTHANDLE hStateBag, const char* valuePath, LY_SIZE2* pSizeValue) {
    // Works on a stored rectangle as well, taking its Width and Height and ignoring the rest.
    ReadComposite(hStateBag, valuePath, {{"Width", &pSizeValue->Width}, {"Height", &pSizeValue->Height}});
    return LY_RESULT_OK;
}

LY_RESULT lySetStateValueAsInteger(LY_HANDLE hStateBag, const char* valuePath, int intValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckWriterArguments(hStateBag, valuePath, fn);
        return Hooks::SetStateValueAsInteger(hStateBag, valuePath, intValue);
    });
}

LY_RESULT lySetStateValueAsInteger_impl(LY_HANDLE hStateBag, const char* valuePath, int intValue) {
    // LY_TRUE makes the missing parts of the path. Writing "a.b" while "a" holds a number replaces
    // that number with a bag containing "b".
    ThrowIfFailed(lySetPropertyValueAsInteger(ValueProperty(hStateBag, valuePath, LY_TRUE), intValue));
    return LY_RESULT_OK;
}

LY_RESULT lySetStateValueAsReal(LY_HANDLE hStateBag, const char* valuePath, double realValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckWriterArguments(hStateBag, valuePath, fn);
        return Hooks::SetStateValueAsReal(hStateBag, valuePath, realValue);
    });
}

LY_RESULT lySetStateValueAsReal_impl(LY_HANDLE hStateBag, const char* valuePath, double realValue) {
    // The same route reaches one component of a composite value: writing "position.X" changes X
    // and leaves Y alone if "position" already holds a vector.
    ThrowIfFailed(lySetPropertyValueAsReal(ValueProperty(hStateBag, valuePath, LY_TRUE), realValue));
    return LY_RESULT_OK;
}

LY_RESULT lySetStateValueAsString(LY_HANDLE hStateBag, const char* valuePath, const char* stringValue) {
    return Enter(__func__, [&](const char* fn) {
        // Covers the path and the bag; stringValue is passed on as given.
        CheckWriterArguments(hStateBag, valuePath, fn);
        return Hooks::SetStateValueAsString(hStateBag, valuePath, stringValue);
    });
}

LY_RESULT lySetStateValueAsString_impl(LY_HANDLE hStateBag, const char* valuePath, const char* stringValue) {
    ThrowIfFailed(lySetPropertyValueAsString(ValueProperty(hStateBag, valuePath, LY_TRUE), stringValue));
    return LY_RESULT_OK;
}

LY_RESULT lySetStateValueAsRectangle(LY_HANDLE hStateBag, const char* valuePath, const LY_RECT* pRectValue) {
    return Enter(__func__, [&](const char* fn) {
        // Has to precede the hook call, because the implementation reads the struct's fields
        // without a test of its own.
        CheckArgumentNotNull(pRectValue, fn, "pRectValue");
        CheckWriterArguments(hStateBag, valuePath, fn);
        return Hooks::SetStateValueAsRectangle(hStateBag, valuePath, pRectValue);
    });
}

LY_RESULT lySetStateValueAsRectangle_impl(LY_HANDLE hStateBag, const char* valuePath, const LY_RECT* pRectValue) {
    // The whole bag is replaced, so members other than these four that were stored under the path
    // are gone afterwards.
    WriteComposite(
        hStateBag, valuePath,
        {{"X", pRectValue->X}, {"Y", pRectValue->Y}, {"Width", pRectValue->Width}, {"Height", pRectValue->Height}});
    return LY_RESULT_OK;
}

LY_RESULT lySetStateValueAsVector2(LY_HANDLE hStateBag, const char* valuePath, const LY_VECTOR2* pVector2Value) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pVector2Value, fn, "pVector2Value");
        CheckWriterArguments(hStateBag, valuePath, fn);
        return Hooks::SetStateValueAsVector2(hStateBag, valuePath, pVector2Value);
    });
}

LY_RESULT lySetStateValueAsVector2_impl(LY_HANDLE hStateBag, const char* valuePath, const LY_VECTOR2* pVector2Value) {
    // Written over a rectangle, this leaves X and Y only; Width and Height are not carried over.
    WriteComposite(hStateBag, valuePath, {{"X", pVector2Value->X}, {"Y", pVector2Value->Y}});
    return LY_RESULT_OK;
}

LY_RESULT lySetStateValueAsSize2(LY_HANDLE hStateBag, const char* valuePath, const LY_SIZE2* pSizeValue) {
    return Enter(__func__, [&](const char* fn) {
        CheckArgumentNotNull(pSizeValue, fn, "pSizeValue");
        CheckWriterArguments(hStateBag, valuePath, fn);
        return Hooks::SetStateValueAsSize2(hStateBag, valuePath, pSizeValue);
    });
}

LY_RESULT lySetStateValueAsSize2_impl(LY_HANDLE hStateBag, const char* valuePath, const LY_SIZE2* pSizeValue) {
    // Stores a bag with Width and Height only, so a position held under the same path is dropped.
    WriteComposite(hStateBag, valuePath, {{"Width", pSizeValue->Width}, {"Height", pSizeValue->Height}});
    return LY_RESULT_OK;
}
