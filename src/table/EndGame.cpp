/*
 * Reads the finished match's result log, shows it with a matching tune and stars, then waits for a
 * button press that leads to a replay or back to the start scene. Loading must come before the
 * sprites, because the win test uses the message and completeness flag it sets. Each accepted
 * press goes through one counter and one transaction, and a flag raised by a started transition
 * blocks further presses.
 */
#include "table/EndGame.h"

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneTransition.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/record/Saturating.h"
#include "table/MatchKeeper.h"
#include "services/AdPlayer.h"

namespace vaults {

void EndGame::Start() {
    // Taken before anything on this screen changes the record, so the unsaved notice tracks the
    // match end and not later presses.
    matchEnd_ = PlayerPrefsManager::LastChange();
    LoadFromGameLog();
    LoadSprites();
    Update();
}

void EndGame::Update() {
    // Only a save that failed shows it: a working disk that is merely still writing shows nothing.
    const bool unsaved = PlayerPrefsManager::SaveTrouble() != DataWriter::Trouble::None && !PlayerPrefsManager::IsSaved(matchEnd_);
    // Touches the label only when its visibility has to change, not on every frame.
    if (!unsavedMsg || unsavedMsg->gameObject().activeSelf() == unsaved) return;
    unsavedMsg->text = kNotSavedYet;
    unsavedMsg->gameObject().SetActive(unsaved);
}

void EndGame::LoadFromGameLog() {
    const std::string path = engine().persistentDataPath() + kFileName;
    const auto lines = TextFile::ReadAllLines(path, &console());
    if (!lines || lines->empty()) {
        console().Warning("EndGame: no match result in " + path + "; the screen keeps its defaults");
        return;
    }
    // Lines are shown as far as they exist: with two lines the message and player score are set
    // and the dealer's score keeps its default.
    gameMsgStr = (*lines)[0];
    if (gameMsg) gameMsg->text = gameMsgStr;
    if (lines->size() > 1 && p_score) p_score->text = (*lines)[1];
    if (lines->size() > 2 && d_score) d_score->text = (*lines)[2];
    logComplete_ = lines->size() >= 3;
    if (!logComplete_)
        console().Warning("EndGame: " + path + " has " + std::to_string(lines->size()) +
                          " of its 3 lines; shown as read and counted as no win");
}

void EndGame::LoadSprites() {
    const int index = PlayerPrefsManager::GetAvatar();
    if (index >= 0 && index < static_cast<int>(avatars.size())) {
        if (avatar) avatar->sprite = avatars[static_cast<std::size_t>(index)];
    } else {
        console().Warning("EndGame: no avatar picture for index " + std::to_string(index) + "; the default stays");
    }
    // Both conditions are needed: a log holding only "You Win!" still gets the losing tune and
    // dimmed stars.
    if (logComplete_ && gameMsgStr == kWinMessage) {
        MusicManager::PlayEndGame(4);
    } else {
        MusicManager::PlayEndGame(5);
        SetActiveStars(false);
    }
}

void EndGame::SetActiveStars(bool flag) {
    // Passing true does nothing; the stars simply keep the colours they already have.
    if (flag) return;
    for (Image* star : stars)
        if (star) star->color = Color::FromBytes(183, 183, 183, 140);
}

void EndGame::OnButton(int flag) {
    // The screen is already on its way out: a further press must not count or charge again.
    if (leaving_) {
        console().Log("EndGame: already leaving; press ignored");
        return;
    }
    // The press count and the stake of a replay land as one change.
    auto press = PlayerPrefsManager::BeginTransaction();
    int c = PlayerPrefsManager::GetCounter();
    // The stored count runs 0 to 4: four presses raise it from 0 to 4, and the fifth finds 4, asks
    // for the ad and starts over at 0, even when the ad component is absent.
    if (c == 4) {
        if (auto* ads = GetComponent<AdPlayer>())
            ads->PlayVideoAd();
        else
            console().Error("EndGame on '" + gameObject().name() + "' has no AdPlayer");
        c = 0;
    } else {
        c = Saturating::Add(c, 1, "ad counter");
    }
    PlayerPrefsManager::SetCounter(c);
    console().Log("Ad Counter : " + std::to_string(PlayerPrefsManager::GetCounter()));
    if (flag != 0)
        GoBack();
    else
        ReplayGame();
}

void EndGame::PlayClick() { MusicManager::PlayClick(); }

void EndGame::ReplayGame() {
    auto* transition = GetComponent<SceneTransition>();
    const int bet = PlayerPrefsManager::GetCurrentBet();
    if (PlayerPrefsManager::GetMoney() >= bet) {
        // Charge only once the way to the match is sure.
        if (!transition || transition->running() || engine().BuildIndexOf(transition->scene) < 0) {
            console().Error("EndGame: no scene transition to the match on '" + gameObject().name() + "'; nothing charged");
            return;
        }
        {
            auto staked = PlayerPrefsManager::BeginTransaction();  // the stake and the match it pays for, together
            PlayerPrefsManager::SubMoney(bet);
            MatchKeeper::SaveStaked(engine());
        }
        // Stays false if the transition does not start, which keeps the buttons usable.
        leaving_ = transition->PerformTransition();
        return;
    }
    // Too little money for the same stake: the player hears the error tone and is sent to the
    // start scene, uncharged.
    MusicManager::PlayErrorTone();
    GoBack();
}

bool EndGame::GoBack() {
    auto* transition = GetComponent<SceneTransition>();
    if (!transition) {
        console().Error("EndGame on '" + gameObject().name() + "' has no SceneTransition");
        return false;
    }
    leaving_ = transition->PerformTransition(kStartScene);
    return leaving_;
}

}  // namespace vaults
