#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Image;
class Label;
class SceneObject;

// The avatar shop: owned avatars are selected, locked ones bought at once when the cash covers
// them; the selection becomes the player's avatar on save. Ownership is kept in "/avt.dat".
class AvatarSelector : public ComponentBase<AvatarSelector> {
public:
    static constexpr int kAvatars = 10;
    static constexpr const char* kFileName = "/avt.dat";

    std::array<Label*, kAvatars> unlockText{};
    std::array<Label*, kAvatars> amountText{};
    std::array<Image*, kAvatars> halfCircle{};
    std::array<Image*, kAvatars> coin{};
    std::array<SceneObject*, kAvatars> mask{};
    int index = 0;
    std::vector<std::string> availableAvtars;
    std::array<int, kAvatars> amounts{0, 0, 5000, 10000, 20000, 50000, 100000, 250000, 500000, 1000000};

    void Start() override;

    void OnSelect(int index);
    void OnSave();
    bool IsAvailable(int index);
    bool TryBuy(int index);
    bool Buy(int index);
    void PurchaseFailed();
    void Init();
    void Activate();
    void SetActive(int i, bool flag);
    void PlayClick();

    bool Owns(int index) const;

private:
    std::string FilePath() const;
};

}  // namespace vaults
