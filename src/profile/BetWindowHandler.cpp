/*
 * Moves the stake up and down by a factor of five, redraws it with its prize, and turns it into a
 * started match. Both step handlers end in ShowStake, which turns the stake red when the cash
 * falls short but still lets it be chosen; LaunchGame is where the cash is enforced. Its refusals
 * all come before launched_ is set and PayStake takes the money.
 */
#include "profile/BetWindowHandler.h"

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneTransition.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/core/Scoring.h"

namespace vaults {

using P = PlayerPrefsManager;

void BetWindowHandler::Awake() { betAmm = kLowestBet; }

// The button goes grey on the press that would pass the top, not on reaching it: from 250000 the
// stake becomes 1250000 with plus still active, and the next press computes 6250000, keeps the
// stake and disables plus.
void BetWindowHandler::IncreaseBet() {
    const int n = betAmm * 5;
    if (n > kHighestBet) {
        if (plusBtn) plusBtn->interactable = false;
        return;
    }
    betAmm = n;
    if (subBtn) subBtn->interactable = true;
    ShowStake(n);
}

void BetWindowHandler::DecreaseBet() {
    // 10000 is the second step, so a lower stake has no step beneath it; 10000 / 5 lands exactly
    // on kLowestBet.
    if (betAmm < 10000) {
        if (subBtn) subBtn->interactable = false;
        return;
    }
    const int n = betAmm / 5;
    betAmm = n;
    if (plusBtn) plusBtn->interactable = true;
    ShowStake(n);
}

void BetWindowHandler::ShowStake(int n) {
    SetTextColor(P::GetMoney() < n ? kWarningRed : kWhite);
    if (betMoney) betMoney->text = ConvertToReadable(n);
    if (prizeMoney) prizeMoney->text = ConvertToReadable(rules::kWinPays * n);
}

void BetWindowHandler::LaunchGame() {
    // One press, one stake, one match: presses during the fade charge nothing.
    if (launched_) {
        console().Warning("Bet window: the match is already starting; the press is ignored");
        return;
    }
    if (P::GetMoney() < betAmm) {
        MusicManager::PlayErrorTone();
        BetFail("Not enough cash");
        return;
    }
    auto* transition = GetComponent<SceneTransition>();
    if (!transition) {
        console().Error("Bet window: no scene transition on '" + gameObject().name() + "'; nothing is charged");
        return;
    }
    // Started before the stake is taken, so a transition that cannot run charges nothing.
    if (!transition->PerformTransition()) {
        console().Warning("Bet window: the match could not be started; nothing is charged");
        return;
    }
    // Set only once the transition has accepted, so a refused launch can be pressed again.
    launched_ = true;
    PayStake(betAmm, onStaked);
    console().Log("CURRENT CASH IN VAULT : " + std::to_string(P::GetMoney()));
    console().Log("GAME STARTED WITH BET : " + std::to_string(betAmm));
}

// The transaction stays open until the function returns, so record writes made by onStaked join
// the stake.
void BetWindowHandler::PayStake(int amount, const std::function<void()>& onStaked) {
    auto paid = P::BeginTransaction();  // the stake and its record land together
    P::SetCurrentBet(amount);
    P::SubMoney(amount);
    if (onStaked) onStaked();
}

std::vector<int> BetWindowHandler::Ladder() {
    std::vector<int> out;
    // Gives 2000, 10000, 50000, 250000 and 1250000. The factor must match the one in IncreaseBet
    // and DecreaseBet, or OnLadder would refuse stakes the buttons reach.
    for (int n = kLowestBet; n <= kHighestBet; n *= 5) out.push_back(n);
    return out;
}

bool BetWindowHandler::OnLadder(int amount) {
    for (int n : Ladder())
        if (n == amount) return true;
    return false;
}

void BetWindowHandler::PlayClick() { MusicManager::PlayClick(); }

void BetWindowHandler::BetFail(const std::string&) { console().Log("Take me to the store"); }

void BetWindowHandler::SetTextColor(Color color) {
    if (betMoney) betMoney->color = color;
}

std::string BetWindowHandler::ConvertToReadable(int number) {
    std::string out;
    if (number > 999999) {
        out = std::to_string(number / 1000000);
        out += 'M';
    } else {
        out = std::to_string(number / 1000);
        out += 'K';
    }
    return out;
}

}  // namespace vaults
