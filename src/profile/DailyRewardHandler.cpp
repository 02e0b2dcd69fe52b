/*
 * Takes a chest through locked, open and collected. Update redraws the first two from the stored
 * date every frame, until CollectChest sets isClicked and so freezes the texts; NullizeVariables
 * clears the flag and hands the labels back to Update. Paying also moves the stored date on, so
 * the chest shows as locked once the window is reset.
 */
#include "profile/DailyRewardHandler.h"

#include <iterator>

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/RewardClock.h"

namespace vaults {

using P = PlayerPrefsManager;

const DailyRewardHandler::Reward& DailyRewardHandler::RewardFor(int r) {
    // The first row whose lastDraw reaches r wins, so the rows must stay in ascending order: 55
    // passes 29 and 49 and stops at 59, which is 10 gold.
    for (const auto& row : kRewards)
        if (r <= row.lastDraw) return row;
    return kRewards[std::size(kRewards) - 1];
}

void DailyRewardHandler::Start() {
    isClicked = false;
    ShowIcons(false, false);
}

void DailyRewardHandler::ShowIcons(bool cash, bool gold) {
    if (type[0]) type[0]->gameObject().SetActive(cash);
    if (type[1]) type[1]->gameObject().SetActive(gold);
}

void DailyRewardHandler::Update() {
    if (isClicked) return;  // the after-collection texts stay until NullizeVariables
    // Must run before timeLeft is read below, as this call hands timeLeft to the countdown.
    const bool locked = GetSecondsLeft() > 0;
    if (timer) timer->text = locked ? timeLeft : "Collect";
    if (chest) chest->interactable = !locked;
    if (msg) msg->text = locked ? "Already Redeemed" : "Active";
}

double DailyRewardHandler::GetSecondsLeft() {
    return countdown_.SecondsLeft(P::GetNextRewardDate(), engine().clock().Now(), console(), timeLeft);
}

void DailyRewardHandler::CollectChest() {
    // The chest pays once per moment, however it is pressed.
    if (isClicked || GetSecondsLeft() > 0) {
        console().Warning("Daily reward: the chest is locked; nothing is paid");
        return;
    }
    MusicManager::PlaySuccessTone();
    if (timer) timer->text = "Collected";
    if (chest) chest->interactable = false;
    isClicked = true;
    if (msg) msg->text.clear();

    const Reward& row = RewardFor(engine().random().Range(0, 100));
    {
        auto paid = P::BeginTransaction();  // the new moment and the reward land together
        P::SetNextRewardDate(RewardClock::Tomorrow(engine().clock().Now()));
        if (row.gold)
            P::AddGold(row.amount);
        else
            P::AddMoney(row.amount);
    }
    console().Log(row.logged);
    if (ammount) ammount->text = row.shown;
    ShowIcons(!row.gold, row.gold);
    if (recieved) recieved->text = "Recieved";
}

void DailyRewardHandler::NullizeVariables() {
    // Stands only until the next Update, which writes the text for the actual lock.
    if (msg) msg->text = "Active";
    if (ammount) ammount->text.clear();
    ShowIcons(false, false);
    if (recieved) recieved->text.clear();
    isClicked = false;
}

void DailyRewardHandler::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
