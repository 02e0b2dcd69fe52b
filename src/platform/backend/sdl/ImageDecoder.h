#pragma once
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/sdl/SdlDeleter.h"

namespace vaults {

// Reads and scales images off the main loop: a table-sized picture takes longer to decode than
// a frame lasts. Each job owns its pixels from file to result, so no surface is shared.
class ImageDecoder {
public:
    struct Job {
        std::uint64_t id = 0;
        std::string path;
        int w = 0, h = 0;  // 0: the picture at its own size
        int angle = 0;     // quarter degrees, clockwise
    };
    struct Done {
        std::uint64_t id = 0;
        SdlSurfacePtr picture;  // ARGB8888, at the size asked; null when the file could not be read
        bool opaque = false;    // no pixel of the picture lets anything through
        std::string error;
    };

    // wake is called from a worker when a job is done (to end the main loop's wait). One worker
    // by default: two table-sized pictures read at once would double the peak of memory.
    explicit ImageDecoder(std::function<void()> wake, int workers = 1);
    ~ImageDecoder();
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    void Push(Job job);
    // The jobs finished since the last call.
    std::vector<Done> Take();
    // Hands a finished job back, to be taken again later.
    void PutBack(Done done);
    std::size_t pending() const;

    // The file's pixels, as ARGB8888 when argb (else in the file's own format); null with the reason in error.
    static SdlSurfacePtr Read(const std::string& path, std::string& error, bool argb = true);
    // A PNG file scaled to w × h ARGB8888 pixels as its rows are read, so the whole picture is
    // never held at its own size; null when the file needs the full read (not a PNG, interlaced, damaged).
    static SdlSurfacePtr ReadScaled(const std::string& path, int w, int h);
    // source, in any 24- or 32-bit format, smoothly scaled to w × h ARGB8888 pixels.
    static SdlSurfacePtr ScaleToArgb(SDL_Surface& source, int w, int h);
    // source scaled to w × h and turned by angle quarter degrees about its centre (then covering
    // the turned picture's box); null when it cannot be made.
    static SdlSurfacePtr Resize(SDL_Surface& source, int w, int h, int angle);
    static SdlSurfacePtr Turned(SDL_Surface& source, float degrees);
    static bool Opaque(SDL_Surface& s);

private:
    void Work();
    static Done Run(const Job& job);

    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    std::size_t busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace vaults
