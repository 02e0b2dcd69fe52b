#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Random.h"
#include "rules/core/GameStates.h"
#include "rules/core/UndoPrice.h"

namespace vaults {

// A match in progress as it stands between two moves, by card index: what a relaunch needs to
// lay the same table and play on with the same draws. Its file is text, versioned and
// checksummed, so a torn, damaged or foreign file is told apart from a save.
struct MatchSave {
    // Staked: paid for, not dealt yet; Dealt: the first mover is not drawn yet; InPlay: between two moves.
    enum class Phase { Staked, Dealt, InPlay };

    Phase phase = Phase::InPlay;
    int closedMoves = 0;
    GameStates turn = GameStates::PlayerTurn;  // the side to draw and move next; the player's for a fresh deal
    std::vector<int> deck;                     // element 0 is drawn next
    std::vector<int> playerHand, dealerHand, board, playerVault, dealerVault;
    int undoPrice = rules::UndoPrice::kFirst;
    int playerRestartWins = 0;  // the restart counter, "you - dealer"
    int dealerRestartWins = 0;
    int stake = 0;
    std::optional<Random::Stream> random;  // a seeded run's stream; nullopt when the clock seeds

    static constexpr const char* kFileName = "/match.dat";
    static constexpr int kVersion = 1;
    static constexpr std::size_t kMaxBytes = 4096;
    static constexpr std::size_t kBoardSlots = 16;
    static constexpr std::size_t kHandLimit = 4;
    static constexpr std::uint64_t kMaxDrawn = 10'000'000;  // a stream is fast-forwarded at launch

    std::string Encode() const;
    // nullopt, with the reason in why, unless the bytes are a whole save of this version whose
    // piles hold the 52 cards once each (or nothing yet, when staked).
    static std::optional<MatchSave> Decode(std::string_view bytes, std::string* why = nullptr);
    // The body followed by its checksum line: what Encode ends with.
    static std::string Signed(std::string_view body);

    bool operator==(const MatchSave&) const = default;
};

}  // namespace vaults
