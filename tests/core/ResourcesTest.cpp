/*
 * Checks that images and audio clips are found by extensionless paths below a root folder, with
 * sizes and lengths taken from the files themselves. Images and the damaged clip are made in
 * temporary folders, while the sound lengths are checked against the project's assets. The last
 * test covers the name ordering on which a folder's image order rests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Console.h"
#include "platform/core/Resources.h"

namespace vaults {
namespace {

TEST(ResourcesTest, AFolderOfImagesComesBackInNaturalOrderWithItsSizes) {
    const auto root = std::filesystem::temp_directory_path() / ("vaults-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sprites/Deck");
    // A PNG header is enough for the size: signature, IHDR length and type, width, height.
    const unsigned char head[24] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 150, 0, 0, 0, 210};
    // Written out of order, with numbers that plain text sorting would get wrong: it puts card_10
    // before card_2.
    for (int i : {10, 2, 0, 51, 1, 22})
        std::ofstream(root / "Sprites/Deck" / ("card_" + std::to_string(i) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(head), sizeof head);
    // Must be left out of the list, which would otherwise have seven names.
    std::ofstream(root / "Sprites/Deck/notes.txt") << "not an image";
    Console console;
    Resources res(console);
    res.SetRoot(root.string());
    const auto& faces = res.LoadAll("Sprites/Deck");
    std::vector<std::string> names;
    for (const Sprite* s : faces) names.push_back(s->name);
    EXPECT_EQ(names, (std::vector<std::string>{"card_0", "card_1", "card_2", "card_10", "card_22", "card_51"}));
    EXPECT_EQ(faces[0]->width, 150);
    EXPECT_EQ(faces[0]->height, 210);
    // The same address, not just equal content, so a reference kept by a caller still refers to
    // the list after a second call.
    EXPECT_EQ(&res.LoadAll("Sprites/Deck"), &faces);  // loaded once
    EXPECT_TRUE(res.LoadAll("Sprites/None").empty());
    // A missing image still gives a sprite that can be dereferenced. Its empty path and the
    // console message are what tell it apart.
    EXPECT_EQ(res.Load("Sprites/missing")->path, "");
    EXPECT_TRUE(console.Contains("Missing image resource: Sprites/missing"));
    std::filesystem::remove_all(root);
}

// The generator's sounds are Ogg Vorbis under the same names; their lengths (which end a clip's
// play in the headless run and the mixer) come from the stream, and a damaged file counts as none.
TEST(ResourcesTest, AnOggClipIsFoundByItsNameAndTimedFromItsStream) {
    Console console;
    Resources res(console);
    res.SetRoot(VAULTS_ASSETS_DIR);
    // clang-format off
    const std::pair<const char*, float> clips[] = {
        {"Audio/click", 0.06f},   {"Audio/dealing", 0.1475f}, {"Audio/error", 0.41f},   {"Audio/pop", 0.1f},
        {"Audio/success", 1.1f},  {"Audio/music_0", 2.7f},    {"Audio/music_1", 16.0f}, {"Audio/music_2", 16.0f},
        {"Audio/music_3", 4.0f},  {"Audio/music_4", 2.65f},   {"Audio/music_5", 3.0f},  {"Audio/reposition", 0.1889f}};
    // clang-format on
    for (const auto& [path, seconds] : clips) {
        const AudioClip* clip = res.LoadClip(path);
        EXPECT_TRUE(clip->path.ends_with(".ogg")) << path << ": " << clip->path;
        // Lengths are in seconds, with 2 ms of tolerance for values rounded in the table.
        EXPECT_NEAR(clip->length, seconds, 0.002f) << path;
    }

    const auto root = std::filesystem::temp_directory_path() / ("vaults-ogg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Audio");
    std::ofstream(root / "Audio/cut.ogg", std::ios::binary) << "OggS\0\2 not a stream";
    Resources damaged(console);
    damaged.SetRoot(root.string());
    EXPECT_EQ(damaged.LoadClip("Audio/cut")->length, 0.0f);
    std::filesystem::remove_all(root);
}

TEST(ResourcesTest, NaturalOrderComparesDigitRunsAsNumbers) {
    EXPECT_TRUE(Resources::NaturalLess("card_2", "card_10"));
    EXPECT_FALSE(Resources::NaturalLess("card_10", "card_2"));
    // 9 against 10 decides before the z and the a are reached.
    EXPECT_TRUE(Resources::NaturalLess("a_9_z", "a_10_a"));
    // A name that is the beginning of another comes first.
    EXPECT_TRUE(Resources::NaturalLess("card", "card_0"));
    // Both runs have the value 7, so leading zeros do not make the first name less.
    EXPECT_FALSE(Resources::NaturalLess("card_007", "card_7"));
}

}  // namespace
}  // namespace vaults
