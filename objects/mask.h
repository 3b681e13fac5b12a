// A grid of bytes, RowCount rows of ColumnCount columns, laid over an
// interactor's mask bounds. The library stores and sends the bytes; their
// meaning is the engine's.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/interaction_object_base.h"

namespace Lyra {

class Mask : public InteractionObjectBase<Mask> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_MASK;
    static constexpr const char* kTypeName = "Mask";

    // The caller has checked the counts: bytes holds rowCount x columnCount
    // bytes, row after row.
    static std::shared_ptr<Mask> Create(const std::shared_ptr<IContext>& context, LY_MASKTYPE maskType, int columnCount,
                                        int rowCount, const unsigned char* bytes);

    // The size protocol of blobs: false when the buffer is too small. Data
    // that is no blob fails with 8 and an empty text.
    bool GetData(unsigned char* buffer, int32_t* size) const;

    Property* maskType = nullptr;
    Property* columnCount = nullptr;
    Property* rowCount = nullptr;
    Property* data = nullptr;

protected:
    void InitializeProperties() override;
};

}  // namespace Lyra
