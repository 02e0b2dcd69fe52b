#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdClient.h"
#include "platform/core/Component.h"

namespace vaults {

class Animator;
class Image;

// The ladder of rewarded videos in the main menu: one reward button per step, only the
// current one active. A video watched to the end pays the step and moves the ladder on.
class AdController : public ComponentBase<AdController> {
public:
    static constexpr int kSteps = 6;
    static constexpr int kNoVideoRow = 6;
    static constexpr int kFailedRow = 7;
    static constexpr int kSkippedRow = 8;

    std::string playStoreID;           // the game identifier, from the settings
    std::string rewVideoAd;            // "rewardedVideo"
    int flag = 0;                      // the current step, then the message row to show
    std::vector<SceneObject*> btns;    // the reward buttons, in step order
    std::vector<Animator*> animators;  // one per button
    std::vector<Image*> maskIcons;     // one per button, over a step that is not current
    std::vector<Image*> masks;         // one per button, over a step that is not current
    bool isTestAd = false;

    // Nine rows of head line, amount, kind (0 cash, 1 gold, 2 error), top line.
    static const std::array<std::string, 36> msgs;
    // The message the reward popup shows next.
    static std::string headText;
    static std::string ammText;
    static int type;
    static std::string topText;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitMonetization();
    void PlayRewardedVideoAd(int f);
    void HandleShowResults(ShowResult result);
    void RedeemReward();
    static void SetFlag(int flag);
    void ActivateFlag();
    void OpenPopup();
    void PlayClick();

    bool testMode() const { return testMode_; }

private:
    std::optional<bool> testModeSetting_;  // the build's choice, over the scene's isTestAd
    bool testMode_ = false;
    bool awaitingResult_ = false;
    // Results come back a frame later; they must not reach a controller whose scene is gone.
    std::shared_ptr<AdController*> self_;
};

}  // namespace vaults
