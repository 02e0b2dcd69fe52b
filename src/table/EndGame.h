#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Image;
class Label;
struct Sprite;

// The end-of-match screen: the result read back from "/game.dat", the win or loss tune and
// stars, and the replay and home buttons, every fifth press of which plays a plain video ad.
class EndGame : public ComponentBase<EndGame> {
public:
    static constexpr const char* kStartScene = "01 Start";
    // The match's result log, written by the match end and read back here.
    static constexpr const char* kFileName = "/game.dat";
    static constexpr const char* kWinMessage = "You Win!";
    static constexpr const char* kNotSavedYet = "NOT SAVED YET";

    Label* gameMsg = nullptr;
    Label* unsavedMsg = nullptr;  // under the result, shown while the match end cannot be saved
    Label* p_score = nullptr;
    Label* d_score = nullptr;
    Image* avatar = nullptr;
    std::vector<const Sprite*> avatars;  // by the player's avatar index
    std::vector<Image*> stars;

    std::string gameMsgStr;  // line 1 of the log; empty until read

    void Start() override;
    void Update() override;

    void OnButton(int flag);
    void PlayClick();
    void ReplayGame();
    void LoadFromGameLog();
    void LoadSprites();
    void SetActiveStars(bool flag);

    // The log held all three lines; a shorter one never counts as a win.
    bool logComplete() const { return logComplete_; }

private:
    bool GoBack();
    bool leaving_ = false;
    bool logComplete_ = false;
    std::uint64_t matchEnd_ = 0;  // the record's changes up to the match end, this screen's result
};

}  // namespace vaults
