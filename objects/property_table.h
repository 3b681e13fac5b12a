// The properties of one object: the list it owns in insertion order and the
// name index over it.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lyra/client.hpp"

namespace Lyra {

class IInteractionObject;
struct Property;

class PropertyTable {
public:
    PropertyTable() { list_.reserve(16); }
    ~PropertyTable() { ReleaseAll(); }
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;

    Property* Find(const std::string& name) const;
    std::vector<Property*> List() const { return list_; }
    const std::vector<Property*>& View() const noexcept { return list_; }
    int Count() const;

    // Checked and locked: an empty name fails with 17, a taken one with 10.
    Property* Create(IContext* context, const std::string& name, LY_PROPERTYFLAGS flags);
    // A built-in property stays, emptied: its class still refers to it.
    void Remove(const std::string& name);

    Property* AddNamed(IContext* context, const std::string& name, LY_PROPERTYFLAGS flags);
    Property* AddLiteral(IContext* context, int32_t literalIndex, LY_PROPERTYFLAGS flags);

    // Copies each source property into the property of that name, made when
    // missing; properties marked for a custom copy are left alone.
    void CopyFrom(const std::shared_ptr<IContext>& context, const IInteractionObject& source);

    // Every record back to its pool.
    void ReleaseAll() noexcept;

private:
    struct NameLess {
        bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) < 0; }
    };

    void Add(Property* property);

    mutable std::mutex mutex_;
    std::map<const char*, Property*, NameLess> map_;
    std::vector<Property*> list_;
};

}  // namespace Lyra
