/*
 * Replaces sound with bookkeeping: PlayClip gives each source an end time and a volume, and
 * IsPlaying compares that end with now_.
 */
#include "platform/backend/headless/HeadlessBackend.h"

#include <limits>

#include "platform/core/AudioClip.h"

namespace vaults {

void HeadlessBackend::PlayClip(SourceKey source, const AudioClip& clip, float volume, bool loop) {
    if (recording_) plays_.push_back(Play{now_, source, clip.name, volume, loop});
    // A 2 second clip started at 10 runs until 12; a loop gets infinity, which now_ does not
    // reach.
    const double until = loop ? std::numeric_limits<double>::infinity() : now_ + clip.length;
    playing_[source] = Playing{until, volume};
}

void HeadlessBackend::SetVolume(SourceKey source, float volume) {
    if (auto it = playing_.find(source); it != playing_.end()) it->second.volume = volume;
}

bool HeadlessBackend::IsPlaying(SourceKey source) const {
    auto it = playing_.find(source);
    // An entry can outlast its clip, so being in the map is not enough.
    return it != playing_.end() && now_ < it->second.until;
}

float HeadlessBackend::VolumeOf(SourceKey source) const {
    auto it = playing_.find(source);
    return it == playing_.end() ? 0.0f : it->second.volume;
}

}  // namespace vaults
