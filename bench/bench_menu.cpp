// One frame of a model of the main menu, built here of the menu's own components: six parked
// windows with their dim panels, the scoreboard filled from "/global.dat", the fade-in overlay
// and the shaker, the top bar, profile and daily reward displays that poll the record, among forty
// other pictures and labels. The game's own menu scene is measured by bench_start.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menus/AlphaPanel.h"
#include "menus/FadeIn.h"
#include "menus/ObjectShaker.h"
#include "menus/WindowManager.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/DailyRewardHandler.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/ProfileManager.h"
#include "profile/TopStatsSync.h"
#include "ranking/GlobalScorboard.h"

namespace vaults {
namespace {

// Times frames of a menu scene wired up by hand. The fixture opens an in-memory record, writes a
// score file, fills the record and only then starts the scene, whose builder creates the objects
// and points the components at each other. Frames are then run until the start-up fade is over.
// One benchmark steps the resting scene, the other also opens and closes the scoreboard through
// the window manager. Warm-up and timed frames share this one frame length.
constexpr float kFrame = 1.0f / 60.0f;

// Runs as the scene's builder. The components refer to each other by pointer, so a picture or
// label must exist before the field that names it is set, and a parent before its children.
void BuildMenu(Scene& s) {
    // Returns the picture, not the object; callers reach the object through gameObject(). Every
    // picture gets the same 900 by 1200 size, so only name, position and parent tell them apart.
    auto image = [&](const std::string& name, Vec3 pos, SceneObject* parent = nullptr) -> Image& {
        SceneObject& o = s.CreateObject(name, parent);
        o.transform().SetPosition(pos);
        o.transform().SetSize(900, 1200);
        return o.AddComponent<Image>();
    };
    SceneObject& menu = image("MainMenu", {540, 960, 0}).gameObject();
    for (int i = 0; i < 40; ++i) {  // header, top bar, score rows, buttons
        std::string name = "MenuItem";
        name += std::to_string(i);
        Image& item = image(name, {100.0f + 20 * i, 200, 0}, &menu);
        auto& label = s.CreateObject(name + "Text", &item.gameObject()).AddComponent<Label>();
        label.text = "5K";
        // Items 0, 4, 8 and so on up to 36 become buttons, ten of the forty.
        if (i % 4 == 0) item.gameObject().AddComponent<Button>();
    }
    s.CreateObject("Shaker").AddComponent<ObjectShaker>();

    auto& wm = s.CreateObject("WindowManager").AddComponent<WindowManager>();
    wm.gameObj = &menu;
    // Parked windows lie wholly outside the 1080 by 1920 table. Taken about its centre, a 900 wide
    // picture at x -600 spans -1050 to -150, and one at 1680 spans 1230 to 2130; at y 2900 a
    // height of 1200 spans 2300 to 3500.
    wm.settingsWinPanel = &image("SettingsWinPanel", {-600, 960, 0});
    wm.scoreboardWinPanel = &image("ScoreboardWinPanel", {1680, 960, 0});
    wm.belowPanel = &image("BelowPanel", {540, 2900, 0});
    wm.AlphaPanel = &image("AlphaPanel", {540, 960, 0});
    // The field AlphaPanel is a picture, while the template argument is the component type of the
    // same name, added to that picture's object.
    wm.AlphaPanel->gameObject().AddComponent<AlphaPanel>();
    wm.AlphaPanel2 = &image("AlphaPanel2", {540, 960, 0});
    wm.AlphaPanel2->gameObject().AddComponent<AlphaPanel>();
    wm.settingsWindow = &image("SettingsWindow", {-600, 960, 0});
    wm.profileWindow = &image("ProfileWindow", {-600, 960, 0});
    wm.betWindow = &image("BetWindow", {1680, 960, 0});
    wm.dailyRewWindow = &image("DailyRewardWindow", {540, 2900, 0});
    wm.rewardWindow = &image("RewardWindow", {540, 2900, 0});
    wm.rewardMsg = &s.CreateObject("RewardMessage", &wm.rewardWindow->gameObject()).AddComponent<Label>();

    Image& board = image("ScoreboardWindow", {1680, 960, 0});
    wm.scoreboardWindow = &board;
    auto& scores = board.gameObject().AddComponent<GlobalScorboard>();
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("avatar_" + std::to_string(i));
    // Defines avatar_0 to avatar_9 under the path that the next line loads, so it has to come
    // first.
    s.engine().resources().DefineSprites("Sprites/Avatars", names, 160, 160);
    for (const auto* sprite : s.engine().resources().LoadAll("Sprites/Avatars")) scores.sprites.push_back(sprite);
    // Entry r of each list belongs to row r, so the lists must grow in step. Avatar rows sit 100
    // apart, from y 400 to 1300.
    for (int r = 0; r < 10; ++r) {
        const std::string n = std::to_string(r);
        scores.avatars.push_back(&image("Avatar" + n, {1400, 400.0f + 100 * r, 0}, &board.gameObject()));
        // The three labels of a row share one name, such as Row3, so a lookup by name can't tell
        // them apart; the lists can.
        for (auto* list : {&scores.username, &scores.comments, &scores.scores})
            list->push_back(&s.CreateObject("Row" + n, &board.gameObject()).AddComponent<Label>());
    }
    scores.lastUpdateText = &s.CreateObject("LastUpdate", &board.gameObject()).AddComponent<Label>();

    // The displays that poll the player record every frame.
    auto label = [&](const std::string& name, SceneObject& parent) { return &s.CreateObject(name, &parent).AddComponent<Label>(); };
    auto& top = menu.AddComponent<TopStatsSync>();
    top.coins = label("TopCash", menu);
    top.gems = label("TopGold", menu);
    auto& profile = wm.profileWindow->gameObject().AddComponent<ProfileManager>();
    SceneObject& pw = wm.profileWindow->gameObject();
    profile.nameField = label("ProfileName", pw);
    profile.gamesWonStat = label("GamesWon", pw);
    profile.winRateStat = label("WinRate", pw);
    profile.rankText = label("Rank", pw);
    profile.highestScoreStat = label("HighestScore", pw);
    profile.winStreak = label("WinStreak", pw);
    profile.moneyAmount = label("ProfileCash", pw);
    // Uses the sprites gathered for the scoreboard, so this has to stay below the loop that loads
    // them.
    profile.avatars = scores.sprites;
    profile.avatar = &image("ProfileAvatar", {-600, 700, 0}, &pw);
    auto& daily = wm.dailyRewWindow->gameObject().AddComponent<DailyRewardHandler>();
    SceneObject& dw = wm.dailyRewWindow->gameObject();
    daily.ammount = label("RewardAmount", dw);
    daily.type = {&image("RewardCash", {540, 2900, 0}, &dw), &image("RewardGold", {540, 2900, 0}, &dw)};
    daily.recieved = label("Recieved", dw);
    daily.timer = label("RewardTimer", dw);
    daily.msg = label("RewardState", dw);
    Image& chest = image("Chest", {540, 2900, 0}, &dw);
    daily.chest = &chest.gameObject().AddComponent<Button>();

    auto& overlay = image("FadeOverlay", {540, 960, 0});
    auto& fade = overlay.gameObject().AddComponent<FadeIn>();
    // Tied to the fixture's warm-up of 1.5 s, which must stay longer than this or the fade would
    // run into the timed frames.
    fade.fadeInTime = 1.0f;
    fade.fadePanel = &overlay;
}

// Field order matters: members are destroyed in reverse, so the runner goes first, then the
// installed preferences, then the store they refer to.
struct Menu {
    PreferencesStore store;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vaults-bench-menu";
    // Held by pointer so that it can be made in the constructor body, after the store is opened.
    std::unique_ptr<PlayerPrefs::Install> install;
    HeadlessRunner run{[](Engine& e) { e.RegisterScene("Menu", BuildMenu); }};

    Menu() {
        store.OpenInMemory();
        install = std::make_unique<PlayerPrefs::Install>(store);
        std::filesystem::create_directories(dir);
        run.engine().SetPersistentDataPath(dir.string());
        run.console().SetCapacity(0);
        run.backend().SetRecording(false);
        std::string file;
        // Row 3 becomes "3-player_3-897": rank, name and score joined by dashes, the scores
        // falling from 900 to 891. The date closes the file as a line of its own.
        for (int r = 0; r < 10; ++r) file += std::to_string(r) + "-player_" + std::to_string(r) + "-" + std::to_string(900 - r) + "\n";
        file += "6/15/2024 11:00:00 AM";
        (void)TextFile::ReplaceNow(dir.string() + "/global.dat", file, run.console());  // setup: a failure is logged
        // These setters name no store, so the install above has to be in place first. The record
        // must also be filled before the scene starts, as its displays poll it from then on.
        PlayerPrefsManager::SetMoney(5000);
        PlayerPrefsManager::SetGold(80);
        PlayerPrefsManager::SetName("player_7");
        PlayerPrefsManager::SetNextRewardDate("1/1/2100 10:00:00 AM");  // locked: the countdown runs
        run.Start("Menu");
        run.RunFor(1.5, kFrame);  // past the fade-in from black
    }
    // Looks the component up anew on each call and needs a started scene that holds one.
    WindowManager& wm() { return *run.scene()->FindObjectOfType<WindowManager>(); }
};

// The menu at rest: every component present, nothing moving.
void BM_ModelMenuFrameAtRest(benchmark::State& state) {
    // Built outside the timed loop, so set-up and warm-up don't count towards the frame time.
    Menu menu;
    for (auto _ : state) menu.run.engine().Step(kFrame);
}
BENCHMARK(BM_ModelMenuFrameAtRest)->Unit(benchmark::kMicrosecond);

// The menu busy: a window sliding in or out every half second, its panel fading, the menu shaking.
void BM_ModelMenuFrameWindowsMoving(benchmark::State& state) {
    Menu menu;
    int frame = 0;
    for (auto _ : state) {
        // Acts on frame 0 and then every 30th: frame 0 opens the scoreboard, 30 closes it, 60
        // opens it again. The call is inside the timed loop, so its cost is part of the average
        // frame.
        if (frame % 30 == 0) {
            if ((frame / 30) % 2 == 0)
                menu.wm().OnFocusScoreboard();
            else
                menu.wm().OnExitScoreboard();
        }
        ++frame;
        menu.run.engine().Step(kFrame);
    }
}
BENCHMARK(BM_ModelMenuFrameWindowsMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
