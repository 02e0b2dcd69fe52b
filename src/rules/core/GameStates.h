#pragma once
#include <cstdint>

namespace vaults {

// Whose turn it is.
enum class GameStates : std::int32_t { DealerTurn = 0, PlayerTurn = 1, EOG = 2 };

// What the pending move did.
enum class CardStates : std::int32_t { Discard = 0, Pick = 1, NoState = 2 };

}  // namespace vaults
