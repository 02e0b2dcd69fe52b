#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/SdlDeleter.h"

namespace vaults {

class Console;
struct AudioClip;

// Sound through SDL_mixer: each audio source plays on a mixer channel of its own. Without a
// sound device (or for a clip that cannot be read) a clip "plays" for its length, unheard.
class SdlMixer {
public:
    using SourceKey = std::uintptr_t;

    explicit SdlMixer(Console& console, bool enabled = true);
    ~SdlMixer();
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    bool open() const { return open_; }
    void SetNow(double now) { now_ = now; }
    void SetConsole(Console& console) { console_ = &console; }

    void Play(SourceKey source, const AudioClip& clip, float volume, bool loop);
    void Stop(SourceKey source);
    void SetVolume(SourceKey source, float volume);
    bool IsPlaying(SourceKey source) const;
    // Holds every channel where it is, or lets them all go on.
    void Pause(bool paused);

    static constexpr int kChannels = 32;
    static constexpr int kMaxChannels = 256;

private:
    bool Open();
    int ChannelFor(SourceKey source);
    Mix_Chunk* ChunkFor(const AudioClip& clip);

    Console* console_;
    bool open_ = false;
    double now_ = 0;
    std::unordered_map<SourceKey, int> channelOf_;
    std::vector<SourceKey> ownerOf_;  // by channel; 0 for a free channel
    std::unordered_map<const AudioClip*, SdlChunkPtr> chunks_;  // null: could not be read
    std::unordered_map<SourceKey, double> silentUntil_;
};

}  // namespace vaults
