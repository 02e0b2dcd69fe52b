// "How to play" in the real main menu: its button, its pages and its close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scenes/HowToPages.h"
#include "menus/ObjectShaker.h"
#include "menus/WindowManager.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiInput.h"
#include "scenes/SceneCatalog.h"

namespace vaults {
namespace {

struct HowToPlayMenuTest : ::testing::Test {
    PreferencesStore store;
    // Built from store, so it has to follow it; run comes after both and is destroyed before them.
    PlayerPrefs::Install install{store};
    std::filesystem::path dataDir = std::filesystem::temp_directory_path() / ("vaults-howto-" + std::to_string(::getpid()));
    HeadlessRunner run{[](Engine& e) { SceneCatalog::RegisterAll(e); }};

    void SetUp() override {
        store.OpenInMemory();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        run.engine().SetPersistentDataPath(dataDir.string());
        ASSERT_TRUE(run.Start(SceneCatalog::kStart));
        // Gives the menu time to come in before a test notes where the closed window is parked.
        run.RunFor(1.5);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // Searches inactive objects too, because a closed window or a hidden page may be switched off
    // when a test asks about it.
    Vec3 Pos(const char* name) { return run.scene()->FindIncludingInactive(name)->transform().position(); }
    bool Shown(int page) { return run.scene()->FindIncludingInactive("HowToPage" + std::to_string(page))->activeInHierarchy(); }
    Button& Btn(const char* name) { return *run.Find(name)->GetComponent<Button>(); }
};

TEST_F(HowToPlayMenuTest, OpensOnceForADoubleTapPagesThroughAndClosesWithAShake) {
    const int pages = static_cast<int>(HowToPages::All().size());
    // Taken before the window opens; the close further down must bring it back to exactly this
    // place.
    const Vec3 parked = Pos("HowToPlayWindow");
    ASSERT_TRUE(run.Tap("HowToPlayButton"));
    run.Tap("HowToPlayButton");  // the second tap of a double tap, the next frame
    run.RunFor(0.6);
    EXPECT_EQ(Pos("HowToPlayWindow"), Pos("AlphaPanel3"));
    // A count of one shows that the first tap was accepted and the second refused, so the window
    // was not opened twice.
    EXPECT_EQ(run.console().Count("WindowManager: How to play is already open; the press is ignored"), 1u);

    EXPECT_EQ(run.LabelText("HowToPageIndicator"), "1 / " + std::to_string(pages));
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Btn("HowToPrevButton").interactable);
    // Page 0 is already up, so p presses must show page p and hide all the others. With four
    // pages, three presses lead to the last one.
    for (int p = 1; p < pages; ++p) {
        ASSERT_TRUE(run.Tap("HowToNextButton"));
        for (int q = 0; q < pages; ++q) EXPECT_EQ(Shown(q), q == p) << "page " << q << " after " << p << " presses";
    }
    EXPECT_EQ(run.LabelText("HowToPageIndicator"), std::to_string(pages) + " / " + std::to_string(pages));
    // Tap reports false when the press does not reach a usable button, as is expected of "next" on
    // the last page.
    EXPECT_FALSE(run.Tap("HowToNextButton")) << "a press past the last page";
    ASSERT_TRUE(run.Tap("HowToPrevButton"));
    // Pages are numbered from 0, so one step back from the last, pages - 1, is pages - 2.
    EXPECT_TRUE(Shown(pages - 2));

    ASSERT_TRUE(run.Tap("HowToPlayCloseButton"));
    // Checked straight after the tap, before the 0.6 s that let the window travel back.
    EXPECT_TRUE(run.scene()->FindObjectOfType<ObjectShaker>()->shaking);
    run.RunFor(0.6);
    EXPECT_EQ(Pos("HowToPlayWindow"), parked);
    // The panel that marked the open window's place must be off again, not left behind over the
    // menu.
    EXPECT_FALSE(run.scene()->FindIncludingInactive("AlphaPanel3")->activeSelf());

    // A new visit starts at the first page.
    ASSERT_TRUE(run.Tap("HowToPlayButton"));
    EXPECT_TRUE(Shown(0));
    EXPECT_EQ(run.LabelText("HowToPageIndicator"), "1 / " + std::to_string(pages));
}

}  // namespace
}  // namespace vaults
