// Every scene in windows of five shapes: nothing cut off at the table's edges, no two texts or
// buttons on top of each other, and in a wide window no text under 12 pixels of cap height.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "menus/WindowManager.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/UnicodeText.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "scenes/SceneCatalog.h"

namespace vaults {
namespace {

constexpr float kCapHeight = 0.729f;  // of the font size, in the game's typeface
// With capitals 0.729 of the font size, text needs a size of about 16.5 pixels on screen to reach
// 12.
constexpr float kMinCapPixels = 12;

// Edges in table units, with x0 <= x1 and y0 <= y1; the table itself runs from 0,0 to its width
// and height.
struct Rect {
    float x0, y0, x1, y1;
    // The two must reach into each other by more than slack on both axes. With slack 1, spans
    // 0..10 and 9..20 pass, while 0..10 and 8.5..20 overlap. With slack 0, edges that merely touch
    // do not count.
    bool Overlaps(const Rect& o, float slack) const {
        return x0 + slack < o.x1 && o.x0 + slack < x1 && y0 + slack < o.y1 && o.y0 + slack < y1;
    }
};

// Where a label's text is drawn: its line, as wide as the text (a rough measure of the typeface)
// but never wider than the label.
Rect TextRect(const Label& label) {
    // The world position is the middle of the label's box. Scales are taken without their sign, so
    // a mirrored object still has a positive width.
    const auto w = label.gameObject().transform().world();
    const float boxW = label.gameObject().transform().size().x * std::abs(w.scale.x);
    const float size = label.fontSize * std::abs(w.scale.y);
    // The text is decoded first so that a character of several bytes counts once. Ten regular
    // characters at size 40 measure 40 * 0.6 * 10 = 240 units, cut to 200 if the box is only 200
    // wide.
    const float textW = std::min(boxW, size * (label.bold ? 0.68f : 0.6f) * static_cast<float>(UnicodeText::Decode(label.text).size()));
    // Centred unless the label says otherwise. For a box 200 wide around x = 100 and text 120
    // wide, the text spans 40..160 centred, 0..120 at the left and 80..200 at the right.
    float x0 = w.position.x - textW / 2;
    if (label.align == Label::Align::Left) x0 = w.position.x - boxW / 2;
    if (label.align == Label::Align::Right) x0 = w.position.x + boxW / 2 - textW;
    return {x0, w.position.y - size / 2, x0 + textW, w.position.y + size / 2};
}

// The whole box of an object, used for buttons and pictures, where TextRect would measure only the
// words.
Rect BoxRect(const SceneObject& o) {
    const auto w = o.transform().world();
    const Vec3 s = o.transform().size();
    const float hw = s.x * std::abs(w.scale.x) / 2, hh = s.y * std::abs(w.scale.y) / 2;
    return {w.position.x - hw, w.position.y - hh, w.position.x + hw, w.position.y + hh};
}

// An object counts as within itself, so a root passes its own filter. The walk ends at the top
// object, whose parent is null.
bool Within(const SceneObject& o, const SceneObject& root) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

// A caption lies on its own button by nature, so a pair where one holds the other is exempt from
// the overlap check.
bool Related(const SceneObject& a, const SceneObject& b) { return Within(a, b) || Within(b, a); }

// The object is borrowed from the scene, so an entry is good only while that scene stays loaded;
// LayoutFaults drops the list before it returns.
struct Shown {
    const SceneObject* object;
    Rect rect;
    std::string what;
};

// The faults of what is shown under the given roots, one line each.
std::vector<std::string> LayoutFaults(Engine& engine, const std::vector<const SceneObject*>& roots, float pixelsPerUnit, bool checkCaps) {
    std::vector<std::string> faults;
    const float tw = engine.tableWidth(), th = engine.tableHeight();
    // Filled completely before the overlap check, which has to compare every entry with those
    // after it.
    std::vector<Shown> shown;
    for (const auto& o : engine.activeScene()->objects()) {
        if (!o->activeInHierarchy()) continue;
        // With no roots nothing passes this filter, and the result is empty.
        if (std::none_of(roots.begin(), roots.end(), [&](const SceneObject* r) { return Within(*o, *r); })) continue;
        const Label* label = o->GetComponent<Label>();
        const Button* button = o->GetComponent<Button>();
        const Image* image = o->GetComponent<Image>();
        // Empty or fully transparent text takes no room. An object with visible text is measured
        // by that text, even if it is a button as well.
        if (label && !label->text.empty() && label->color.a > 0) {
            const Rect r = TextRect(*label);
            shown.push_back({o.get(), r, o->name() + " \"" + label->text + "\""});
            // At 720 / 1080 pixels per unit, size 30 gives 30 * 0.729 * 0.667 = 14.6 pixels and
            // passes; size 24 gives 11.7 and is a fault. The 0.05 below absorbs rounding.
            const float cap = label->fontSize * std::abs(o->transform().world().scale.y) * kCapHeight * pixelsPerUnit;
            if (checkCaps && cap < kMinCapPixels - 0.05f) faults.push_back(o->name() + ": cap height " + std::to_string(cap) + " px");
        } else if (button && button->interactable && image && image->color.a > 0 && o->name().rfind("card_", 0) != 0) {
            // Cards lie on each other in the deck and the vaults by design; controls must not.
            shown.push_back({o.get(), BoxRect(*o), o->name()});
        }
        // A plain colour may run past the edges on purpose (a bar under a shaking menu); a picture may not.
        if (image && image->color.a > 0 && image->sprite) {
            const Rect r = BoxRect(*o);
            // A picture wholly off the table is not cut off, just out of sight, so only one that
            // shows in part can be at fault.
            const bool meets = r.x1 > 0 && r.x0 < tw && r.y1 > 0 && r.y0 < th;
            // A background that fills the table may run past its edges, since no edge of it is
            // meant to be seen.
            const bool covers = r.x0 <= 0 && r.y0 <= 0 && r.x1 >= tw && r.y1 >= th;
            // Half a unit is allowed for rounding: on a table 1080 wide, a right edge at 1080.4
            // passes and one at 1081 does not.
            if (meets && !covers && (r.x0 < -0.5f || r.y0 < -0.5f || r.x1 > tw + 0.5f || r.y1 > th + 0.5f))
                faults.push_back(o->name() + ": cut off by the table's edge");
        }
    }
    // Texts and buttons get the same edge check, but without the exemption for covering the whole
    // table.
    for (const Shown& s : shown) {
        const Rect& r = s.rect;
        const bool meets = r.x1 > 0 && r.x0 < tw && r.y1 > 0 && r.y0 < th;
        if (meets && (r.x0 < -0.5f || r.y0 < -0.5f || r.x1 > tw + 0.5f || r.y1 > th + 0.5f))
            faults.push_back(s.what + ": cut off by the table's edge");
    }
    // Starting j after i reports each pair once and never compares an entry with itself. The slack
    // of 1 lets neighbours touch.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (!Related(*shown[i].object, *shown[j].object) && shown[i].rect.Overlaps(shown[j].rect, 1))
                faults.push_back(shown[i].what + " overlaps " + shown[j].what);
    return faults;
}

struct Size {
    int w, h;
};

// Members are built in the order written: the store must exist before install takes it, and both
// before the runner. They go in reverse, so the runner is gone before the preferences.
class TableShapesTest : public ::testing::TestWithParam<Size> {
protected:
    PreferencesStore store;
    PlayerPrefs::Install install{store};
    // The process id keeps parallel runs apart, and the width keeps the shapes apart, as no two
    // sizes in the list share one.
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("vaults-shapes-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam().w));
    HeadlessRunner run{[](Engine& e) { SceneCatalog::RegisterAll(e); }};

    // All of this comes before Start, so the first scene is laid out for the tested window and
    // finds an empty data folder.
    void SetUp() override {
        store.OpenInMemory();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        run.engine().SetPersistentDataPath(dataDir.string());
        run.backend().SetWindowSize(GetParam().w, GetParam().h);
    }
    void TearDown() override {
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    bool wide() const { return GetParam().w > GetParam().h; }
    // The tighter side sets the scale, so that the whole table fits. A table 1080 wide in a window
    // 720 wide gives 0.667, if the height allows as much.
    float PixelsPerUnit() { return std::min(GetParam().w / run.engine().tableWidth(), GetParam().h / run.engine().tableHeight()); }
    // Checks what shows under the named objects.
    void Check(const std::string& state, std::initializer_list<const char*> rootNames) {
        std::vector<const SceneObject*> roots;
        for (const char* n : rootNames) {
            const SceneObject* o = run.scene()->FindIncludingInactive(n);
            // A fatal assertion leaves only Check, not the test that called it.
            ASSERT_NE(o, nullptr) << n;
            roots.push_back(o);
        }
        // Each fault is a non-fatal failure, so one run lists them all. Cap heights are judged in
        // wide windows only.
        for (const std::string& f : LayoutFaults(run.engine(), roots, PixelsPerUnit(), wide()))
            ADD_FAILURE() << GetParam().w << "x" << GetParam().h << " " << state << ": " << f;
    }
};

// One long walk through the game: each screen is reached from the one before, so a tap that later
// steps depend on is asserted and ends the test if it fails.
TEST_P(TableShapesTest, EveryScreenFitsTheWindow) {
    ASSERT_TRUE(run.Start(SceneCatalog::kStart));
    run.RunFor(1.5);
    EXPECT_EQ(run.engine().landscape(), wide());
    Check("menu", {"MainMenu"});
    struct Window {
        const char* button;
        const char* window;
        const char* close;
    };
    // Each window is closed before the next is opened from the menu. The bet window is closed too,
    // so no match starts here.
    for (const Window& w :
         {Window{"SettingsButton", "SettingsWindow", "SettingsCloseButton"}, Window{"ProfileButton", "ProfileWindow", "ProfileCloseButton"},
          Window{"ScoreboardButton", "ScoreboardWindow", "ScoreboardCloseButton"},
          Window{"DailyRewardButton", "DailyRewardWindow", "DailyRewardCloseButton"},
          Window{"HowToPlayButton", "HowToPlayWindow", "HowToPlayCloseButton"}, Window{"PlayButton", "BetWindow", "BetCloseButton"}}) {
        ASSERT_TRUE(run.Tap(w.button)) << w.button;
        // The wait comes before measuring, so that the window is checked where it comes to rest.
        run.RunFor(0.8);
        Check(w.window, {w.window});
        ASSERT_TRUE(run.Tap(w.close)) << w.close;
        run.RunFor(0.8);
    }
    // Every page of How to play; in a wide window the words on a page's table stay on it or wholly off it.
    ASSERT_TRUE(run.Tap("HowToPlayButton"));
    run.RunFor(0.8);
    for (int page = 0; page < 5; ++page) {
        Check("how to play page " + std::to_string(page + 1), {"HowToPlayWindow"});
        // Page objects are numbered from 0, the failure messages from 1.
        const SceneObject* root = run.scene()->FindIncludingInactive("HowToPage" + std::to_string(page));
        ASSERT_NE(root, nullptr);
        std::vector<Rect> felts;
        std::vector<const Label*> labels;
        // Walks the page and everything below it with a stack, hidden objects included.
        std::vector<const SceneObject*> todo{root};
        while (!todo.empty()) {
            const SceneObject* o = todo.back();
            todo.pop_back();
            // A page's table is recognised by "Felt" in the object's name; renaming it would leave
            // the words with nothing to be checked against.
            if (o->name().find("Felt") != std::string::npos) felts.push_back(BoxRect(*o));
            if (const Label* l = o->GetComponent<Label>(); l && !l->text.empty()) labels.push_back(l);
            for (const SceneObject* c : o->children()) todo.push_back(c);
        }
        for (const Rect& f : felts)
            for (const Label* l : labels) {
                const Rect t = TextRect(*l);
                // For a felt spanning 100..500, text at 480..560 on the same height is a fault,
                // while text at 500..560 only touches it and passes.
                const bool inside = t.x0 >= f.x0 && t.x1 <= f.x1 && t.y0 >= f.y0 && t.y1 <= f.y1;
                if (wide() && t.Overlaps(f, 0) && !inside)
                    ADD_FAILURE() << GetParam().w << "x" << GetParam().h << " how to play page " << page + 1 << ": \"" << l->text
                                  << "\" runs over the edge of the page's table";
            }
        run.Tap("HowToNextButton");
        run.RunFor(0.3);
    }
    ASSERT_TRUE(run.Tap("HowToPlayCloseButton"));
    run.RunFor(0.8);
    // Opened through the manager rather than by a tap, with a message of the test's choosing.
    run.scene()->FindObjectOfType<WindowManager>()->LoadRewardWindow("Come back tomorrow for another reward");
    run.RunFor(0.8);
    Check("reward message", {"RewardWindow"});
    run.Tap("RewardMessageOkButton");
    run.RunFor(0.8);
    // The profile window stays open, as the name editor and the avatar shop are both opened from
    // it. Only the popup's own contents are checked against each other.
    ASSERT_TRUE(run.Tap("ProfileButton"));
    run.RunFor(0.8);
    ASSERT_TRUE(run.Tap("EditNameButton"));
    run.RunFor(0.5);
    Check("name editor", {"NamePopup"});
    run.Tap("NameCancelButton");
    run.RunFor(0.5);
    ASSERT_TRUE(run.Tap("AvatarShopButton"));
    run.RunFor(0.5);
    Check("avatar shop", {"AvatarShop"});
    // The avatars at least 0.8 times as tall as in a 720 × 1280 window, as the cards are.
    const Rect avatar = BoxRect(*run.Find("AvatarButton0"));
    // An avatar of 160 units is 106.7 pixels tall at 720 / 1080, so the least height allowed is
    // about 85.3 pixels.
    EXPECT_GE((avatar.y1 - avatar.y0) * PixelsPerUnit(), 0.8f * 160 * 720 / 1080) << "avatar shop";

    // Loaded directly, without a bet. The six seconds let the table fill before it is measured.
    ASSERT_TRUE(run.engine().LoadSceneNow("02 Match"));
    run.RunFor(6);
    Check("match", {"Canvas"});
    ASSERT_TRUE(run.Tap("PauseButton"));
    run.RunFor(0.8);
    Check("pause", {"PauseWindow"});

    // The end scene's result has to be on disk before the scene loads. The temporary stream is
    // closed at the end of this statement, which flushes it in time.
    std::ofstream(dataDir / "game.dat") << "You Win!\n125\n80\n";
    ASSERT_TRUE(run.engine().LoadSceneNow("03 End"));
    run.RunFor(1);
    Check("end", {"Canvas"});
}

// Four wide shapes and two tall ones. The names, such as 1280x720, must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Windows, TableShapesTest,
                         ::testing::Values(Size{1280, 720}, Size{1366, 768}, Size{1920, 1080}, Size{2560, 1440}, Size{720, 1280},
                                           Size{1080, 2400}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
}  // namespace vaults
