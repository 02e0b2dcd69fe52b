/*
 * Plays one clip per scene on one source and short interface tones on another. Each scene load
 * runs OnLevelFinishedLoading, which picks the clip by the active scene's build index. The static
 * calls reach the instance through m_manager, set in Awake, and do nothing while it is null.
 */
#include "menus/MusicManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {

MusicManager* MusicManager::m_manager = nullptr;

void MusicManager::Awake() {
    m_manager = this;
    engine().DontDestroyOnLoad(gameObject());
    console().Log("MusicManager: \"" + gameObject().name() + "\" stays loaded across scenes");
}

void MusicManager::OnEnable() {
    // The callback holds this, so the id is kept for OnDestroy to remove it before the object is
    // gone.
    listeners_.push_back(engine().AddSceneLoadedListener([this](Scene&) { OnLevelFinishedLoading(); }));
}

void MusicManager::OnDestroy() {
    for (int id : listeners_) engine().RemoveSceneLoadedListener(id);
    listeners_.clear();
    // If another instance has since taken over in Awake, its pointer is left alone.
    if (m_manager == this) m_manager = nullptr;
}

void MusicManager::OnLevelFinishedLoading() {
    Scene* active = engine().activeScene();
    if (!active || !musicSource) return;
    const int index = active->buildIndex();
    // A scene with no clip leaves the source as it was: with 4 clips, index 4 returns here and the
    // earlier music is not replaced.
    if (index < 0 || index >= static_cast<int>(musicClips.size()) || !musicClips[static_cast<std::size_t>(index)]) return;
    musicSource->volume = PlayerPrefsManager::GetMasterVolume();
    musicSource->clip = musicClips[static_cast<std::size_t>(index)];
    if (index == 0 || index == 3) {
        console().Log("Disabled Music Loop");
        musicSource->loop = false;
    } else {
        console().Log("Enabled Music Loop" + std::to_string(index));
        musicSource->loop = true;
    }
    musicSource->Play();
}

void MusicManager::Play(int index) {
    if (!clickSource || index < 0 || index >= static_cast<int>(clips.size())) return;
    clickSource->clip = clips[static_cast<std::size_t>(index)];
    // Read at each play, so a changed setting takes effect from the next tone.
    clickSource->volume = PlayerPrefsManager::GetSfxVolume();
    clickSource->loop = false;
    clickSource->Play();
}

void MusicManager::PlayClick() {
    if (m_manager) m_manager->Play(0);
}

void MusicManager::PlayErrorTone() {
    if (m_manager) m_manager->Play(1);
}

void MusicManager::PlaySuccessTone() {
    if (m_manager) m_manager->Play(2);
}

void MusicManager::PlayEndGame(int index) {
    // The end tune takes over the music source, so it replaces the scene's music until a later
    // load sets a new clip.
    if (!m_manager || !m_manager->musicSource) return;
    auto& clips = m_manager->musicClips;
    if (index < 0 || index >= static_cast<int>(clips.size()) || !clips[static_cast<std::size_t>(index)]) return;
    AudioSource& src = *m_manager->musicSource;
    src.clip = clips[static_cast<std::size_t>(index)];
    src.volume = PlayerPrefsManager::GetSfxVolume();
    src.loop = false;
    src.Play();
}

void MusicManager::SetVolume(float volume) {
    if (musicSource) musicSource->SetVolume(volume);
}

}  // namespace vaults
