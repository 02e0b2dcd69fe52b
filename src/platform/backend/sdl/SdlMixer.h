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

#include <SDL_mixer.h>

#include <memory>

namespace vaults {

class Console;
class MixerLibrary;
struct AudioClip;

// Sound through SDL_mixer: each audio source plays on a mixer channel of its own. Without a
// sound device (or for a clip that cannot be read) a clip "plays" for its length, unheard.
// The mixer library is loaded and the device opened on a worker once the first frame is shown, so
// that frame waits for neither; what is played meanwhile starts once the device is open.
// A clip's first play reads it on a worker (a long tune takes longer to convert than a frame lasts)
// and starts it at the first frame after it is read; meanwhile its source counts as playing.
class SdlMixer {
public:
    using SourceKey = std::uintptr_t;

    // Frames mixed per buffer at 44.1 kHz: 46 ms, the latency of a tap's click. Half of it would
    // wake the audio thread twice as often, which is most of what a table at rest costs.
    static constexpr int kBufferFrames = 2048;

    explicit SdlMixer(Console& console, bool enabled = true);
    ~SdlMixer();
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    // Loads the library and opens the device on the worker (once; later calls do nothing).
    void Start();
    // Whether sound reaches a device (the dummy one included); waits for the device to be opened.
    bool open();  // starts the opening if it has not begun
    // Also starts the clips read since the last frame.
    void SetNow(double now);
    void SetConsole(Console& console) { console_ = &console; }

    void Play(SourceKey source, const AudioClip& clip, float volume, bool loop);
    void Stop(SourceKey source);
    void SetVolume(SourceKey source, float volume);
    bool IsPlaying(SourceKey source) const;
    // Holds every channel where it is, or lets them all go on.
    void Pause(bool paused);

    // Clips read and held (an unreadable one counts too).
    std::size_t clipsHeld() const { return chunks_.size(); }
    // Clips being read, for the frames to come.
    bool reading() const { return !reading_.empty(); }

    static constexpr int kChannels = 32;
    static constexpr int kMaxChannels = 256;
    // A clip this long or longer is a tune: held only while a source has it, as each decoded is megabytes.
    static constexpr float kTuneSeconds = 2;

private:
    // Frees a chunk through the loaded library.
    struct ChunkFree {
        void (*free)(Mix_Chunk*) = nullptr;
        void operator()(Mix_Chunk* chunk) const {
            if (chunk && free) free(chunk);
        }
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
    struct ObjectUnload {
        void operator()(void* object) const;
    };
    enum class Device { Opening, Open, Closed };

    // On the worker: the library loaded and the device opened; what to tell goes to opening_.
    void Open();
    // On the main loop, once the worker has opened the device (or failed to).
    void Opened();
    ChunkPtr LoadChunk(const std::string& path) const;
    int ChannelFor(SourceKey source);
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    void Read();
    // Whether a source has the clip as the last it played.
    bool Wanted(const AudioClip* clip) const;
    // Takes the clips the worker has read into chunks_, telling what could not be read.
    void TakeRead();

    // A play asked for while the device is being opened.
    struct Early {
        const AudioClip* clip;
        float volume;
        bool loop;
        double since;
    };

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
    Device device_ = Device::Closed;  // as the main loop last saw it
    std::unordered_map<SourceKey, Early> early_;
    bool pausedEarly_ = false;
    std::unique_ptr<MixerLibrary> mix_;         // set by the worker before it says the device is open
    std::unique_ptr<void, ObjectUnload> alsa_;  // held so that its quiet error handler stays set
    double now_ = 0;
    std::unordered_map<SourceKey, int> channelOf_;
    std::vector<SourceKey> ownerOf_;                         // by channel; 0 for a free channel
    std::unordered_map<const AudioClip*, ChunkPtr> chunks_;  // null: could not be read
    std::unordered_map<SourceKey, double> silentUntil_;
    std::unordered_set<const AudioClip*> reading_;
    std::unordered_map<SourceKey, const AudioClip*> clipOf_;  // the last each source played

    // Shared with the reader.
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable opened_;
    Device opening_ = Device::Opening;
    int channels_ = 0;
    std::vector<std::pair<bool, std::string>> openLog_;  // (an error, the line) for the main loop to tell
    std::deque<std::pair<const AudioClip*, std::string>> toRead_;
    std::vector<std::pair<const AudioClip*, ChunkPtr>> read_;
    std::unordered_map<const AudioClip*, std::string> readErrors_;
    std::unordered_map<SourceKey, Waiting> waiting_;
    bool paused_ = false;
    bool stop_ = false;
    std::thread reader_;  // last: stopped before the rest goes
};

}  // namespace vaults
