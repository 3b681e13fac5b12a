#include "objects/notification.h"

#include "api/common/exceptions.h"
#include "objects/literal_names.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/state_bag.h"

namespace Lyra {
namespace {

constexpr int kStateChangedNotification = 1;  // LY_NOTIFICATIONTYPE_STATECHANGED

}  // namespace

void Notification::InitializeProperties() {
    notificationType = AddLiteralProperty(LY_LITERAL_NOTIFICATIONTYPE, LY_PROPERTYFLAG_BUILTIN);
    data = AddLiteralProperty(LY_LITERAL_DATA, LY_PROPERTYFLAG_BUILTIN | LY_PROPERTYFLAG_CUSTOMCOPY);
}

// "Data" always holds an object value: the received object, shared, or for
// a state change a state bag made from it. Data that arrived empty is an
// object value holding nothing; a state change needs an object to make its
// state bag from, so one without it is refused like a missing one.
void Notification::CompleteCopyFrom(const std::shared_ptr<IInteractionObject>& source) {
    std::shared_ptr<IInteractionObject> sourceData = GetObjectProperty(*source, "Data");
    if (notificationType->GetIntegerValue() == kStateChangedNotification) {
        if (sourceData == nullptr) {
            throw APIException("State-changed notification holds no data", LY_RESULT_NOTFOUND);
        }
        sourceData = StateBag::CreateFrom(GetContext(), sourceData);
    }
    data->SetObjectValue(std::move(sourceData));
}

}  // namespace Lyra
