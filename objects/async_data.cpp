/*
 * Reads a completion's integer properties by name and its content through the cached data pointer,
 * and rebuilds raw content as a typed object when a copy is completed.
 */
#include "objects/async_data.h"

#include "objects/literal_names.h"
#include "objects/named_properties.h"
#include "objects/property.h"

namespace Lyra {
namespace {

constexpr const char* kResultName = "Result";
constexpr const char* kContentTypeName = "Type";

}  // namespace

void AsyncData::InitializeProperties() {
    // Has to run before GetContent or CompleteCopyFrom, since both dereference data without a
    // test.
    data = AddLiteralProperty(LY_LITERAL_DATA, LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY);
}

std::shared_ptr<IInteractionObject> AsyncData::GetContent() const { return data->GetObjectValueIfAny(); }

bool AsyncData::GetIntegerOf(const char* name, int& value) const {
    Property* property = nullptr;
    // The lookup comes first so that property is set before its type is read; on false, value is
    // unchanged.
    if (!TryGetProperty(property, name) || property->valueType != LY_PROPERTYVALUETYPE_INTEGER) return false;
    value = property->ReadIntegerUnchecked();
    return true;
}

bool AsyncData::GetResultCode(int& code) const { return GetIntegerOf(kResultName, code); }

bool AsyncData::GetContentType(int& type) const { return GetIntegerOf(kContentTypeName, type); }

void AsyncData::SetResultCode(LY_RESULT code) { FindOrCreateProperty(*this, kResultName).SetIntegerValue(code); }

void AsyncData::CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) {
    Property* sourceData = nullptr;
    if (!source->TryGetProperty(sourceData, "Data")) return;
    const std::shared_ptr<IInteractionObject> raw = sourceData->GetObjectValueIfAny();
    int type = 0;
    // The type is looked up on this object, not on source, so "Type" must already be here.
    if (raw == nullptr || !GetContentType(type)) return;
    data->SetObjectValue(GetContext()->CreateObject(static_cast<LY_INTERACTIONOBJECTTYPE>(type), raw));
}

}  // namespace Lyra
