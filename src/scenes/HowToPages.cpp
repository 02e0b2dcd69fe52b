/*
 * Builds the tutorial pages as data: a table position, a claim about what follows from it, and
 * text put together from that claim. Four builders lay out a position by hand, and a fifth turns
 * the prices from Costs into lines of text. Ranks, counts, points and prices in the wording come
 * from the claim or the rules' constants, so a change there reaches the sentences. All gathers the
 * pages once, and Wrap fits their text to the window that draws them.
 */
#include "scenes/HowToPages.h"

#include <sstream>

#include "profile/BetWindowHandler.h"
#include "rules/core/UndoPrice.h"

namespace vaults {

namespace {

using S = Suit;
using R = Rank;

constexpr int C(S s, R r) { return Card::IndexOf(s, r); }

// Takes a whole card index, not a rank: the remainder by 13 drops the suit.
std::string RankName(int index) { return std::string(ToString(static_cast<R>(index % 13))); }

std::string Plural(int index) {
    std::string name = RankName(index);
    return name == "Six" ? name + "es" : name + "s";
}

// "the", "both" or the number, for the cards one capture takes.
std::string HowMany(std::size_t n) {
    if (n == 1) return "the";
    if (n == 2) return "both";
    return std::to_string(n);
}

std::string Times(int n) {
    if (n == 2) return "twice";
    if (n == 3) return "three times";
    return std::to_string(n) + " times";
}

// One card reads "the Seven", two "both Sevens", three "3 Sevens". The played card can name them
// all because a capture takes its own rank.
std::string Captured(std::size_t n, int played) { return HowMany(n) + " " + (n == 1 ? RankName(played) : Plural(played)); }

HowToPage BoardCapture() {
    HowToPage page;
    page.title = "TAKE FROM THE BOARD";
    page.position = {
        .playerHand = {C(S::Hearts, R::Seven), C(S::Clubs, R::Three), C(S::Diamonds, R::King), C(S::Spades, R::Nine), C(S::Hearts, R::Two)},
        .dealerHand = {C(S::Spades, R::Four), C(S::Hearts, R::Eight), C(S::Clubs, R::Ace), C(S::Diamonds, R::Six)},
        .board = {C(S::Clubs, R::Seven), C(S::Spades, R::Queen), C(S::Diamonds, R::Seven), C(S::Diamonds, R::Four), C(S::Hearts, R::Jack)},
        .playerVault = {C(S::Spades, R::Five), C(S::Diamonds, R::Five), C(S::Hearts, R::Nine), C(S::Clubs, R::Nine)},
        .dealerVault = {C(S::Hearts, R::Queen), C(S::Diamonds, R::Queen), C(S::Spades, R::Ten), C(S::Hearts, R::Ten)},
        .deckLeft = 30,
        .mover = GameStates::PlayerTurn};
    // The Sevens lie at places 0 and 2 of the board, listed in that order. With 30 cards left in
    // the deck the turn stays. boardSlot keeps its -1, so the window marks no landing place.
    page.claim = {.kind = PageClaim::Kind::Move,
                  .played = C(S::Hearts, R::Seven),
                  .result = CardStates::Pick,
                  .takenFromBoard = {C(S::Clubs, R::Seven), C(S::Diamonds, R::Seven)},
                  .next = GameStates::PlayerTurn};
    const PageClaim& c = page.claim;
    page.text = "A card takes every board card of its rank into your vault: your " + RankName(c.played) + " takes " +
                Captured(c.takenFromBoard.size(), c.played) + ". While the deck lasts, a capture keeps the turn.";
    return page;
}

HowToPage VaultRaid() {
    HowToPage page;
    page.title = "RAID THE DEALER'S VAULT";
    page.position = {
        .playerHand = {C(S::Spades, R::King), C(S::Diamonds, R::Two), C(S::Hearts, R::Nine), C(S::Clubs, R::Six), C(S::Clubs, R::Queen)},
        .dealerHand = {C(S::Hearts, R::Three), C(S::Spades, R::Eight), C(S::Diamonds, R::Jack), C(S::Clubs, R::Two)},
        .board = {C(S::Diamonds, R::Three), C(S::Clubs, R::Eight), C(S::Spades, R::Jack), C(S::Hearts, R::Six)},
        .playerVault = {C(S::Clubs, R::Four), C(S::Hearts, R::Four)},
        .dealerVault = {C(S::Spades, R::Five), C(S::Clubs, R::King), C(S::Hearts, R::King)},
        .deckLeft = 24,
        .mover = GameStates::PlayerTurn};
    // A vault is listed bottom to top, so the claim names its last two cards in reverse. The Five
    // beneath ends the run, and no King lies on the board, which keeps the page to the raid alone.
    page.claim = {.kind = PageClaim::Kind::Move,
                  .played = C(S::Spades, R::King),
                  .result = CardStates::Pick,
                  .takenFromOpponent = {C(S::Hearts, R::King), C(S::Clubs, R::King)},
                  .next = GameStates::PlayerTurn};
    const PageClaim& c = page.claim;
    page.text = "A card of the rank on top of the dealer's vault takes that whole top run: your " + RankName(c.played) + " takes " +
                Captured(c.takenFromOpponent.size(), c.played) + ". The dealer can raid your vault's top the same way.";
    return page;
}

HowToPage Discard() {
    HowToPage page;
    page.title = "DISCARD";
    page.position = {
        .playerHand = {C(S::Spades, R::Three), C(S::Diamonds, R::Jack), C(S::Hearts, R::Eight), C(S::Clubs, R::Five), C(S::Hearts, R::Ace)},
        .dealerHand = {C(S::Clubs, R::Six), C(S::Hearts, R::Five), C(S::Spades, R::Two), C(S::Diamonds, R::King)},
        .board = {C(S::Clubs, R::Seven), C(S::Spades, R::Queen), C(S::Diamonds, R::Ten), C(S::Hearts, R::Two), C(S::Diamonds, R::Nine)},
        .playerVault = {C(S::Spades, R::Six), C(S::Diamonds, R::Six)},
        .dealerVault = {C(S::Hearts, R::Four), C(S::Spades, R::Ace), C(S::Clubs, R::Ace)},
        .deckLeft = 18,
        .mover = GameStates::PlayerTurn};
    // The Three matches no board card and neither vault top, a Six and an Ace. Five board cards
    // fill slots 0 to 4, so the discard lands in 5.
    page.claim = {.kind = PageClaim::Kind::Move,
                  .played = C(S::Spades, R::Three),
                  .result = CardStates::Discard,
                  .boardSlot = 5,
                  .next = GameStates::DealerTurn};
    page.text =
        "A card whose rank is neither on the board nor on top of a vault goes face up to the board, and the turn "
        "passes: your " +
        RankName(page.claim.played) + " is discarded.";
    return page;
}

HowToPage Count() {
    HowToPage page;
    page.title = "THE COUNT";
    page.position = {.board = {C(S::Spades, R::Jack), C(S::Hearts, R::Three)},
                     .playerVault = {C(S::Spades, R::Ace), C(S::Hearts, R::Ace), C(S::Clubs, R::King), C(S::Diamonds, R::King),
                                     C(S::Diamonds, R::Seven), C(S::Spades, R::Seven), C(S::Clubs, R::Two)},
                     .dealerVault = {C(S::Diamonds, R::Queen), C(S::Hearts, R::Queen), C(S::Hearts, R::Five), C(S::Clubs, R::Five),
                                     C(S::Spades, R::Nine)},
                     .deckLeft = 0,
                     .mover = GameStates::PlayerTurn};
    // These scores are written by hand, so a change to the vaults or to CardPoints must be carried
    // over here. Each vault holds two face cards and three low ones; the player's two Aces make
    // the gap of 40.
    page.claim = {.kind = PageClaim::Kind::Count, .playerScore = 75, .dealerScore = 35, .outcome = rules::Outcome::Win};
    const PageClaim& c = page.claim;
    page.text = "When both hands are empty, the vaults are counted: " + std::to_string(rules::CardPoints(R::Two)) +
                " for a Two to a Ten, " + std::to_string(rules::CardPoints(R::Jack)) + " for a face card, " +
                std::to_string(rules::CardPoints(R::Ace)) + " for an Ace. " + std::to_string(c.playerScore) + " to " +
                std::to_string(c.dealerScore) + ": " + std::string(rules::Message(c.outcome));
    return page;
}

HowToPage CostsPage() {
    const MatchCosts m = HowToPages::Costs();
    // The whole amount, grouped in thousands: the bet window's short labels round the top stake.
    const auto cash = [](int n) {
        std::string digits = std::to_string(n), out;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            // A comma goes in where the digits left are a multiple of three: 12345 has three left
            // at i = 2 and gives 12,345. The check on i keeps 500 from starting with one.
            if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
            out += digits[i];
        }
        return out;
    };
    HowToPage page;
    page.title = "WHAT IT COSTS";
    // The window pairs the text's lines by order with its own four icons, so both must change
    // together.
    page.claim.kind = PageClaim::Kind::Costs;
    // One line a price; the window draws each beside its icon.
    page.text = "A match takes a stake of " + cash(m.lowestBet) + " to " + cash(m.highestBet) + " cash. A win pays " + Times(m.winPays) +
                " the stake, a tie hands it back.\n" + "Taking back a draw costs " + std::to_string(m.firstUndoPrice) + " gold, then " +
                Times(m.undoPriceGrowth) + " the last price.\n" + "Restart counts the match as lost and takes the stake again.\n" +
                "Exit counts the match as lost; the stake is not returned.";
    return page;
}

}  // namespace

MatchCosts HowToPages::Costs() {
    // Filled by position: all five are ints, so a swapped pair would still compile and show wrong
    // prices.
    return {BetWindowHandler::kLowestBet, BetWindowHandler::kHighestBet, rules::kWinPays, rules::UndoPrice::kFirst,
            rules::UndoPrice::kGrowth};
}

const std::vector<HowToPage>& HowToPages::All() {
    // Built on the first call and kept until the program ends, so references to the pages stay
    // valid.
    static const std::vector<HowToPage> pages = {BoardCapture(), VaultRaid(), Discard(), Count(), CostsPage()};
    return pages;
}

// Reading by whitespace also swallows line breaks already in the text, so the costs page is split
// into lines before it is wrapped.
std::string HowToPages::Wrap(const std::string& text, std::size_t width) {
    std::string out, line, word;
    std::istringstream words(text);
    while (words >> word) {
        // The 1 is the joining space: at width 10 "your Seven" just fits and "takes" starts a new
        // line. A word longer than the width stays whole on its own line.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

}  // namespace vaults
