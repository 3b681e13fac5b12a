// What every completion callback and message handler receives: a typed
// content object and, from the message body, "Result" and "Type".
#pragma once

#include <functional>
#include <memory>

#include "objects/interaction_object_base.h"

namespace Lyra {

class AsyncData : public InteractionObjectBase<AsyncData> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_ASYNCDATA;
    static constexpr const char* kTypeName = "AsyncData";

    // A completion handler; it receives the handle of an AsyncData. It may
    // be empty, and an empty one is never called.
    using AsyncDataHandler = std::function<void(const lyInteractionObject*)>;

    // The object held by "Data", or an empty pointer.
    std::shared_ptr<IInteractionObject> GetContent() const;
    // False unless the property exists and holds an integer.
    bool GetResultCode(int& code) const;
    bool GetContentType(int& type) const;
    void SetResultCode(LY_RESULT code);

    // Makes the typed content from the source's "Data" and "Type"; a body
    // without them leaves the content empty.
    void CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) override;

    Property* data = nullptr;

protected:
    void InitializeProperties() override;

private:
    bool GetIntegerOf(const char* name, int& value) const;
};

}  // namespace Lyra
