#pragma once
#include "platform/core/Vec3.h"
#include "platform/ui/Arrangement.h"

// Where the match table puts its cards, on the 1080 × 1920 portrait table and the 1920 × 1080
// landscape one; the how-to-play pages draw their positions with the portrait places.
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

// The landscape table: the board in two rows of eight between the hands, the deck and undo on
// the left, both vaults on the right, each beside its owner's hand.
namespace wide {
inline constexpr float kDealerHandY = 205, kPlayerHandY = 875;
inline constexpr float kBoardX[] = {385, 550, 715, 880, 1045, 1210, 1375, 1540};
inline constexpr float kBoardY[] = {425, 645};
inline constexpr float kSideLeftX = 155, kSideRightX = 1765;
inline constexpr Vec3 kDeckPos{kSideLeftX, 360, 0};
inline constexpr Vec3 kDealerVaultPos{kSideRightX, 355, 0};
inline constexpr Vec3 kPlayerVaultPos{kSideRightX, 725, 0};
constexpr Vec3 HandSlot(int i, float y) { return {960 + (i - 2) * kHandSpacing, y, 0}; }
constexpr Vec3 BoardSlot(int i) { return {kBoardX[i % 8], kBoardY[(i / 8) % 2], 0}; }
}  // namespace wide

// Each place in both arrangements.
inline Place DealerSlot(int i) { return {HandSlot(i, kDealerHandY), wide::HandSlot(i, wide::kDealerHandY)}; }
inline Place PlayerSlot(int i) { return {HandSlot(i, kPlayerHandY), wide::HandSlot(i, wide::kPlayerHandY)}; }
inline Place BoardPlace(int i) { return {BoardSlot(i), wide::BoardSlot(i)}; }
inline const Place kDeck{kDeckPos, wide::kDeckPos};
inline const Place kDealerVault{kDealerVaultPos, wide::kDealerVaultPos};
inline const Place kPlayerVault{kPlayerVaultPos, wide::kPlayerVaultPos};

}  // namespace vaults::table_layout
