/*
 * Runs a ladder of rewarded videos: a press shows a video, and its result picks a row of msgs,
 * which sets the payment and the message. SetFlag copies the row to the static fields that
 * RewardMsg reads when it is enabled, so it must run before OpenPopup. flag is the pressed step
 * while a video plays, then the next step after a reward, or a message row from 6 to 8 otherwise.
 * The stored step changes only when a video was finished.
 */
#include "services/AdController.h"

#include <charconv>
#include <cstdint>

#include "menus/MusicManager.h"
#include "platform/ads/AdSettings.h"
#include "platform/core/Engine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Popup.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/record/Saturating.h"

namespace vaults {

namespace {

// Text that does not start with a number, such as "Error", gives 0.
int ToInt(const std::string& text) {
    int n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

}  // namespace

// clang-format off
const std::array<std::string, 36> AdController::msgs = {
    "Recieved",        "2000",  "0", "Success",
    "Recieved",        "5000",  "0", "Success",
    "Recieved",        "5",     "1", "Success",
    "Recieved",        "10",    "1", "Success",
    "Recieved",        "10000", "0", "Success",
    "Recieved",        "20",    "1", "Success",
    "Network Error!",  "Error", "2", "Failed",
    "Loading Failed!", "Error", "2", "Failed",
    "Video Skipped!",  "Error", "2", "Failed",
};
// clang-format on

std::string AdController::headText;
std::string AdController::ammText;
int AdController::type = 0;
std::string AdController::topText;

void AdController::Awake() {
    rewVideoAd = "rewardedVideo";
    const AdSettings settings = AdSettings::Load(engine().persistentDataPath(), console());
    playStoreID = settings.gameId;
    testModeSetting_ = settings.testMode;
    self_ = std::make_shared<AdController*>(this);
}

void AdController::Start() {
    InitMonetization();
    flag = PlayerPrefsManager::GetAdFlag();
    ActivateFlag();
}

// Dropping the only lasting owner makes the weak pointer held by a pending video fail to lock, so
// its late result is ignored.
void AdController::OnDestroy() { self_.reset(); }

void AdController::InitMonetization() {
    testMode_ = testModeSetting_.value_or(isTestAd);
    AdClient(engine()).Initialize(playStoreID, testMode_);
}

void AdController::PlayRewardedVideoAd(int f) {
    if (f < 0 || f >= kSteps) {
        console().Warning("AdController: " + std::to_string(f) + " is not a step of the reward ladder; press ignored");
        return;
    }
    // A second press would overwrite flag, and the first video's result would then pay the wrong
    // step.
    if (awaitingResult_) {
        console().Warning("AdController: a rewarded video is still on screen; press ignored");
        return;
    }
    flag = f;
    AdClient ads(engine());
    if (ads.IsReady(rewVideoAd)) {
        const PlacementContent content = ads.GetPlacementContent(rewVideoAd);
        if (content.IsShowAd()) {
            awaitingResult_ = true;
            std::weak_ptr<AdController*> me = self_;
            ads.Show(content, [me](ShowResult result) {
                if (auto alive = me.lock()) (*alive)->HandleShowResults(result);
            });
            return;
        }
    }
    // Reached when no video is ready or the content is not an ad. The buttons are not refreshed,
    // so the current step stays on offer, and the next press brings its own step number.
    flag = kNoVideoRow;
    SetFlag(kNoVideoRow);
    OpenPopup();
}

void AdController::HandleShowResults(ShowResult result) {
    // Cleared before the switch because the Finished case returns early; otherwise later presses
    // would be ignored.
    awaitingResult_ = false;
    switch (result) {
        case ShowResult::Finished: RedeemReward(); return;
        case ShowResult::Failed: flag = kFailedRow; break;
        case ShowResult::Skipped: flag = kSkippedRow; break;
    }
    SetFlag(flag);
    OpenPopup();
}

void AdController::RedeemReward() {
    if (flag < 0 || flag >= kSteps) {
        console().Warning("AdController: row " + std::to_string(flag) + " is not a reward; nothing paid");
        return;
    }
    // A row has four fields. Step 3 starts at index 12, so the amount is msgs[13], "10", and the
    // kind is msgs[14], "1": 10 gold.
    const auto row = static_cast<std::size_t>(flag) * 4;
    const int amount = ToInt(msgs[row + 1]);
    const int kind = ToInt(msgs[row + 2]);
    auto paid = PlayerPrefsManager::BeginTransaction();  // the reward and the next step land together
    if (kind == 1)
        PlayerPrefsManager::AddGold(amount);
    else if (kind == 0)
        PlayerPrefsManager::AddMoney(amount);
    // The message must be copied before flag moves on. After step 5 flag becomes 6, which would
    // pick an error row instead of the reward.
    SetFlag(flag);
    flag = Saturating::Add(flag, 1, "ad step");
    PlayerPrefsManager::SetAdFlag(flag);
    (void)paid.Commit();  // a failed save logs itself and is kept to be tried again; the record shows the reward meanwhile
    ActivateFlag();
    OpenPopup();
}

void AdController::SetFlag(int flag) {
    // Checks the row's last field: row 8 ends at index 35, the last of 36. A row outside the table
    // leaves the previous message in place.
    if (flag < 0 || flag * 4 + 3 >= static_cast<int>(msgs.size())) return;
    const auto row = static_cast<std::size_t>(flag) * 4;
    headText = msgs[row];
    ammText = msgs[row + 1];
    type = static_cast<std::int16_t>(ToInt(msgs[row + 2]));
    topText = msgs[row + 3];
}

// The current step gets an active button and a running animator, the others get their masks. The
// mask, icon and animator lists may be shorter than btns or hold nulls. With six buttons, a flag
// of 6 leaves none active.
void AdController::ActivateFlag() {
    for (std::size_t i = 0; i < btns.size(); ++i) {
        const bool current = static_cast<int>(i) == flag;
        if (btns[i]) btns[i]->SetActive(current);
        if (i < masks.size() && masks[i]) masks[i]->SetEnabled(!current);
        if (i < maskIcons.size() && maskIcons[i]) maskIcons[i]->SetEnabled(!current);
        if (i < animators.size() && animators[i]) animators[i]->SetEnabled(current);
    }
}

void AdController::OpenPopup() {
    if (auto* opener = GetComponent<PopupOpener>())
        opener->OpenPopup();
    else
        console().Error("AdController on '" + gameObject().name() + "' has no PopupOpener for the reward message");
}

void AdController::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
