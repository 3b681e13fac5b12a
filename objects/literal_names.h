// The fixed vocabulary of property names shared with the engine. A property
// may be named by its index here; the engine receives the whole table in
// this order when the client connects, so order and spelling are wire format.
#pragma once

#include <cstdint>

namespace Lyra {

inline constexpr int32_t LY_LITERAL_COUNT = 113;
inline constexpr uint32_t LY_LITERAL_INDEX_FLAG = 0x01000000;
inline constexpr int32_t LY_NO_LITERAL_INDEX = -1;

// clang-format off
inline constexpr const char* LiteralNameTable[LY_LITERAL_COUNT] = {
    "Header", "Body", "Id", "ProcessId", "AgentId", "TargetProcessId", "ClientMode", "Type", "Timestamp", "Data",
    "Parameters", "X", "Y", "Z", "Bounds", "BoundsType", "None", "Rectangular", "Top", "Left",
    "Right", "Bottom", "Width", "Height", "_RootId", "GlobalInteractorWindowId", "Mask", "MaskId", "MaskBounds",
    "MaskType",
    "RowCount", "ColumnCount", "GazePointDataMode", "GazePointDataEventType", "ActivatableEventType",
    "HasActivationFocus", "HasTentativeActivationFocus", "IsActivated", "IsTentativeFocusEnabled",
    "IsSmallItemDetectionEnabled",
    "FixationDataMode", "FixationDataEventType", "ActionDataEventType", "ActivationMissed", "HasGaze",
    "GazeAwareMode", "DelayTime", "Quality", "Noise", "InSaccade",
    "InFixation", "LeftEyePosition", "RightEyePosition", "LeftEyePositionNormalized", "RightEyePositionNormalized",
    "HasLeftEyePosition", "HasRightEyePosition", "Presence", "PanVelocityX", "PanVelocityY",
    "PanStepX", "PanStepY", "PanStepDuration", "PanHandsFree", "Profile", "PanDirectionsAvailable", "PeakVelocity",
    "AdaptVelocityToViewport", "MaxPanZoneRelativeSize", "MaxPanZoneSize",
    "PanZoneSize", "PannableEventType", "RequestType", "RequestId", "ErrorMessage", "Result", "ActionType",
    "StatePath", ".", "ConfigurationTool",
    "eyeTracking", "eyeTracking.screenBounds", "eyeTracking.displaySize", "eyeTracking.state",
    "eyeTracking.profileName", "eyeTracking.configurationStatus", "engineVersion", "userPresence", "failedAction",
    "status.interaction.interactionModes",
    "StatePath", "WindowIds", "Interactors", "Metadata", "SerialNumber", "MessageType", "WindowId", "CommandType",
    "IsVisible", "NotificationType",
    "BehaviorType", "Behaviors", "ParentId", "InteractorId", "IsEnabled", "IsDeleted", "GET_VERSION",
    "GET_MINORVERSION", "CONNECT", "CLIENT_VERSION",
    "CLIENT_MODE", "CLIENT_ID", "LITERAL_LIST",
};
// clang-format on

// The entries that name the classes' built-in properties.
enum LiteralNameIndex : int32_t {
    LY_LITERAL_HEADER = 0,
    LY_LITERAL_BODY = 1,
    LY_LITERAL_ID = 2,
    LY_LITERAL_TIMESTAMP = 8,
    LY_LITERAL_DATA = 9,
    LY_LITERAL_Z = 13,
    LY_LITERAL_BOUNDS = 14,
    LY_LITERAL_BOUNDSTYPE = 15,
    LY_LITERAL_MASK = 26,
    LY_LITERAL_MASKID = 27,
    LY_LITERAL_MASKBOUNDS = 28,
    LY_LITERAL_MASKTYPE = 29,
    LY_LITERAL_ROWCOUNT = 30,
    LY_LITERAL_COLUMNCOUNT = 31,
    // The state bag's path uses the second of the two "StatePath" entries.
    LY_LITERAL_STATEPATH = 90,
    LY_LITERAL_WINDOWIDS = 91,
    LY_LITERAL_INTERACTORS = 92,
    LY_LITERAL_METADATA = 93,
    LY_LITERAL_MESSAGETYPE = 95,
    LY_LITERAL_WINDOWID = 96,
    LY_LITERAL_COMMANDTYPE = 97,
    LY_LITERAL_NOTIFICATIONTYPE = 99,
    LY_LITERAL_BEHAVIORTYPE = 100,
    LY_LITERAL_BEHAVIORS = 101,
    LY_LITERAL_PARENTID = 102,
    LY_LITERAL_INTERACTORID = 103,
    LY_LITERAL_ISENABLED = 104,
    LY_LITERAL_ISDELETED = 105,
};

}  // namespace Lyra
