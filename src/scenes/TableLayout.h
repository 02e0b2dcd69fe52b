#pragma once
#include "platform/core/Vec3.h"

// Where the match table puts its cards, on the 1080 × 1920 portrait table; the how-to-play
// pages draw their positions with the same places.
namespace vaults::table_layout {

inline constexpr float kCardW = 150, kCardH = 210;
inline constexpr float kHandSpacing = 170;
inline constexpr float kDealerHandY = 250, kPlayerHandY = 1650;
inline constexpr float kBoardX[] = {290, 450, 610, 770};
inline constexpr float kBoardY[] = {590, 810, 1030, 1250};
inline constexpr float kSideLeftX = 115, kSideRightX = 965;
inline constexpr Vec3 kDeckPos{kSideLeftX, 830, 0};
inline constexpr Vec3 kDealerVaultPos{kSideRightX, 700, 0};
inline constexpr Vec3 kPlayerVaultPos{kSideRightX, 1180, 0};
inline constexpr float kPeek = 56;  // how far the card below a vault's top run shows

// The place of hand slot i (0 to 4) and of board slot i (row by row, four a row).
constexpr Vec3 HandSlot(int i, float y) { return {540 + (i - 2) * kHandSpacing, y, 0}; }
constexpr Vec3 BoardSlot(int i) { return {kBoardX[i % 4], kBoardY[(i / 4) % 4], 0}; }

}  // namespace vaults::table_layout
