#pragma once
#include <string>
#include <vector>

#include "rules/core/Card.h"
#include "rules/core/GameStates.h"
#include "rules/core/Scoring.h"

namespace vaults {

// A moment of a match, as the table would show it: card indices in pile order.
struct TablePosition {
    std::vector<int> playerHand{};
    std::vector<int> dealerHand{};
    std::vector<int> board{};
    std::vector<int> playerVault{};
    std::vector<int> dealerVault{};
    int deckLeft = 0;
    GameStates mover = GameStates::PlayerTurn;
};

// What a page says happens from its position; the page text is written from it, and the
// rules are held to it.
struct PageClaim {
    enum class Kind { Move, Count, Costs };
    Kind kind = Kind::Move;
    // A move: the card the mover plays, what it does and who moves next.
    int played = -1;
    CardStates result = CardStates::NoState;
    std::vector<int> takenFromBoard{};     // in board order
    std::vector<int> takenFromOpponent{};  // the opponent's top run, top card first
    int boardSlot = -1;                    // where a discard lands
    GameStates next = GameStates::PlayerTurn;
    // The count at the end.
    int playerScore = 0;
    int dealerScore = 0;
    rules::Outcome outcome = rules::Outcome::Tie;
};

// The prices of a match, read from the code that charges them.
struct MatchCosts {
    int lowestBet;
    int highestBet;
    int winPays;         // stakes paid for a win
    int firstUndoPrice;  // gold
    int undoPriceGrowth;
};

struct HowToPage {
    std::string title;
    TablePosition position;
    PageClaim claim;
    std::string text;
};

// The pages of "How to play": each a real position with what it teaches.
class HowToPages {
public:
    static const std::vector<HowToPage>& All();
    static MatchCosts Costs();
    // Breaks a text into lines of at most width characters, at spaces.
    static std::string Wrap(const std::string& text, std::size_t width);
};

}  // namespace vaults
