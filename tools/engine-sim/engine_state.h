// The engine's state tree: values in nested property bags, addressed by
// paths of segments separated by ".". A state bag carries the values under
// its "StatePath" in its "Data", under the last segment of that path.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lyra/client.hpp"

namespace LyraSim {

class EngineState {
public:
    // Bags are built in that context; it must outlive this.
    explicit EngineState(std::shared_ptr<Lyra::IContext> context);

    // A state bag's properties for the path: "StatePath", and "Data" with
    // the value under the path's last segment, when the tree holds one.
    std::shared_ptr<Lyra::IInteractionObject> Read(const std::string& path) const;
    // Stores the values of a state bag under its path; the path, or nothing
    // for data that is no state bag.
    std::optional<std::string> Write(const Lyra::IInteractionObject& stateBag);

    // Whether a change of `changed` concerns an observer of `observed`:
    // one lies at or below the other, segment by segment.
    static bool Concerns(const std::string& changed, const std::string& observed);

private:
    std::shared_ptr<Lyra::IInteractionObject> Parent(const std::string& path, std::string& name, bool create) const;

    const std::shared_ptr<Lyra::IContext> context_;
    mutable std::mutex mutex_;
    const std::shared_ptr<Lyra::IInteractionObject> root_;
};

}  // namespace LyraSim
