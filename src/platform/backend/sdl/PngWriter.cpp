/*
 * Turns an SDL surface into an 8-bit RGBA PNG on disk. Write converts the pixels, opens the file
 * and sets up libpng, then WriteRows does the encoding. When libpng fails it calls OnPngError,
 * which leaves its message in Write's pngError and jumps back into WriteRows, so Write sees a
 * plain false and does all the cleanup.
 */
#include "platform/backend/sdl/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend/sdl/SdlDeleter.h"

namespace vaults {

namespace {

void OnPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // libpng requires that its error handler does not return.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Only plain data lives here: an error jumps back out of libpng to the setjmp.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, int w, int h, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool PngWriter::Write(SDL_Surface& surface, const std::string& path, std::string& error) {
    SdlSurfacePtr rgba(SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string pngError;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok) {
        // Owned here rather than in WriteRows, so the jump skips no destructor.
        std::vector<png_bytep> rows(static_cast<std::size_t>(rgba->h));
        // Steps by pitch, since a row may be padded beyond its pixels.
        for (int y = 0; y < rgba->h; ++y) rows[static_cast<std::size_t>(y)] = static_cast<png_bytep>(rgba->pixels) + y * rgba->pitch;
        ok = WriteRows(png, info, file, rgba->w, rgba->h, rows.data());
    }
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here; an earlier
    // libpng message is kept.
    if (std::fclose(file) != 0 && ok) {
        pngError = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        error = "cannot write " + path + (pngError.empty() ? std::string() : ": " + pngError);
        // Leaves no half-written picture behind.
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace vaults
