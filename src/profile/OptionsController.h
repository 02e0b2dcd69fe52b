#pragma once
#include "platform/core/Component.h"

namespace vaults {

class FourColourOption;
class MusicManager;
class Slider;

// The settings window: the music volume is heard as the slider moves and both volumes are saved
// on demand.
class OptionsController : public ComponentBase<OptionsController> {
public:
    Slider* volSlider = nullptr;
    Slider* sfxSlider = nullptr;
    MusicManager* musicManager = nullptr;    // found when created
    FourColourOption* fourColour = nullptr;  // saved with the volumes when the window has it

    static constexpr float kDefaultVolume = 0.5f;

    void Awake() override;
    void Update() override;

    void Save();
    void Set2Default();
    void PlayClick();

private:
    void SetMusicVolume(float volume);
};

}  // namespace vaults
