/*
 * Checks the reading, scaling and writing of pictures by making files in a temporary folder and
 * comparing surfaces byte for byte. Pattern draws the source picture, a save call puts it on disk,
 * a reader brings it back and SamePixels compares the two. Files that are cut short, of the wrong
 * kind or absent must give an empty pointer, and the full read must also put a reason in the error
 * string.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend/sdl/ImageDecoder.h"
#include "platform/backend/sdl/PngWriter.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

// A picture with a gradient, a hard edge and (for formats with alpha) a clear corner.
SdlSurfacePtr Pattern(int w, int h, Uint32 format) {
    SdlSurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division sets the corner: at 37 × 23 it is 9 × 5 pixels, while a picture one
            // row high has h / 4 = 0 and so no clear pixel.
            const Uint8 a = x < w / 4 && y < h / 4 ? 0 : 255;
            const Uint32 p =
                SDL_MapRGBA(s->format, static_cast<Uint8>(x * 255 / w), static_cast<Uint8>(y * 255 / h), x > w / 2 ? 230 : 20, a);
            // Pitch counts bytes and may exceed w * 4, so the row is found on a byte pointer
            // before the cast to 32-bit pixels.
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = p;
        }
    // One loop draws for all formats in RGBA32; converting to RGB24 then drops the alpha channel,
    // and the clear corner with it.
    if (format == SDL_PIXELFORMAT_RGBA32) return s;
    return SdlSurfacePtr(SDL_ConvertSurfaceFormat(s.get(), format, 0));
}

// Needs 4 bytes a pixel: with RGB24 the w * 4 length would run past the end of the pixels. The
// formats must agree as well, since the same bytes in another channel order are other colours.
bool SamePixels(SDL_Surface& a, SDL_Surface& b) {
    if (a.w != b.w || a.h != b.h || a.format->format != b.format->format) return false;
    // Row by row, because the pitches may differ and padding bytes are no part of the picture.
    for (int y = 0; y < a.h; ++y)
        if (std::memcmp(static_cast<Uint8*>(a.pixels) + y * a.pitch, static_cast<Uint8*>(b.pixels) + y * b.pitch,
                        static_cast<std::size_t>(a.w) * 4) != 0)
            return false;
    return true;
}

// Scaling while the rows are read gives the very pixels of the full read scaled afterwards.
TEST(ImageDecoderTest, APngScaledWhileReadMatchesTheFullReadScaled) {
    struct Case {
        const char* name;
        Uint32 format;
        int w, h, toW, toH;
    };
    // clang-format off
    const Case cases[] = {
        {"rgba_down", SDL_PIXELFORMAT_RGBA32, 216, 384, 61, 109},
        {"rgb_down", SDL_PIXELFORMAT_RGB24, 216, 384, 100, 177},
        {"rgba_up", SDL_PIXELFORMAT_RGBA32, 40, 30, 97, 71},
        {"rgb_same", SDL_PIXELFORMAT_RGB24, 64, 48, 64, 48},
        {"one_row", SDL_PIXELFORMAT_RGBA32, 50, 1, 20, 3},
    };
    // clang-format on
    const test::TempDir folder;  // its own: test programs of other build trees run at the same time
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(std::string(c.name) + ".png");
        SdlSurfacePtr picture = Pattern(c.w, c.h, c.format);
        ASSERT_TRUE(picture);
        ASSERT_EQ(IMG_SavePNG(picture.get(), path.c_str()), 0) << IMG_GetError();
        std::string error;
        SdlSurfacePtr full = ImageDecoder::Read(path, error, false);
        ASSERT_TRUE(full) << error;
        SdlSurfacePtr expected = ImageDecoder::ScaleToArgb(*full, c.toW, c.toH);
        SdlSurfacePtr streamed = ImageDecoder::ReadScaled(path, c.toW, c.toH);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(streamed);
        // There is no tolerance, so both ways of scaling must round alike.
        EXPECT_TRUE(SamePixels(*expected, *streamed));
        std::remove(path.c_str());
    }
}

// Files the row reader cannot take are left to the full read, which names what is wrong.
TEST(ImageDecoderTest, AFileTheRowReaderCannotTakeIsLeftToTheFullRead) {
    const test::TempDir folder;
    const std::string good = folder.File("whole.png");
    SdlSurfacePtr picture = Pattern(80, 60, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(IMG_SavePNG(picture.get(), good.c_str()), 0) << IMG_GetError();
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = folder.File("cut.png"), bmp = folder.File("picture.bmp");
    // The temporary stream closes at the end of the statement, so the half file is flushed before
    // a reader opens it. Its start is still a PNG, but its end is gone.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    ASSERT_EQ(SDL_SaveBMP(picture.get(), bmp.c_str()), 0);
    for (const std::string& path : {cut, bmp, folder.File("missing.png")}) {
        SCOPED_TRACE(path);
        // ReadScaled takes no error string, so an empty pointer is all it reports.
        EXPECT_FALSE(ImageDecoder::ReadScaled(path, 40, 30));
    }
    std::remove(good.c_str());
    std::remove(cut.c_str());
    std::remove(bmp.c_str());
}

// What the game writes (screenshots) it reads back pixel for pixel; what it cannot read has a reason.
TEST(ImageDecoderTest, AWrittenPictureReadsBackAndAnUnreadableOneIsNamed) {
    // ARGB8888 is also the format Read must return below, since SamePixels refuses a different
    // one.
    SdlSurfacePtr picture = Pattern(37, 23, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(picture);
    const test::TempDir folder;
    const std::string png = folder.File("written.png"), bmp = folder.File("full.bmp");
    std::string error;
    ASSERT_TRUE(PngWriter::Write(*picture, png, error)) << error;
    ASSERT_EQ(SDL_SaveBMP(picture.get(), bmp.c_str()), 0);
    for (const std::string& path : {png, bmp}) {
        SCOPED_TRACE(path);
        SdlSurfacePtr back = ImageDecoder::Read(path, error, true);
        ASSERT_TRUE(back) << error;
        EXPECT_TRUE(SamePixels(*picture, *back));
    }
    // The folder does not exist, so the file cannot be created and Write must return false with
    // its reason.
    EXPECT_FALSE(PngWriter::Write(*picture, folder.File("no-such-folder/shot.png"), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;

    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = folder.File("cut.png"), text = folder.File("text.png");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    std::ofstream(text) << "not a picture";
    // The reasons tell three failures apart: decoding stops part way, the content matches neither
    // format, or the file does not open.
    const struct {
        std::string path;
        const char* reason;
    } bad[] = {{cut, "damaged PNG"}, {text, "neither a PNG nor a BMP"}, {folder.File("none.png"), "cannot open"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.path);
        // Cleared so that a reason left by the file before cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(ImageDecoder::Read(c.path, error, true));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    for (const std::string& path : {png, bmp, cut, text}) std::remove(path.c_str());
}

}  // namespace
}  // namespace vaults
