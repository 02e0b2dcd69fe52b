#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/AssetsFolder.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

namespace fs = std::filesystem;

// The build tree puts assets/ beside the executable, an install puts them in ../share/games/vaults;
// VAULTS_ASSETS wins over both; a folder without the generator's manifest does not count.
TEST(AssetsFolderTest, FoundFromTheExecutableInBuildAndInstallTrees) {
    test::TempDir tmp;
    const fs::path root = tmp.path();
    auto assets = [](const fs::path& dir) {
        fs::create_directories(dir);
        std::ofstream(dir / "manifest.txt") << "Sprites/card_back.png\n";
    };
    assets(root / "build" / "assets");
    assets(root / "usr" / "share" / "games" / "vaults");
    assets(root / "mine");
    fs::create_directories(root / "usr" / "games" / "assets");  // no manifest: not assets
    fs::create_directories(root / "bare" / "bin");

    const char* saved = std::getenv("VAULTS_ASSETS");
    const std::string keep = saved ? saved : "";
    ::unsetenv("VAULTS_ASSETS");
    EXPECT_EQ(AssetsFolder::Find((root / "build").string()), (root / "build" / "assets").string());
    EXPECT_EQ(AssetsFolder::Find((root / "usr" / "games").string()), (root / "usr" / "share" / "games" / "vaults").string());
    EXPECT_EQ(AssetsFolder::Find((root / "bare" / "bin").string()), "");
    ::setenv("VAULTS_ASSETS", (root / "mine").c_str(), 1);
    EXPECT_EQ(AssetsFolder::Find((root / "usr" / "games").string()), (root / "mine").string());
    if (saved)
        ::setenv("VAULTS_ASSETS", keep.c_str(), 1);
    else
        ::unsetenv("VAULTS_ASSETS");

    EXPECT_TRUE(fs::exists(fs::path(AssetsFolder::ExecutableDir(nullptr))));
}

}  // namespace
}  // namespace vaults
