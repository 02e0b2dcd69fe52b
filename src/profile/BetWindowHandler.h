#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Color.h"

namespace vaults {

class Button;
class Label;

// The bet window: steps the stake along its ladder, shows stake and prize, and starts the match
// through the scene transition on its own object once the stake is paid.
class BetWindowHandler : public ComponentBase<BetWindowHandler> {
public:
    Label* betMoney = nullptr;
    Label* prizeMoney = nullptr;
    Button* plusBtn = nullptr;
    Button* subBtn = nullptr;
    int betAmm = 2000;
    // Called inside the stake's event, so what keeps the match joins it (set by the scene).
    std::function<void()> onStaked;

    static constexpr int kLowestBet = 2000;
    static constexpr int kHighestBet = 1250000;
    static constexpr Color kWarningRed = Color::FromBytes(231, 60, 75, 255);
    static constexpr Color kWhite = Color::FromBytes(255, 255, 255, 255);

    void Awake() override;

    void IncreaseBet();
    void DecreaseBet();
    void LaunchGame();
    void PlayClick();
    void BetFail(const std::string& msg);
    void SetTextColor(Color color);
    static std::string ConvertToReadable(int number);
    // The stakes the plus and minus buttons step through, lowest first.
    static std::vector<int> Ladder();
    static bool OnLadder(int amount);
    // The stake's one event: the bet recorded, the cash taken, and what keeps the match.
    static void PayStake(int amount, const std::function<void()>& onStaked);

private:
    void ShowStake(int n);
    bool launched_ = false;  // the stake of this window has been paid and the match is on its way
};

}  // namespace vaults
