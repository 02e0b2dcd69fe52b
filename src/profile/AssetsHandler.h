#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "profile/RewardClock.h"

namespace vaults {

class Image;
class Label;
struct Sprite;

// The main menu header: cash, gold, the avatar and the daily reward countdown or "Ready".
class AssetsHandler : public ComponentBase<AssetsHandler> {
public:
    Label* readyText = nullptr;
    Label* moneyInAcc = nullptr;
    Label* goldInAcc = nullptr;
    std::vector<const Sprite*> avatars;  // by avatar index
    Image* avatar = nullptr;
    std::string timeLeft;

    void Update() override;

    void SetAvatar();
    void UpdateReward();
    double GetSecondsLeft();
    static std::string ConvertToReadable(int n);
    void PlayClick();

private:
    bool badAvatarLogged_ = false;
    RewardClock::Countdown countdown_{"Header", "the reward shows as ready", {}, {}};
};

}  // namespace vaults
