#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/backend/sdl/SdlDeleter.h"

namespace vaults {

class Console;
struct AudioClip;

// Sound through SDL_mixer: each audio source plays on a mixer channel of its own. Without a
// sound device (or for a clip that cannot be read) a clip "plays" for its length, unheard.
// A clip's first play reads it on a worker (a long tune takes longer to convert than a frame lasts)
// and starts it at the first frame after it is read; meanwhile its source counts as playing.
class SdlMixer {
public:
    using SourceKey = std::uintptr_t;

    explicit SdlMixer(Console& console, bool enabled = true);
    ~SdlMixer();
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    bool open() const { return open_; }
    // Also starts the clips read since the last frame.
    void SetNow(double now);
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
    void Read();

    // A source whose clip is being read: its channel is taken, the worker starts it once read.
    struct Waiting {
        const AudioClip* clip;
        int channel;
        bool loop;
        double since;         // the frame time it was asked at
        bool failed = false;  // the clip could not be read: it "plays" for its length, unheard
    };

    Console* console_;
    bool open_ = false;
    double now_ = 0;
    std::unordered_map<SourceKey, int> channelOf_;
    std::vector<SourceKey> ownerOf_;  // by channel; 0 for a free channel
    std::unordered_map<const AudioClip*, SdlChunkPtr> chunks_;  // null: could not be read
    std::unordered_map<SourceKey, double> silentUntil_;
    std::unordered_set<const AudioClip*> reading_;

    // Shared with the reader.
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::pair<const AudioClip*, std::string>> toRead_;
    std::vector<std::pair<const AudioClip*, SdlChunkPtr>> read_;
    std::unordered_map<const AudioClip*, std::string> readErrors_;
    std::unordered_map<SourceKey, Waiting> waiting_;
    bool paused_ = false;
    bool stop_ = false;
    std::thread reader_;  // last: stopped before the rest goes
};

}  // namespace vaults
