// A committed snapshot as the engine reads it from the data of a commit
// command: plain bags and lists, read leniently, since any client may send
// it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Lyra {
class IInteractionObject;
}

namespace LyraSim {

struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A snapshot's or an interactor's "Bounds".
struct CommittedBounds {
    int type = 0;
    std::optional<Rectangle> rectangle;
};

struct CommittedInteractor {
    std::string id;
    std::string parentId;
    std::string windowId;
    double z = 0;
    int enabled = 0;
    int deleted = 0;
    std::optional<CommittedBounds> bounds;
    std::vector<int> behaviorTypes;
    // Columns and rows, when the interactor has a mask.
    std::optional<std::pair<int, int>> maskSize;
};

struct CommittedSnapshot {
    double timestamp = 0;
    std::optional<CommittedBounds> bounds;
    std::vector<std::string> windowIds;
    std::vector<CommittedInteractor> interactors;
};

// What the data says; values of the wrong kind read as missing.
CommittedSnapshot ReadCommittedSnapshot(const Lyra::IInteractionObject& data);

}  // namespace LyraSim
