/*
 * Makes one snapshot for a single window and fills it with an interactor per id, stopping at the
 * first call that fails.
 */
#include "bench/snapshot_builder.h"

namespace LyraBench {
namespace {

constexpr LY_GAZEAWAREPARAMS kGazeAware{1, 100.0};
constexpr LY_ACTIVATABLEPARAMS kActivatable{LY_TRUE, LY_FALSE};

}  // namespace

LY_HANDLE BuildSnapshot(lyContext* context, std::span<const std::string> ids) {
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    if (lyCreateSnapshot(context, &snapshot) != LY_RESULT_OK) return LY_EMPTY_HANDLE;
    bool built = lyAddSnapshotWindowId(snapshot, "main-window") == LY_RESULT_OK;
    for (size_t i = 0; built && i < ids.size(); ++i) {
        // Forty to a row: index 85 lands in column 5 of row 2, so at 240, 80.
        LY_RECT bounds{static_cast<double>(i % 40) * 48.0, static_cast<double>(i / 40) * 40.0, 44.0, 36.0};
        LY_HANDLE interactor = LY_EMPTY_HANDLE;
        built = lyCreateRectangularInteractor(snapshot, &interactor, ids[i].c_str(), &bounds, "_RootId",
                                              "main-window") == LY_RESULT_OK;
        built = built && lyCreateGazeAwareBehavior(interactor, &kGazeAware) == LY_RESULT_OK &&
                lyCreateActivatableBehavior(interactor, &kActivatable) == LY_RESULT_OK;
        // The handle lives for one pass only, so it is given back here even when adding a behavior
        // failed.
        if (interactor != LY_EMPTY_HANDLE) lyReleaseObject(&interactor);
    }
    if (!built) lyReleaseObject(&snapshot);
    return snapshot;
}

}  // namespace LyraBench
