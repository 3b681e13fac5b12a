// What the application's callbacks saw in the interaction-layer tests: one
// integer property ("Tag", "Result", ...) of each call, in order.
#pragma once

#include <vector>

#include "lyra/client.hpp"
#include "objects/interaction_object.h"
#include "objects/property.h"
#include "tests/transport/recorder.h"

namespace LyraTest {

class Deliveries {
public:
    Lyra::IInteractionLayer::Handler Recorder(const char* property) {
        return [this, property](const lyInteractionObject* handle) {
            Lyra::Property* value = nullptr;
            const bool found = Lyra::ObjectFromHandle(handle)->TryGetProperty(value, property);
            values_.Add(found ? value->GetIntegerValue() : -1);
        };
    }
    // Generous for the sanitizer builds on a loaded machine; a passing test
    // never waits this long.
    std::vector<int> WaitFor(size_t count) {
        values_.WaitForCount(count, 30000);
        return values_.Values();
    }
    std::vector<int> Values() const { return values_.Values(); }

private:
    LyraTest::Recorder<int> values_;
};

}  // namespace LyraTest
