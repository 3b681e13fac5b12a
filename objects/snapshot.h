// The application's description of its interactors at one moment: the
// region it covers, the windows it concerns, the interactors (keyed by id)
// and an optional mask. Committing stamps it with the time and sends it to
// the engine as the data of a commit command.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "objects/async_data.h"
#include "objects/bounds.h"
#include "objects/interaction_object_base.h"
#include "objects/interactor.h"

namespace Lyra {

class Snapshot : public InteractionObjectBase<Snapshot> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_SNAPSHOT;
    static constexpr const char* kTypeName = "Snapshot";

    // 11 "Duplicate bounds" when the snapshot has bounds.
    std::shared_ptr<Bounds> CreateBounds(LY_BOUNDSTYPE boundsType);
    // 8 "Bounds not found" when it has none.
    void DeleteBounds();
    std::shared_ptr<Bounds> GetBounds() const;
    void SetTimestamp(double milliseconds);

    // An id equal byte for byte to one already there is not added again.
    void AddWindowId(const std::string& windowId);
    int GetWindowIdCount() const;
    // 8 "Window ID not found" at or past the end.
    std::string GetWindowId(int index) const;

    // 13 "Duplicate interactor" for an id the snapshot holds.
    std::shared_ptr<Interactor> CreateInteractor(const std::string& id, const std::string& parentId,
                                                 const std::string& windowId);
    std::shared_ptr<Interactor> FindInteractor(const std::string& id) const;
    // In the order they were created.
    std::vector<std::shared_ptr<Interactor>> GetInteractors() const;
    // Nothing happens for an id the snapshot does not hold.
    void RemoveInteractor(const std::string& id);

    // Stamps the snapshot and sends it, shared rather than copied, as the
    // data of a commit command; the completion runs later, once. False when
    // the request could not be sent (the completion then gets 28).
    bool Commit(const AsyncData::AsyncDataHandler& completion);

    // By the number of interactors, which make nearly all of a snapshot.
    size_t SerializedSizeHint() const override;

    // A performance-counter reading in milliseconds, computed as the
    // engine compares timestamps: the frequency is scaled first.
    static double CounterMilliseconds(int64_t counter, int64_t frequency) noexcept {
        return static_cast<double>(counter) / (static_cast<double>(frequency) / 1000.0);
    }

    Property* bounds = nullptr;
    Property* timestamp = nullptr;
    Property* interactors = nullptr;
    Property* windowIds = nullptr;
    Property* mask = nullptr;

protected:
    void InitializeProperties() override;

private:
    std::shared_ptr<Interactor> FindInteractorLocked(const std::string& id) const;

    // Every step on the interactor list holds it, lookups included: two
    // threads may build on one snapshot, and a lookup made while the other
    // adds an interactor would read the list while it moves.
    mutable SpinLock interactorSpinLock_;
};

}  // namespace Lyra
