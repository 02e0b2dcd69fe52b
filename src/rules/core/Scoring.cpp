/*
 * Adds up a pile's points and turns two scores into an outcome, its message and a success rate.
 */
#include "rules/core/Scoring.h"

#include <cmath>

namespace vaults::rules {

int CardPoints(Rank rank) {
    // Tested before the face cards, since an Ace also passes rank >= Jack.
    if (rank == Rank::Ace) return 20;
    if (rank >= Rank::Jack) return 10;
    return 5;
}

int GetScore(const Pile& cards) {
    int score = 0;
    for (const Card* c : cards) score += CardPoints(c->_rank);
    return score;
}

Outcome Decide(int playerScore, int dealerScore) {
    if (playerScore > dealerScore) return Outcome::Win;
    if (dealerScore > playerScore) return Outcome::Lose;
    return Outcome::Tie;
}

std::string_view Message(Outcome outcome) {
    switch (outcome) {
        case Outcome::Win: return kWin;
        case Outcome::Lose: return kLose;
        case Outcome::Tie: break;
    }
    return kTie;
}

int SuccessRate(int won, int played) {
    // In single precision, as the record has always computed it.
    const float rate = static_cast<float>(won) / static_cast<float>(played) * 100.0f;
    // Under the default rounding mode 3 wins in 8 games, 37.5, give 38. The casts above come
    // before the division, which in integers would drop the fraction.
    return static_cast<int>(std::nearbyint(rate));
}

}  // namespace vaults::rules
