#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "profile/RewardClock.h"

namespace vaults {

class Button;
class Image;
class Label;

// The daily reward window: a chest that opens once the stored moment has come, pays a random
// amount of cash or gold and locks again until 10:00 of the next day.
class DailyRewardHandler : public ComponentBase<DailyRewardHandler> {
public:
    Label* ammount = nullptr;
    std::array<Image*, 2> type{};  // 0 cash icon, 1 gold icon
    Label* recieved = nullptr;
    Label* timer = nullptr;
    Label* msg = nullptr;
    Button* chest = nullptr;
    std::string timeLeft;
    bool isClicked = false;

    struct Reward {
        int lastDraw;  // rows cover draws up to and including this one
        int amount;
        bool gold;
        const char* shown;
        const char* logged;
    };
    // clang-format off
    static constexpr Reward kRewards[] = {
        {29, 2000, false, "2K", "2000 cash"},   {49, 5000, false, "5K", "5000 cash"},
        {59, 10, true, "10", "10 gold"},        {86, 10000, false, "10K", "10000 cash"},
        {91, 20, true, "20", "20 gold"},        {95, 40, true, "40", "40 gold"},
        {99, 20000, false, "20K", "20000 cash"},
    };
    // clang-format on
    // The row of a draw 0 to 99.
    static const Reward& RewardFor(int r);

    void Start() override;
    void Update() override;

    void CollectChest();
    void NullizeVariables();
    double GetSecondsLeft();
    void PlayClick();

private:
    void ShowIcons(bool cash, bool gold);
    RewardClock::Countdown countdown_{"Daily reward", "the chest counts as open", {}, {}};
};

}  // namespace vaults
