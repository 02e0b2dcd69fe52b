#pragma once
#include "platform/core/AudioClip.h"
#include "platform/core/Component.h"

namespace vaults {

// Plays one clip at a time; a new Play cuts off the clip before it.
class AudioSource : public ComponentBase<AudioSource> {
public:
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
    bool loop = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    // Changes the volume of what is playing now as well.
    void SetVolume(float v);
    void OnDestroy() override { Stop(); }
};

}  // namespace vaults
