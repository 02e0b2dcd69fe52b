/*
 * Sends play, stop and volume calls to the engine's backend, with the component's own address as
 * the key that tells the sources apart.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace vaults {

namespace {
Backend::SourceKey SourceOf(const AudioSource* s) { return reinterpret_cast<Backend::SourceKey>(s); }
}  // namespace

void AudioSource::Play() {
    if (!clip) {
        console().Warning("Audio source on '" + gameObject().name() + "' has no clip to play");
        return;
    }
    engine().backend().PlayClip(SourceOf(this), *clip, std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::Stop() { engine().backend().StopClip(SourceOf(this)); }

bool AudioSource::isPlaying() const { return engine().backend().IsPlaying(SourceOf(this)); }

void AudioSource::SetVolume(float v) {
    // The field keeps the value as given while the backend gets it clamped: 1.5 is stored but
    // plays at 1.0.
    volume = v;
    engine().backend().SetVolume(SourceOf(this), std::clamp(v, 0.0f, 1.0f));
}

}  // namespace vaults
