/*
 * Tests the ladder of rewarded videos, the plain video, the ad settings and the popup's amount
 * text. A test first writes its settings and saved values and then opens a scene, so the scene
 * starts from them. A tap on a reward button goes to AdController, the video plays as an AdOverlay
 * object in the running scene, and the result shows up as the reward popup, a tone and new values
 * in PlayerPrefsManager. Time moves only when a test steps the runner, so the waits are game
 * seconds and not real ones.
 */
#include <gtest/gtest.h>

#include "platform/ads/AdClient.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/LocalAdService.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/UiInput.h"
#include "profile/record/PlayerPrefsManager.h"
#include "services/AdController.h"
#include "services/AdPlayer.h"
#include "services/RewardMsg.h"
#include "services/ServiceFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

SceneObject& Place(Scene& s, const std::string& name, SceneObject* parent, Vec3 pos, float w, float h) {
    SceneObject& o = s.CreateObject(name, parent);
    o.transform().SetPosition(pos);
    o.transform().SetSize(w, h);
    return o;
}

// The main menu's ladder of six reward buttons and its reward popup; "Other" is any other scene.
struct AdsTest : testing::ServiceFixture {
    // The builders are only stored here; each run of "Menu" builds fresh objects and points
    // controller at the new AdController.
    AdsTest() {
        scenes["Menu"] = [this](Scene& s) { BuildMenu(s); };
        scenes["Other"] = [](Scene& s) { s.CreateObject("OtherMarker"); };
    }

    void BuildMenu(Scene& s) {
        // Sits at the middle of the table, where the video test later aims its hit test; menuTaps
        // shows whether a press got through to it.
        Button& play = Place(s, "PlayButton", nullptr, {540, 960, 0}, 400, 150).AddComponent<Button>();
        play.AddListener([this] { ++menuTaps; });

        SceneObject& popup = Place(s, "RewardPopup", nullptr, {540, 960, 0}, 800, 600);
        popup.AddComponent<Popup>();
        auto& msg = popup.AddComponent<RewardMsg>();
        msg.topText = &Place(s, "RewardTop", &popup, {540, 760, 0}, 600, 80).AddComponent<Label>();
        msg.headText = &Place(s, "RewardHead", &popup, {540, 880, 0}, 600, 80).AddComponent<Label>();
        msg.ammText = &Place(s, "RewardAmount", &popup, {540, 1000, 0}, 600, 80).AddComponent<Label>();
        // The push order fixes the indexes in images: 0 is cash, 1 is gold, 2 is the error icon.
        for (const char* icon : {"IconCash", "IconGold", "IconError"})
            msg.images.push_back(&Place(s, icon, &popup, {540, 1120, 0}, 100, 100).AddComponent<Image>());
        // Closed from the start, so an open popup always means that a try has ended. While it is
        // inactive, only a search that includes inactive objects finds it.
        popup.SetActive(false);

        SceneObject& ladder = s.CreateObject("AdController");
        ladder.AddComponent<PopupOpener>().popup = &popup;
        auto& c = ladder.AddComponent<AdController>();
        for (int i = 0; i < AdController::kSteps; ++i) {
            // Steps lie 170 apart and buttons are 150 wide, which leaves a gap of 20, so a tap on
            // one cannot land on its neighbour. Step 0 is at x 100 and step 5 at x 950.
            const Vec3 at{100.0f + 170.0f * static_cast<float>(i), 1500, 0};
            const std::string n = std::to_string(i);
            SceneObject& button = Place(s, "RewardButton" + n, nullptr, at, 150, 150);
            button.AddComponent<Image>();
            // The index is captured by value because the loop variable is gone by the time the
            // button is tapped.
            button.AddComponent<Button>().AddListener([&c, i] { c.PlayRewardedVideoAd(i); });
            c.btns.push_back(&button);
            c.animators.push_back(&button.AddComponent<Animator>());
            c.masks.push_back(&Place(s, "RewardMask" + n, nullptr, at, 150, 150).AddComponent<Image>());
            c.maskIcons.push_back(&Place(s, "RewardMaskIcon" + n, nullptr, at, 60, 60).AddComponent<Image>());
        }
        controller = &c;
    }

    // Needs the menu to be the running scene: the lookup result is used without a null check.
    Popup& popup() { return *run.scene()->FindIncludingInactive("RewardPopup")->GetComponent<Popup>(); }
    bool PopupOpen() { return popup().isOpen(); }
    // Joins the names of all visible icons, so comparing with a single name also proves that no
    // other icon is shown.
    std::string ShownIcon() {
        std::string shown;
        for (const char* icon : {"IconCash", "IconGold", "IconError"})
            if (run.Find(icon)) shown += icon;
        return shown;
    }
    // Taps a reward button and waits for the popup that ends every try.
    void Try(int step) {
        // A popup left open by the try before would end the wait below at once, before the new
        // video had played.
        if (PopupOpen()) popup().Close();
        ASSERT_TRUE(run.Tap("RewardButton" + std::to_string(step)));
        // The extra second leaves room for the popup after a video that runs its full length. A
        // try that fails to load ends sooner.
        ASSERT_TRUE(run.RunUntil([this] { return PopupOpen(); }, LocalAdService::kVideoSeconds + 1));
    }
    // The current step has its button and animator on and its mask off; the others are the
    // reverse. A step equal to kSteps matches no index, so it checks that the whole ladder is
    // dark.
    void ExpectLadderAt(int step) {
        for (int i = 0; i < AdController::kSteps; ++i) {
            const bool current = i == step;
            const auto k = static_cast<std::size_t>(i);
            EXPECT_EQ(controller->btns[k]->activeSelf(), current) << "button " << i;
            EXPECT_EQ(controller->animators[k]->enabled(), current) << "animator " << i;
            EXPECT_EQ(controller->masks[k]->enabled(), !current) << "mask " << i;
            EXPECT_EQ(controller->maskIcons[k]->enabled(), !current) << "mask icon " << i;
        }
    }

    AdController* controller = nullptr;
    int menuTaps = 0;
};

TEST_F(AdsTest, LadderAfterAResetLightsOnlyTheFirstStep) {
    AdSettingsFile();
    P::SetAdFlag(0);
    Open("Menu");
    ExpectLadderAt(0);
    EXPECT_EQ(controller->playStoreID, "1234567");
    EXPECT_EQ(controller->rewVideoAd, "rewardedVideo");
}

TEST_F(AdsTest, SixFinishedVideosPayTheLadderInTurn) {
    struct Step {
        const char* shown;
        int cash, gold;
        const char* icon;
    };
    // The six rewards add up to 17000 cash and 35 gold, so the run that starts at 100 and 3 ends
    // at 17100 and 38.
    const Step steps[] = {{"2K", 2000, 0, "IconCash"}, {"5K", 5000, 0, "IconCash"},   {"5", 0, 5, "IconGold"},
                          {"10", 0, 10, "IconGold"},   {"10K", 10000, 0, "IconCash"}, {"20", 0, 20, "IconGold"}};
    AdSettingsFile();
    P::SetMoney(100);
    P::SetGold(3);
    P::SetAdFlag(0);
    Open("Menu");
    int cash = 100, gold = 3;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Tones pile up over the loop, so the count is taken before each try and must grow by
        // exactly one.
        const auto successes = Tones("success");
        Try(i);
        cash += steps[i].cash;
        gold += steps[i].gold;
        EXPECT_EQ(P::GetMoney(), cash);
        EXPECT_EQ(P::GetGold(), gold);
        EXPECT_EQ(P::GetAdFlag(), i + 1);
        EXPECT_EQ(run.LabelText("RewardTop"), "Success");
        EXPECT_EQ(run.LabelText("RewardHead"), "Recieved");
        EXPECT_EQ(run.LabelText("RewardAmount"), steps[i].shown);
        EXPECT_EQ(ShownIcon(), steps[i].icon);
        EXPECT_EQ(Tones("success"), successes + 1);
        // After the last video this asks for step 6, which does not exist: all buttons are off and
        // all masks on.
        ExpectLadderAt(i + 1);
    }
    EXPECT_EQ(run.Find("AdOverlay"), nullptr);
    for (SceneObject* b : controller->btns) EXPECT_FALSE(b->activeSelf());  // the ladder is used up
}

// One way for a video to end without a reward: the fill setting to write, whether the test skips
// the video by hand, and the headline the popup must then show.
struct FailedTry {
    const char* fill;
    bool skip;
    const char* head;
};

struct UnfinishedVideoTest : AdsTest, ::testing::WithParamInterface<FailedTry> {};

TEST_P(UnfinishedVideoTest, PaysNothingAndTheStepStays) {
    const FailedTry& c = GetParam();
    AdSettingsFile(c.fill);
    P::SetMoney(500);
    P::SetGold(7);
    // Starting at step 2, which would pay 5 gold, shows that a failure neither moves the ladder on
    // nor sends it back to the first step.
    P::SetAdFlag(2);
    Open("Menu");
    if (c.skip) {
        ASSERT_TRUE(run.Tap("RewardButton2"));
        // Stops half a second before skipping is allowed; the 0.6 seconds that follow end 0.1 past
        // that moment, when the skip button must exist.
        run.RunFor(LocalAdService::kSkipAfterSeconds - 0.5);
        EXPECT_NE(run.Find("AdOverlay"), nullptr);
        EXPECT_EQ(run.Find("AdSkipButton"), nullptr);  // no skipping in the first seconds
        run.RunFor(0.6);
        ASSERT_TRUE(run.Tap("AdSkipButton"));
        ASSERT_TRUE(run.RunUntil([this] { return PopupOpen(); }, 1));
    } else {
        Try(2);
    }
    run.Step();
    EXPECT_EQ(run.Find("AdOverlay"), nullptr);
    EXPECT_EQ(run.LabelText("RewardTop"), "Failed");
    EXPECT_EQ(run.LabelText("RewardHead"), c.head);
    EXPECT_EQ(run.LabelText("RewardAmount"), "Error");
    EXPECT_EQ(ShownIcon(), "IconError");
    EXPECT_EQ(Tones("error"), 1u);
    EXPECT_EQ(Tones("success"), 0u);
    EXPECT_EQ(P::GetMoney(), 500);
    EXPECT_EQ(P::GetGold(), 7);
    EXPECT_EQ(P::GetAdFlag(), 2);
    ExpectLadderAt(2);
}

INSTANTIATE_TEST_SUITE_P(Results, UnfinishedVideoTest,
                         ::testing::Values(FailedTry{"off", false, "Network Error!"}, FailedTry{"fail", false, "Loading Failed!"},
                                           FailedTry{"on", true, "Video Skipped!"}));

TEST_F(AdsTest, ASkippedStepCanBeWatchedAgain) {
    AdSettingsFile();
    P::SetMoney(0);
    P::SetAdFlag(0);
    Open("Menu");
    // Try is not used here because it would let the video play to its end.
    ASSERT_TRUE(run.Tap("RewardButton0"));
    run.RunFor(LocalAdService::kSkipAfterSeconds + 0.1);
    ASSERT_TRUE(run.Tap("AdSkipButton"));
    ASSERT_TRUE(run.RunUntil([this] { return PopupOpen(); }, 1));
    EXPECT_EQ(controller->flag, AdController::kSkippedRow);
    // Try closes the popup of the skipped video first. The same step must then pay in full, as if
    // the skip had not happened.
    Try(0);
    EXPECT_EQ(run.LabelText("RewardAmount"), "2K");
    EXPECT_EQ(P::GetMoney(), 2000);
    EXPECT_EQ(P::GetAdFlag(), 1);
}

TEST_F(AdsTest, AVideoCoversTheScreenAndAPressDuringItPaysOnce) {
    AdSettingsFile("on", true);
    P::SetMoney(0);
    P::SetAdFlag(0);
    Open("Menu");
    ASSERT_TRUE(run.Tap("RewardButton0"));
    // One frame must pass before the overlay is there to be found.
    run.Step();
    EXPECT_NE(run.Find("AdTestMark"), nullptr);
    // A tap on the menu below hits the video, not the menu.
    Button* hit = UiInput::HitTest(run.engine(), 540, 960);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().name(), "AdOverlay");
    // Calls the controller directly, since the overlay would catch a real tap. The press must be
    // dropped with a log line and not queued.
    controller->PlayRewardedVideoAd(0);  // a second press that slipped through
    ASSERT_TRUE(run.RunUntil([this] { return PopupOpen(); }, LocalAdService::kVideoSeconds + 1));
    // A few more frames give a second payout time to land, if there were one, before the money is
    // checked.
    run.Frames(3);
    EXPECT_EQ(P::GetMoney(), 2000);
    EXPECT_EQ(P::GetAdFlag(), 1);
    EXPECT_EQ(menuTaps, 0);
    EXPECT_TRUE(run.console().Contains("AdController: a rewarded video is still on screen; press ignored"));
}

// No settings at all: the built-in test identifier, in test mode, and the first video pays.
TEST_F(AdsTest, WithNoSettingsTheFirstVideoPlaysInTestModeAndPays) {
    P::SetMoney(5000);
    P::SetAdFlag(0);
    Open("Menu");
    EXPECT_EQ(LocalAdService::Of(run.engine()).gameId(), AdSettings::kTestGameId);
    ASSERT_TRUE(run.Tap("RewardButton0"));
    run.Step();
    EXPECT_NE(run.Find("AdTestMark"), nullptr);
    ASSERT_TRUE(run.RunUntil([this] { return PopupOpen(); }, LocalAdService::kVideoSeconds + 1));
    EXPECT_EQ(run.LabelText("RewardAmount"), "2K");
    EXPECT_EQ(P::GetMoney(), 7000);
    EXPECT_EQ(P::GetAdFlag(), 1);
}

TEST_F(AdsTest, WithNoSettingsFillOffStillLeavesNoVideo) {
    // With no settings file written, the variable alone must be enough to turn the fill off.
    env.Set("VAULTS_AD_FILL", "off");
    P::SetAdFlag(0);
    Open("Menu");
    Try(0);
    EXPECT_EQ(run.LabelText("RewardHead"), "Network Error!");
    EXPECT_EQ(P::GetAdFlag(), 0);
}

TEST_F(AdsTest, TheReadableAmountOfThePopup) {
    // Only whole numbers above 1000 and below 1000000 are shortened, and the rest is cut off, not
    // rounded: 1001 gives 1K and 999999 gives 999K. Both limits, negative numbers and text that is
    // not a number come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"2000", "2K"}, {"1000", "1000"},   {"1001", "1K"},     {"10000", "10K"}, {"999999", "999K"}, {"1000000", "1000000"},
        {"20", "20"},   {"Error", "Error"}, {"-5000", "-5000"}, {"", ""},         {"12x", "12x"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(RewardMsg::ConvertToReadable(in), out) << in;
}

// The end screen's plain video: "Other" holds an AdPlayer.
struct PlainAdTest : testing::ServiceFixture {
    // Here "Menu" holds the AdPlayer and "Other" only a marker. sceneTestMode is read when the
    // scene is built, so a test must set it before the start.
    PlainAdTest() {
        scenes["Menu"] = [this](Scene& s) {
            player = &s.CreateObject("EndGame").AddComponent<AdPlayer>();
            player->isTestAd = sceneTestMode;
        };
        scenes["Other"] = [](Scene& s) { s.CreateObject("OtherMarker"); };
    }
    AdPlayer* player = nullptr;
    bool sceneTestMode = false;
};

TEST_F(PlainAdTest, TestModeIsTheSceneChoiceUnlessTheSettingsSayOtherwise) {
    // The scene asks for test mode in both cases. Settings without a testMode key leave that
    // choice alone; an explicit false overrides it.
    const std::pair<const char*, bool> cases[] = {{R"({"ads": {"gameId": "1234567"}})", true},
                                                  {R"({"ads": {"gameId": "1234567", "testMode": false}})", false}};
    for (const auto& [settings, marked] : cases) {
        SCOPED_TRACE(settings);
        WriteFile("settings.json", settings);
        sceneTestMode = true;
        // Each case gets its own runner, so the settings of the case before cannot linger. It
        // builds the scene with the fixture's builder, which also points player at the new object.
        HeadlessRunner fresh{[this](Engine& e) { e.RegisterScene("Menu", [this](Scene& s) { scenes["Menu"](s); }); }};
        fresh.engine().SetPersistentDataPath(dataDir.string());
        ASSERT_TRUE(fresh.Start("Menu"));
        fresh.Step();
        player->PlayVideoAd();
        fresh.Step();
        EXPECT_NE(fresh.Find("AdOverlay"), nullptr);
        // The overlay must be there either way; only the test mark depends on the mode.
        EXPECT_EQ(fresh.Find("AdTestMark") != nullptr, marked);
    }
}

TEST_F(PlainAdTest, NoVideoReadyOnlyLogs) {
    AdSettingsFile("off");
    Open("Menu");
    player->PlayVideoAd();
    run.Frames(2);
    EXPECT_TRUE(run.console().Contains("Ad couldn't be loaded"));
    EXPECT_EQ(run.Find("AdOverlay"), nullptr);
}

TEST_F(PlainAdTest, AVideoGoesOnAcrossASceneLoad) {
    AdSettingsFile();
    Open("Menu");
    EXPECT_EQ(player->videoAd, "video");
    player->PlayVideoAd();
    run.RunFor(1.0);
    run.engine().LoadScene("Other");
    run.Step();
    ASSERT_NE(run.scene()->Find("OtherMarker"), nullptr);
    EXPECT_NE(run.scene()->Find("AdOverlay"), nullptr);  // drawn again in the new scene
    EXPECT_EQ(run.Find("AdTestMark"), nullptr);          // not a test build
    // One second was played before the load and one frame after it, so the clock went on instead
    // of starting again.
    EXPECT_NEAR(LocalAdService::Of(run.engine()).elapsed(), 1.0 + HeadlessRunner::kDefaultFrame, 0.05);
    // With the extra frame already played, this carries the video just past its full length.
    run.RunFor(LocalAdService::kVideoSeconds - 1.0);
    EXPECT_EQ(run.Find("AdOverlay"), nullptr);
    EXPECT_FALSE(LocalAdService::Of(run.engine()).playing());
}

TEST(AdSettingsTest, TheEnvironmentWinsOverTheFile) {
    testing::EnvGuard env;
    const auto dir = std::filesystem::temp_directory_path() / ("vaults-adsettings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "settings.json") << R"({"ads": {"gameId": "7654321", "testMode": true, "fill": "fail"}})";
    Console console;
    // Clears what the shell running the tests may have set, so that the first load sees the file
    // alone.
    env.Set("VAULTS_AD_GAME_ID", std::nullopt);
    env.Set("VAULTS_AD_TEST_MODE", std::nullopt);
    env.Set("VAULTS_AD_FILL", std::nullopt);
    AdSettings s = AdSettings::Load(dir.string(), console);
    EXPECT_EQ(s.gameId, "7654321");
    EXPECT_EQ(s.testMode, true);
    EXPECT_EQ(s.fill, AdSettings::Fill::Fail);

    env.Set("VAULTS_AD_GAME_ID", "1112223");
    env.Set("VAULTS_AD_TEST_MODE", "off");
    env.Set("VAULTS_AD_FILL", "sometimes");
    s = AdSettings::Load(dir.string(), console);
    EXPECT_EQ(s.gameId, "1112223");
    EXPECT_EQ(s.testMode, false);
    EXPECT_EQ(s.fill, AdSettings::Fill::Fail);  // not understood: the file's value stands
    EXPECT_TRUE(testing::Mentions(console, "VAULTS_AD_FILL=sometimes"));

    // With the file unreadable and the variable cleared, nothing names a fill any more, so the
    // default, On, must come back.
    std::ofstream(dir / "settings.json", std::ios::trunc) << "{ not json";
    env.Set("VAULTS_AD_FILL", std::nullopt);
    s = AdSettings::Load(dir.string(), console);
    EXPECT_EQ(s.fill, AdSettings::Fill::On);
    EXPECT_TRUE(testing::Mentions(console, "is not a JSON object"));
    std::filesystem::remove_all(dir);

    // An identifier is exactly seven digits: six, eight or a letter among them fail, while a
    // leading zero is fine.
    for (const char* bad : {"", "123456", "12345678", "12a4567"}) EXPECT_FALSE(AdSettings::IsValidGameId(bad)) << bad;
    EXPECT_TRUE(AdSettings::IsValidGameId("0123456"));
}

}  // namespace
}  // namespace vaults
