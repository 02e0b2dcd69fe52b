#include "profile/OptionsController.h"

#include "menus/MusicManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "profile/FourColourOption.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {

using P = PlayerPrefsManager;

void OptionsController::Awake() {
    // The music lives in the splash scene and is kept across loads, so it is rarely in this scene.
    if (!musicManager) musicManager = scene().FindObjectOfType<MusicManager>();
    if (!musicManager) musicManager = MusicManager::m_manager;
    if (!musicManager) console().Warning("Options: no MusicManager; the music volume cannot be previewed");
    if (volSlider) volSlider->SetValue(P::GetMasterVolume());
    if (sfxSlider) sfxSlider->SetValue(P::GetSfxVolume());
}

void OptionsController::Update() {
    if (volSlider) SetMusicVolume(volSlider->value());
}

void OptionsController::SetMusicVolume(float volume) {
    if (musicManager && musicManager->musicSource) musicManager->musicSource->SetVolume(volume);
}

void OptionsController::Save() {
    auto saved = P::BeginTransaction();  // both volumes and the deck in one write
    if (volSlider) P::SetMasterVolume(volSlider->value());
    if (sfxSlider) P::SetSfxVolume(sfxSlider->value());
    if (fourColour) fourColour->Store();
    if (volSlider) SetMusicVolume(volSlider->value());
}

void OptionsController::Set2Default() {
    auto saved = P::BeginTransaction();  // both volumes in one write
    P::SetMasterVolume(kDefaultVolume);
    if (volSlider) volSlider->SetValue(kDefaultVolume);
    P::SetSfxVolume(kDefaultVolume);
    if (sfxSlider) sfxSlider->SetValue(kDefaultVolume);
    console().Log("Default Set");
}

void OptionsController::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
