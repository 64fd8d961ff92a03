#pragma once

// Geometry and helpers the three page trees share.

#include "memapi/EditorAddresses.h"
#include <cstdint>

namespace PageTrees_cpp
{

constexpr int kTreeWidth = 203;
constexpr int kTreeHeight = 419;
constexpr int kButtonX = 64;
constexpr int kButtonWidth = 139;
constexpr int kButtonHeight = 17;
constexpr int kTabX = 23;
constexpr int kTabY = 44;
constexpr int kElementTabsY = 300;
constexpr int kElementTabWidth = 20;
// The voice type of a part: voice common, parameter 2 (non-zero: drum voice).
constexpr short kVoiceCommon = EditorAddresses::kVoiceCommon;
constexpr short kVoiceType = 2;

inline bool inRange(std::int32_t value, int last)
{
    return value >= 0 && value <= last;
}

} // namespace PageTrees_cpp
