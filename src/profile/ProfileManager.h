#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Image;
class Label;
struct Sprite;

// The profile window. The statistics are written once when it starts; the avatar, the name and
// the cash follow the record every frame.
class ProfileManager : public ComponentBase<ProfileManager> {
public:
    Label* nameField = nullptr;
    Label* gamesWonStat = nullptr;
    Label* winRateStat = nullptr;
    Label* rankText = nullptr;
    Label* highestScoreStat = nullptr;
    Label* winStreak = nullptr;
    Label* moneyAmount = nullptr;
    std::vector<const Sprite*> avatars;  // by avatar index
    Image* avatar = nullptr;

    void Start() override;
    void Update() override;

    void SetTextFields();
    void AvatarSelect(int index);
    static std::string ConvertToReadable(int n);
    static std::string GetName();
    void PlayClick();

private:
    bool badAvatarLogged_ = false;
};

}  // namespace vaults
