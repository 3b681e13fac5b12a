/*
 * Keeps a tree of nested property bags under one root and turns dotted paths into places in it.
 * Reading and writing share one walk down the tree, which either stops at a missing segment or
 * creates it, and both hold the mutex while they touch the tree. Values cross the boundary through
 * the property copy helpers.
 */
#include "tools/engine-sim/engine_state.h"

#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "objects/property_copy.h"

namespace LyraSim {
namespace {

// The "." check keeps siblings with a common prefix apart: "a.bc" is not below "a.b", but "a.b.c"
// is. An empty `above` is the root, which has everything below it.
bool AtOrBelow(const std::string& path, const std::string& above) {
    if (above.empty() || path == above) return true;
    return path.size() > above.size() && path.compare(0, above.size(), above) == 0 && path[above.size()] == '.';
}

}  // namespace

// root_ is built from context_, not from the moved-from parameter, so context_ must stay declared
// before root_.
EngineState::EngineState(std::shared_ptr<Lyra::IContext> context)
    : context_(std::move(context)), root_(context_->CreatePropertyBag()) {}

// Both directions count: a write to "a.b" concerns observers of "a" and of "a.b.c", but not of
// "a.c".
bool EngineState::Concerns(const std::string& changed, const std::string& observed) {
    return AtOrBelow(changed, observed) || AtOrBelow(observed, changed);
}

// The bag that holds the path's last segment, which goes to `name`; with
// create, every bag on the way is made, replacing plain values.
std::shared_ptr<Lyra::IInteractionObject> EngineState::Parent(const std::string& path, std::string& name,
                                                              bool create) const {
    // For "a.b.c" the loop enters "a" and "b" and leaves "c" as the name; a path without a dot
    // stays at the root. The caller holds the mutex.
    std::shared_ptr<Lyra::IInteractionObject> bag = root_;
    size_t start = 0;
    for (size_t dot = path.find('.'); dot != std::string::npos; start = dot + 1, dot = path.find('.', start)) {
        const std::string segment = path.substr(start, dot - start);
        Lyra::Property* property = nullptr;
        if (!bag->TryGetProperty(property, segment)) {
            if (!create) return nullptr;
            property = &Lyra::FindOrCreateProperty(*bag, segment);
        }
        auto child = property->GetObjectValueIfAny();
        if (!child) {
            if (!create) return nullptr;
            child = context_->CreatePropertyBag();
            property->SetObjectValue(child);
        }
        bag = child;
    }
    name = path.substr(start);
    return bag;
}

std::shared_ptr<Lyra::IInteractionObject> EngineState::Read(const std::string& path) const {
    auto state = context_->CreatePropertyBag();
    Lyra::SetStringProperty(*state, "StatePath", path);
    auto data = context_->CreatePropertyBag();
    std::lock_guard lock(mutex_);
    if (path.empty()) {
        Lyra::CopyProperties(*root_, *data);
    } else {
        std::string name;
        Lyra::Property* value = nullptr;
        const auto parent = Parent(path, name, false);
        if (parent && parent->TryGetProperty(value, name)) {
            Lyra::CopyPropertyValue(context_, Lyra::FindOrCreateProperty(*data, name), *value);
        }
    }
    // Set even when nothing was found, so an unknown path gives an empty "Data" bag.
    Lyra::SetObjectProperty(*state, "Data", data);
    return state;
}

std::optional<std::string> EngineState::Write(const Lyra::IInteractionObject& stateBag) {
    try {
        const std::string path = Lyra::GetStringProperty(stateBag, "StatePath");
        const auto data = Lyra::GetObjectProperty(stateBag, "Data");
        // Checked before the tree is touched, so a bag without "Data" creates nothing.
        if (!data) return std::nullopt;
        std::lock_guard lock(mutex_);
        if (path.empty()) {
            Lyra::CopyProperties(*data, *root_);
            return path;
        }
        std::string name;
        const auto parent = Parent(path, name, true);
        Lyra::Property* value = nullptr;
        // When "Data" lacks the last segment no value is stored, but the path is still returned
        // and the bags leading to it exist.
        if (data->TryGetProperty(value, name)) {
            Lyra::CopyPropertyValue(context_, Lyra::FindOrCreateProperty(*parent, name), *value);
        }
        return path;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace LyraSim
