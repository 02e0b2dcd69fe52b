/*
 * Plays table effects by index through one audio source, taking the clips from a shared instance
 * found at start.
 */
#include "table/GameSounds.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace vaults {

GameSounds* GameSounds::sounds = nullptr;

void GameSounds::Start() {
    sounds = scene().FindObjectOfType<GameSounds>();
    audioSource = GetComponent<AudioSource>();
}

void GameSounds::OnDestroy() {
    // Clears the shared pointer only if it still names this object, so another instance's
    // registration survives.
    if (sounds == this) sounds = nullptr;
}

void GameSounds::Play(int index) {
    if (!audioSource || !sounds || index < 0 || index >= static_cast<int>(sounds->audioClips.size())) return;
    audioSource->clip = sounds->audioClips[static_cast<std::size_t>(index)];
    audioSource->volume = 1.0f;
    audioSource->Play();
}

}  // namespace vaults
