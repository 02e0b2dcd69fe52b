#pragma once
#include <optional>
#include <string>

#include "platform/core/Component.h"

namespace vaults {

// The plain video that the end-of-match screen asks for now and then; nothing is paid.
class AdPlayer : public ComponentBase<AdPlayer> {
public:
    std::string playStoreID;  // the game identifier, from the settings
    std::string videoAd;      // "video"
    bool isTestAd = false;

    void Awake() override;
    void Start() override;

    void InitMonetization();
    void PlayVideoAd();

    bool testMode() const { return testMode_; }

private:
    std::optional<bool> testModeSetting_;  // the build's choice, over the scene's isTestAd
    bool testMode_ = false;
};

}  // namespace vaults
