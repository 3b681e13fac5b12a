// One region of an application window that takes part in gaze interaction:
// its identity, Z order, enabled and deleted flags, bounds, behaviors (one
// per type, keyed by the type's decimal text) and an optional mask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "environment/thread_spin.h"
#include "objects/behavior.h"
#include "objects/bounds.h"
#include "objects/interaction_object_base.h"
#include "objects/mask.h"

namespace Lyra {

class Interactor;
template <>
inline constexpr size_t kBuiltInsInObject<Interactor> = 11;

class Interactor : public InteractionObjectBase<Interactor> {
#if LYRA_TUNED_SPIN_LOCKS
    // First, in the rest of the base's last word. Serialises every step on
    // the behavior list: adding, removing, finding and listing. Each step is
    // short, and a spin lock takes a byte where a mutex takes forty, for
    // every interactor an application holds.
    mutable SpinLock behaviorSpinLock_;
#endif

public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = LY_INTERACTIONOBJECTTYPE_INTERACTOR;
    static constexpr const char* kTypeName = "Interactor";

    static std::shared_ptr<Interactor> Create(std::shared_ptr<IContext> context, const std::string& id,
                                              const std::string& parentId, const std::string& windowId);

    std::string GetId() const;
    std::string GetParentId() const;
    std::string GetWindowId() const;
    void SetZ(double z);
    void SetEnabled(int enabled);
    void SetDeleted(int deleted);

    // Replaces any bounds the interactor had.
    std::shared_ptr<Bounds> CreateBounds(LY_BOUNDSTYPE boundsType);
    // 8 "Bounds not found" when it has none.
    void DeleteBounds();
    std::shared_ptr<Bounds> GetBounds() const;

    // 12 "Duplicate behavior" for a type it has.
    std::shared_ptr<Behavior> CreateBehavior(LY_BEHAVIORTYPE behaviorType);
    // 8 "Behavior not found" for a type it lacks.
    void RemoveBehavior(LY_BEHAVIORTYPE behaviorType);
    std::shared_ptr<Behavior> FindBehavior(LY_BEHAVIORTYPE behaviorType) const;
    std::vector<std::shared_ptr<Behavior>> GetBehaviors() const;

    // Replaces any mask; the caller has checked the counts.
    std::shared_ptr<Mask> CreateMask(LY_MASKTYPE maskType, int columnCount, int rowCount, const unsigned char* bytes);
    std::shared_ptr<Mask> GetMask() const;
    // NULL clears the mask bounds.
    void SetMaskBounds(const LY_RECT* rect);
    // False when there are none; 8 or 16 for a bag missing a real.
    bool GetMaskBounds(LY_RECT& rect) const;

    ~Interactor() override { EndProperties(); }

    InObjectProperty id;
    InObjectProperty parentId;
    InObjectProperty windowId;
    InObjectProperty z;
    InObjectProperty isEnabled;
    InObjectProperty isDeleted;
    InObjectProperty behaviors;
    InObjectProperty bounds;
    InObjectProperty mask;
    InObjectProperty maskId;
    InObjectProperty maskBounds;

private:
#if !LYRA_TUNED_SPIN_LOCKS
    // Built without spin locks the lock is a mutex, which does not fit in
    // the base's last word: there it would part the property table from
    // the built-ins inside the object, which must follow the table.
    mutable SpinLock behaviorSpinLock_;
#endif

protected:
    void InitializeProperties() override;
};

}  // namespace Lyra
