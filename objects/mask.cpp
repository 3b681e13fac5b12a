/*
 * Stores a caller's grid of bytes as an object with four built-in properties and copies the bytes
 * out again on request. Create can fill the properties because InitializeProperties has set the
 * member pointers by then.
 */
#include "objects/mask.h"

#include "api/common/exceptions.h"
#include "objects/literal_names.h"
#include "objects/property.h"

namespace Lyra {

std::shared_ptr<Mask> Mask::Create(const std::shared_ptr<IContext>& context, LY_MASKTYPE type, int columns, int rows,
                                   const unsigned char* bytes) {
    std::shared_ptr<Mask> mask = InteractionObjectBase::Create(context);
    mask->maskType->SetIntegerValue(type);
    mask->columnCount->SetIntegerValue(columns);
    mask->rowCount->SetIntegerValue(rows);
    // 32 bits, as the engine reads it; wrapping instead of overflowing.
    const auto size =
        static_cast<int32_t>(int64_t{mask->rowCount->GetIntegerValue()} * mask->columnCount->GetIntegerValue());
    // The size comes from the two counts read back from their properties, so both must be set
    // before this point. With 3 columns and 2 rows, 6 bytes are taken from bytes.
    mask->data->SetBlobValue(bytes, size);
    return mask;
}

void Mask::InitializeProperties() {
    maskType = AddLiteralProperty(LY_LITERAL_MASKTYPE, LY_PROPERTYFLAG_BUILTIN);
    columnCount = AddLiteralProperty(LY_LITERAL_COLUMNCOUNT, LY_PROPERTYFLAG_BUILTIN);
    rowCount = AddLiteralProperty(LY_LITERAL_ROWCOUNT, LY_PROPERTYFLAG_BUILTIN);
    data = AddLiteralProperty(LY_LITERAL_DATA, LY_PROPERTYFLAG_BUILTIN);
}

bool Mask::GetData(unsigned char* buffer, int32_t* size) const {
    // Throwing here leaves both buffer and size untouched.
    if (data->valueType != LY_PROPERTYVALUETYPE_BLOB) throw APIException("", LY_RESULT_NOTFOUND);
    return TryCopyBlobValue(*data, buffer, size);
}

}  // namespace Lyra
