#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace vaults {

namespace {
Backend::SourceKey Key(const AudioSource* s) { return reinterpret_cast<Backend::SourceKey>(s); }
}  // namespace

void AudioSource::Play() {
    if (!clip) {
        console().Warning("Audio source on '" + gameObject().name() + "' has no clip to play");
        return;
    }
    engine().backend().PlayClip(Key(this), *clip, std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::Stop() { engine().backend().StopClip(Key(this)); }

bool AudioSource::isPlaying() const { return engine().backend().IsPlaying(Key(this)); }

void AudioSource::SetVolume(float v) {
    volume = v;
    engine().backend().SetVolume(Key(this), std::clamp(v, 0.0f, 1.0f));
}

}  // namespace vaults
