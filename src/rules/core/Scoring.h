#pragma once
#include <string_view>

#include "rules/core/Card.h"

namespace vaults::rules {

enum class Outcome { Win, Lose, Tie };

// The result messages; the end screen compares the log's first line with kWin.
inline constexpr const char* kWin = "You Win!";
inline constexpr const char* kLose = "You Lose!";
inline constexpr const char* kTie = "Tie";

// A win pays this many stakes; a tie hands the stake back.
inline constexpr int kWinPays = 2;

// 5 for a Two to a Ten, 10 for a face card, 20 for an Ace.
int CardPoints(Rank rank);
int GetScore(const Pile& cards);
// Seen from the player.
Outcome Decide(int playerScore, int dealerScore);
std::string_view Message(Outcome outcome);
// Games won per hundred played, halves to the even neighbour (12.5 → 12); played must be above 0.
int SuccessRate(int won, int played);

}  // namespace vaults::rules
