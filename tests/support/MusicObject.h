#pragma once
// The music object a boot scene holds in the game, for tests that need the tones and tunes.
#include <vector>

#include "menus/MusicManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"

namespace vaults::testing {

inline MusicManager& AddMusicObject(Scene& s, std::vector<const AudioClip*> music, std::vector<const AudioClip*> tones) {
    SceneObject& o = s.CreateObject("Music");
    auto& musicSource = o.AddComponent<AudioSource>();
    auto& clickSource = o.AddComponent<AudioSource>();
    auto& m = o.AddComponent<MusicManager>();
    m.musicClips = std::move(music);
    m.musicSource = &musicSource;
    m.clickSource = &clickSource;
    m.clips = std::move(tones);
    return m;
}

}  // namespace vaults::testing
