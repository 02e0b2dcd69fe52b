/*
 * Turns picture files into pixels on worker threads, at the size and angle asked. A job goes from
 * Push through jobs_ to a worker in Work, is made by Run without the lock, and waits in done_
 * until Take collects it; mutex_ guards both queues, busy_ and stop_. Run tries ReadScaled first
 * for a scaled, unturned picture, and otherwise reads the whole file with Read and then scales it
 * where needed. libpng reports errors by long jumps, so each helper that reads through it sets its
 * own landing point.
 */
#include "platform/backend/sdl/ImageDecoder.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace vaults {

namespace {

struct FileCloser {
    // unique_ptr calls its deleter only for a pointer that is not null, so a failed fopen does not
    // reach fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The sizes a scaled read works between, and the source pixels per target pixel.
struct RowScaler {
    int sourceW, sourceH, channels, w, h;
    float sx, sy;
};

// libpng's error handler must not return. The message goes to the string given to
// png_create_read_struct, which has to outlive the reader, and the jump lands at the latest
// setjmp, whose function must still be running.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// One target row, bilinear between two source rows: read(x, 0) and read(x, 1) give the pixel of the
// upper and the lower row as alpha, red, green, blue; ty is how far the row lies towards the lower.
template <class Read>
void BlendRow(Uint32* row, int w, float sx, int sourceW, float ty, Read&& read) {
    for (int x = 0; x < w; ++x) {
        // Pixel centres are matched, not corners: halving 200 pixels, target 0 lies at 0.5 * 2 -
        // 0.5 = 0.5, midway between source pixels 0 and 1. When enlarging, the outermost positions
        // fall outside the source, hence the clamp; at the right edge x1 repeats x0.
        const float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(sourceW - 1));
        const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sourceW - 1);
        const float tx = fx - static_cast<float>(x0);
        const auto a = read(x0, 0), b = read(x1, 0), c = read(x0, 1), d = read(x1, 1);
        Uint32 argb = 0;
        for (int i = 0; i < 4; ++i) {
            const float v = (a[i] * (1 - tx) + b[i] * tx) * (1 - ty) + (c[i] * (1 - tx) + d[i] * tx) * ty;
            // Alpha goes in first and ends in the top byte, as ARGB8888 has it: 255, 200, 0, 0
            // become 0xFFC80000. Adding 0.5 rounds to the nearest value.
            argb = argb << 8 | static_cast<Uint32>(std::clamp(v + 0.5f, 0.0f, 255.0f));
        }
        row[x] = argb;
    }
}

// Rows are read into a ring of two, and every target row is made once both its rows are in.
// Only plain data lives here: an error jumps back out of libpng to the setjmp below.
bool ScaleRows(png_structp png, const RowScaler& k, Uint8* ring, SDL_Surface& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    const std::size_t stride = static_cast<std::size_t>(k.sourceW) * static_cast<std::size_t>(k.channels);
    int have = 0;  // rows read so far
    for (int y = 0; y < k.h; ++y) {
        const float fy = std::clamp((static_cast<float>(y) + 0.5f) * k.sy - 0.5f, 0.0f, static_cast<float>(k.sourceH - 1));
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, k.sourceH - 1);
        const float ty = fy - static_cast<float>(y0);
        // libpng gives rows in order only, so rows between two target rows are read and
        // overwritten. From 100 rows to 10, target row 0 lies at 4.5: rows 0 to 5 are read,
        // leaving 4 in slot 0 and 5 in slot 1. y1 is always the last row read and y0 at most one
        // before it, so the ring holds both.
        while (have <= y1) {
            png_read_row(png, ring + static_cast<std::size_t>(have % 2) * stride, nullptr);
            ++have;
        }
        const Uint8* r0 = ring + static_cast<std::size_t>(y0 % 2) * stride;
        const Uint8* r1 = ring + static_cast<std::size_t>(y1 % 2) * stride;
        auto read = [&](const Uint8* row, int x) {
            const Uint8* q = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(k.channels);
            return std::array<float, 4>{k.channels == 4 ? static_cast<float>(q[3]) : 255.0f, static_cast<float>(q[0]),
                                        static_cast<float>(q[1]), static_cast<float>(q[2])};
        };
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out.pixels) + y * out.pitch);
        BlendRow(row, k.w, k.sx, k.sourceW, ty, [&](int x, int lower) { return read(lower ? r1 : r0, x); });
    }
    return true;
}

// Reads the header and sets the reading up for 8-bit RGB or RGBA rows; false when it cannot.
// libpng's read and info structures, freed together however the read ends.
struct PngReader {
    png_structp png;
    png_infop info;
    explicit PngReader(std::string& error)
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning)),
          info(png ? png_create_info_struct(png) : nullptr) {}
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() {
        png_structp p = png;
        png_infop i = info;
        // Either pointer may be null when creation failed; libpng accepts a null read structure,
        // and a null info is passed on as none at all.
        png_destroy_read_struct(&p, i ? &i : nullptr, nullptr);
    }
};

bool ReadHeader(png_structp png, png_infop info, int& width, int& height, int& channels, bool& interlaced) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const int type = png_get_color_type(png, info);
    // Together these calls bring the PNG kinds to 8 bits a channel and three or four channels: a
    // palette picture with a tRNS chunk comes out as RGBA, a 1-bit gray one without it as RGB.
    png_set_strip_16(png);
    png_set_packing(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (interlaced) png_set_interlace_handling(png);
    // The conversions must be asked for before this call, and the channels counted after it, so
    // that the count describes the converted rows and not the file's.
    png_read_update_info(png, info);
    channels = png_get_channels(png, info);
    return true;
}

// Every row of the picture at once (the only way for an interlaced one).
bool ReadAllRows(png_structp png, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

// A PNG file whole, as RGB24 or RGBA32 pixels; null with the reason when it cannot be read.
SdlSurfacePtr ReadPng(std::FILE* file, std::string& error) {
    std::string pngError;
    const PngReader reader(pngError);
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (!png || !info) {
        error = "out of memory";
        return nullptr;
    }
    png_init_io(png, file);
    // The caller has already read the eight signature bytes, so libpng must be told not to expect
    // them; the file has to stand right behind them.
    png_set_sig_bytes(png, 8);
    int width = 0, height = 0, channels = 0;
    bool interlaced = false;
    if (!ReadHeader(png, info, width, height, channels, interlaced) || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) {
        error = pngError.empty() ? "a PNG file of a kind not drawn here" : "a damaged PNG file (" + pngError + ")";
        return nullptr;
    }
    SdlSurfacePtr out(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, channels * 8, channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24));
    if (!out) {
        error = SDL_GetError();
        return nullptr;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // Steps by pitch, since SDL may pad rows: 5 RGB24 pixels fill 15 bytes, and a row aligned to 4
    // takes 16.
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = static_cast<png_bytep>(out->pixels) + y * out->pitch;
    if (!ReadAllRows(png, rows.data())) {
        error = "a damaged PNG file (" + pngError + ")";
        return nullptr;
    }
    return out;
}

}  // namespace

SdlSurfacePtr ImageDecoder::ReadScaled(const std::string& path, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return nullptr;  // the full read gives the reason
    png_byte signature[8];
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) return nullptr;
    std::string pngError;
    const PngReader reader(pngError);
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (!png || !info) return nullptr;
    png_init_io(png, file.get());
    png_set_sig_bytes(png, 8);
    int width = 0, height = 0, channels = 0;
    bool interlaced = false;
    // The rows of an interlaced picture are complete only after the last pass, which a ring of two
    // rows cannot wait for.
    if (!ReadHeader(png, info, width, height, channels, interlaced) || interlaced || width <= 0 || height <= 0 ||
        (channels != 3 && channels != 4))
        return nullptr;
    SdlSurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    // Allocated here and passed as a bare pointer, so an error jump inside ScaleRows leaves the
    // cleanup to this function.
    std::vector<Uint8> ring(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) * 2);
    const RowScaler k{width,
                      height,
                      channels,
                      w,
                      h,
                      static_cast<float>(width) / static_cast<float>(w),
                      static_cast<float>(height) / static_cast<float>(h)};
    // A damaged file is left to the full read, which names what is wrong with it.
    if (!ScaleRows(png, k, ring.data(), *out)) return nullptr;
    return out;
}

ImageDecoder::ImageDecoder(std::function<void()> wake, int workers) : wake_(std::move(wake)) {
    // A count of zero or less still starts one worker, or pushed jobs would wait for ever.
    for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { Work(); });
}

// Waiting jobs are dropped, but one being read is finished before its thread can be joined, so
// this may block for a whole decode. wake_ may still be called until the joins are done, so what
// it uses must last that long.
ImageDecoder::~ImageDecoder() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    ready_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void ImageDecoder::Push(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

std::vector<ImageDecoder::Done> ImageDecoder::Take() {
    std::lock_guard lock(mutex_);
    std::vector<Done> out;
    out.swap(done_);
    return out;
}

void ImageDecoder::PutBack(Done done) {
    std::lock_guard lock(mutex_);
    done_.push_back(std::move(done));
}

std::size_t ImageDecoder::pending() const {
    std::lock_guard lock(mutex_);
    // A job is counted in one of the three from Push until Take, so zero means nothing is queued,
    // being read or waiting to be collected.
    return jobs_.size() + busy_ + done_.size();
}

void ImageDecoder::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
        }
        Done done = Run(job);
        {
            std::lock_guard lock(mutex_);
            // Under the same lock as the push to done_, so pending() cannot find the job in
            // neither place.
            --busy_;
            if (stop_) return;
            done_.push_back(std::move(done));
        }
        // Called after the lock is released, so wake_ may itself call Take or pending without a
        // deadlock.
        if (wake_) wake_();
    }
}

ImageDecoder::Done ImageDecoder::Run(const Job& job) {
    Done done;
    done.id = job.id;
    const bool scaled = job.w > 0 && job.h > 0;
    if (scaled && job.angle == 0) {
        done.picture = ReadScaled(job.path, job.w, job.h);
        if (done.picture) {
            done.opaque = Opaque(*done.picture);
            return done;
        }
    }
    // A scaled, unturned picture may stay in the file's format, as ScaleToArgb converts while it
    // scales; Resize, and a picture handed over as it is, need ARGB8888.
    SdlSurfacePtr source = Read(job.path, done.error, !scaled || job.angle != 0);
    if (!source) return done;
    if (!scaled || (job.w == source->w && job.h == source->h && job.angle == 0 && source->format->format == SDL_PIXELFORMAT_ARGB8888)) {
        done.picture = std::move(source);
    } else if (job.angle == 0) {
        // Straight from the file's own format to the size drawn: no full-size copy in between.
        done.picture = ScaleToArgb(*source, job.w, job.h);
    } else {
        done.picture = Resize(*source, job.w, job.h, job.angle);
    }
    if (!done.picture && done.error.empty()) done.error = SDL_GetError();
    if (done.picture) done.opaque = job.angle == 0 && Opaque(*done.picture);
    return done;
}

SdlSurfacePtr ImageDecoder::ScaleToArgb(SDL_Surface& source, int w, int h) {
    const SDL_PixelFormat& f = *source.format;
    const int bpp = f.BytesPerPixel;
    // The blending below reads 3- or 4-byte pixels through the channel masks. Other sources, such
    // as indexed or 16-bit ones, are converted to ARGB8888 first and stretched by SDL.
    if (w <= 0 || h <= 0 || (bpp != 3 && bpp != 4) || SDL_ISPIXELFORMAT_INDEXED(f.format)) {
        SdlSurfacePtr argb(SDL_ConvertSurfaceFormat(&source, SDL_PIXELFORMAT_ARGB8888, 0));
        return argb ? Resize(*argb, w, h, 0) : nullptr;
    }
    SdlSurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    auto channel = [](Uint32 p, Uint32 mask, Uint8 shift, Uint8 loss) -> float {
        return mask ? static_cast<float>(((p & mask) >> shift) << loss) : 255.0f;
    };
    auto read = [&](int x, int y) {
        const Uint8* q = static_cast<const Uint8*>(source.pixels) + y * source.pitch + x * bpp;
        Uint32 p = 0;
        if (bpp == 4) {
            std::memcpy(&p, q, 4);
        } else {
            // Copying four bytes could run past the end of the row at the last pixel, so three are
            // put together, the first one lowest.
            p = static_cast<Uint32>(q[0]) | static_cast<Uint32>(q[1]) << 8 | static_cast<Uint32>(q[2]) << 16;
        }
        return std::array<float, 4>{channel(p, f.Amask, f.Ashift, f.Aloss), channel(p, f.Rmask, f.Rshift, f.Rloss),
                                    channel(p, f.Gmask, f.Gshift, f.Gloss), channel(p, f.Bmask, f.Bshift, f.Bloss)};
    };
    const float sx = static_cast<float>(source.w) / static_cast<float>(w), sy = static_cast<float>(source.h) / static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        // Bilinear between the four source pixels around each target pixel's centre.
        const float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(source.h - 1));
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, source.h - 1);
        const float ty = fy - static_cast<float>(y0);
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        BlendRow(row, w, sx, source.w, ty, [&](int x, int lower) { return read(x, lower ? y1 : y0); });
    }
    return out;
}

SdlSurfacePtr ImageDecoder::Read(const std::string& path, std::string& error, bool argb) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    png_byte signature[8];
    const bool isPng = std::fread(signature, 1, 8, file.get()) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    SdlSurfacePtr surface;
    if (isPng) {
        surface = ReadPng(file.get(), error);
    } else {
        // Not a PNG: SDL itself reads BMP files, and names what else is wrong.
        file.reset();
        surface.reset(SDL_LoadBMP(path.c_str()));
        if (!surface) error = std::string("neither a PNG nor a BMP file (") + SDL_GetError() + ")";
    }
    if (!surface) return nullptr;
    // One pixel format for every sprite: the one the software renderer blends fastest.
    if (argb && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!surface) error = SDL_GetError();
    }
    return surface;
}

SdlSurfacePtr ImageDecoder::Resize(SDL_Surface& source, int w, int h, int angle) {
    SdlSurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    // SDL stretches only between surfaces of the same 32-bit format, so the source must be
    // ARGB8888 already.
    if (!scaled || SDL_SoftStretchLinear(&source, nullptr, scaled.get(), nullptr) != 0) return nullptr;
    // An angle of 90 is 22.5 degrees. Turning comes after scaling, so w and h are the size before
    // the turn, and the result may be larger.
    if (angle != 0) scaled = Turned(*scaled, static_cast<float>(angle) / 4);
    return scaled;
}

bool ImageDecoder::Opaque(SDL_Surface& s) {
    if (!s.format->Amask) return true;
    SDL_LockSurface(&s);
    bool opaque = true;
    for (int y = 0; y < s.h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] & s.format->Amask) != s.format->Amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(&s);
    return opaque;
}

SdlSurfacePtr ImageDecoder::Turned(SDL_Surface& source, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180, c = std::cos(a), s = std::sin(a);
    const float sw = static_cast<float>(source.w), sh = static_cast<float>(source.h);
    // The box around the turned corners, rounded up: 100 by 100 at 45 degrees spans 70.7 + 70.7 =
    // 141.4, so 142 each way.
    const int w = static_cast<int>(std::ceil(std::abs(sw * c) + std::abs(sh * s)));
    const int h = static_cast<int>(std::ceil(std::abs(sw * s) + std::abs(sh * c)));
    SdlSurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    auto pixel = [&](int x, int y) -> Uint32 {
        if (x < 0 || y < 0 || x >= source.w || y >= source.h) return 0;
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) + y * source.pitch)[x];
    };
    const float ocx = static_cast<float>(w) / 2, ocy = static_cast<float>(h) / 2;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            // Back from the turned picture to the source, sampled between its four nearest pixels.
            const float dx = static_cast<float>(x) + 0.5f - ocx, dy = static_cast<float>(y) + 0.5f - ocy;
            // The inverse turn, with both centres taken as the origin. The half pixels lead from
            // index to pixel centre and back, so at 0 degrees sx equals x.
            const float sx = dx * c + dy * s + sw / 2 - 0.5f, sy = -dx * s + dy * c + sh / 2 - 0.5f;
            // floor and not a plain cast, which rounds towards zero: -0.3 has to give -1, so that
            // fx is 0.7 and the first column fades in from outside.
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
            const Uint32 p[4] = {pixel(x0, y0), pixel(x0 + 1, y0), pixel(x0, y0 + 1), pixel(x0 + 1, y0 + 1)};
            const float wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            // Weighted by alpha, so the clear outside does not darken the edges.
            float alpha = 0, r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                const float pa = static_cast<float>(p[i] >> 24) * wt[i];
                alpha += pa;
                r += pa * static_cast<float>((p[i] >> 16) & 255);
                g += pa * static_cast<float>((p[i] >> 8) & 255);
                b += pa * static_cast<float>(p[i] & 255);
            }
            // This would round to alpha 0 anyway, and the division below needs alpha above 0.
            if (alpha < 0.5f) {
                row[x] = 0;
                continue;
            }
            auto byte = [](float v) { return static_cast<Uint32>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
            // Dividing by alpha takes the weighting out again: a solid pixel of red 200 covering
            // half gives alpha 127.5 and r 25500, so red stays 200 while alpha is stored as 128.
            row[x] = (byte(alpha) << 24) | (byte(r / alpha) << 16) | (byte(g / alpha) << 8) | byte(b / alpha);
        }
    }
    return out;
}

}  // namespace vaults
