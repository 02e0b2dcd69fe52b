#include "scenes/StartScene.h"

#include <string>

#include "menus/AlphaPanel.h"
#include "menus/FadeIn.h"
#include "menus/LevelManager.h"
#include "menus/ObjectShaker.h"
#include "menus/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "profile/AssetsHandler.h"
#include "profile/AvatarHandler.h"
#include "profile/AvatarSelector.h"
#include "profile/BetWindowHandler.h"
#include "profile/DailyRewardHandler.h"
#include "profile/NameChange.h"
#include "profile/OptionsController.h"
#include "profile/ProfileManager.h"
#include "profile/TopStatsSync.h"
#include "ranking/GlobalScorboard.h"
#include "ranking/LoadRanking.h"
#include "menus/MusicManager.h"
#include "profile/PlayerPrefsManager.h"
#include "scenes/SceneKit.h"
#include "services/AdController.h"
#include "services/NotificationManager.h"
#include "services/RewardMsg.h"
#include "platform/ui/Animator.h"
#include "scores/LoadScores.h"

namespace vaults {

namespace {

const Color kGold = Color::FromBytes(255, 214, 92);
const Color kCream = Color::FromBytes(236, 226, 196);
const Color kPanelText = Color::White();
constexpr Vec3 kCentre{540, 960, 0};

std::string Numbered(const char* name, int i) {
    std::string s = name;
    s += std::to_string(i);
    return s;
}

// Places children relative to a window, wherever the window is parked.
struct Window {
    SceneKit& kit;
    Image& image;
    Vec3 at(float dx, float dy) const { return image.gameObject().transform().position() + Vec3{dx, dy, 0}; }
    SceneObject* obj() const { return &image.gameObject(); }
    Label& Text(const std::string& name, float dx, float dy, float w, float h, const std::string& text, float size,
                Color color = kPanelText, bool bold = false, Label::Align align = Label::Align::Center) const {
        return kit.LabelAt(name, obj(), at(dx, dy), w, h, text, size, color, bold, align);
    }
    Button& Btn(const std::string& name, float dx, float dy, float w, float h, const char* sprite, const std::string& text = "",
                float size = 44) const {
        return kit.ButtonAt(name, obj(), at(dx, dy), w, h, kit.Art(sprite), text, size);
    }
    Image& Img(const std::string& name, float dx, float dy, float w, float h, const Sprite* sprite) const {
        return kit.ImageAt(name, obj(), at(dx, dy), w, h, sprite);
    }
};

Window MakeWindow(SceneKit& kit, SceneObject& parent, const std::string& name, Vec3 parked, float w, float h,
                  const std::string& title) {
    Window win{kit, kit.ImageAt(name, &parent, parked, w, h, kit.Art("Sprites/UI/panel"))};
    win.Text(name + "Title", 0, -h / 2 + 90, w - 120, 90, title, 64, kGold, true);
    return win;
}

// Every button plays the click before its own handler, so a tone the handler plays is not cut off.
template <class F>
void OnTap(Button& b, F handler) {
    b.AddListener([handler] {
        handler();
    });
}

}  // namespace

void StartScene::Build(Scene& scene) {
    SceneKit kit(scene);
    Resources& res = scene.engine().resources();
    const auto& avatars = res.LoadAll("Sprites/Avatars");

    kit.ImageAt("Background", nullptr, kCentre, 1080, 1920, kit.Art("Sprites/table_felt"));
    SceneObject& canvas = kit.Object("Canvas", nullptr, {0, 0, 0});
    canvas.AddComponent<Canvas>();
    // The menu itself: shaken a little after every window closes.
    Image& menu = kit.ImageAt("MainMenu", &canvas, {540, 1010, 0}, 1000, 1560, nullptr, Color{0, 0, 0, 0.18f});
    SceneObject* m = &menu.gameObject();

    auto& windows = kit.Object("WindowManager", nullptr, {0, 0, 0}).AddComponent<WindowManager>();
    windows.gameObject().AddComponent<ObjectShaker>();
    WindowManager* wm = &windows;
    // Escape and back close the topmost window; Enter and Space take its main action.
    auto& keys = kit.Object("Keys", nullptr, {0, 0, 0}).AddComponent<KeyBindings>();
    const auto closes = [&keys](Button& b) { keys.Bind({Key::Escape, Key::Back}, b); };
    const auto confirms = [&keys](Button& b) { keys.Bind({Key::Enter, Key::Space}, b); };
    auto& level = kit.Object("LevelManager", nullptr, {0, 0, 0}).AddComponent<LevelManager>();
    LevelManager* lm = &level;

    // Header: avatar, cash, gold, the daily chest with its countdown.
    kit.ImageAt("HeaderBar", m, {540, 95, 0}, 1080, 190, nullptr, Color{0, 0, 0, 0.45f});
    auto& header = kit.Object("Header", m, {540, 95, 0}).AddComponent<AssetsHandler>();
    header.avatars = avatars;
    header.avatar = &kit.ImageAt("HeaderAvatar", m, {100, 95, 0}, 140, 140, avatars.empty() ? nullptr : avatars[0]);
    kit.ImageAt("HeaderCashIcon", m, {240, 95, 0}, 64, 64, kit.Art("Sprites/Icons/cash"));
    header.moneyInAcc = &kit.LabelAt("HeaderCash", m, {350, 95, 0}, 150, 70, "0", 48, Color::White(), true, Label::Align::Left);
    kit.ImageAt("HeaderGoldIcon", m, {480, 95, 0}, 64, 64, kit.Art("Sprites/Icons/gold"));
    header.goldInAcc = &kit.LabelAt("HeaderGold", m, {590, 95, 0}, 150, 70, "0", 48, Color::White(), true, Label::Align::Left);
    Button& chestButton = kit.ButtonAt("DailyRewardButton", m, {960, 80, 0}, 120, 120, kit.Art("Sprites/Icons/chest"));
    header.readyText = &kit.LabelAt("ReadyText", m, {960, 160, 0}, 220, 44, "", 32, kGold, true);
    OnTap(chestButton, [wm] {
        MusicManager::PlayClick();
        wm->LoadDailyRewardWindow();
    });

    // Title and the five best results.
    kit.LabelAt("Title", m, {540, 330, 0}, 1000, 170, "VAULTS", 150, kGold, true);
    kit.LabelAt("BestTitle", m, {540, 500, 0}, 800, 60, "YOUR BEST MATCHES", 40, kCream, true);
    auto& best = kit.Object("BestScores", m, {540, 700, 0}).AddComponent<LoadScores>();
    for (int i = 0; i < 5; ++i) {
        kit.LabelAt(Numbered("BestRank", i), m, {330, 580.0f + i * 70, 0}, 80, 60, std::to_string(i + 1) + ".", 40, kCream, true);
        best.Scores.push_back(&kit.LabelAt(Numbered("BestScore", i), m, {560, 580.0f + i * 70, 0}, 400, 60, "-", 44, Color::White(), true));
    }

    // Play, and the row of screens.
    Button& play = kit.ButtonAt("PlayButton", m, {540, 1380, 0}, 560, 170, kit.Art("Sprites/UI/button"), "PLAY", 72);
    OnTap(play, [wm] {
        MusicManager::PlayClick();
        wm->LoadBetWindow();
    });
    struct Nav {
        const char* name;
        const char* icon;
        const char* caption;
        float x;
    };
    for (const Nav& n : {Nav{"SettingsButton", "Sprites/UI/icon_settings", "SETTINGS", 220}, Nav{"ProfileButton", "Sprites/UI/icon_profile", "PROFILE", 540},
                         Nav{"ScoreboardButton", "Sprites/UI/icon_trophy", "RANKING", 860}}) {
        Button& b = kit.ButtonAt(n.name, m, {n.x, 1640, 0}, 170, 170, kit.Art("Sprites/UI/button_round"));
        kit.ImageAt(std::string(n.name) + "Icon", &b.gameObject(), {n.x, 1640, 0}, 96, 96, kit.Art(n.icon));
        kit.LabelAt(std::string(n.name) + "Caption", m, {n.x, 1760, 0}, 260, 50, n.caption, 34, kCream, true);
        const std::string which = n.name;
        OnTap(b, [wm, which] {
            MusicManager::PlayClick();
            if (which == "SettingsButton") wm->OnFocusSettings();
            if (which == "ProfileButton") wm->OnFocusProfile();
            if (which == "ScoreboardButton") wm->OnFocusScoreboard();
        });
    }

    // The ladder of rewarded videos: the current step lit and pulsing, the others masked.
    SceneObject& adObject = kit.Object("AdController", nullptr, {0, 0, 0});
    auto& ads = adObject.AddComponent<AdController>();
    ads.rewVideoAd = "rewardedVideo";
    auto& opener = adObject.AddComponent<PopupOpener>();
    kit.LabelAt("RewardLadderCaption", m, {540, 985, 0}, 900, 50, "WATCH A VIDEO, COLLECT A REWARD", 34, kCream, true);
    const char* rewardIcons[] = {"Sprites/Icons/cash", "Sprites/Icons/cash", "Sprites/Icons/gold", "Sprites/Icons/gold", "Sprites/Icons/cash", "Sprites/Icons/gold"};
    const char* rewardTexts[] = {"2K", "5K", "5", "10", "10K", "20"};
    for (int i = 0; i < AdController::kSteps; ++i) {
        const float x = 115.0f + i * 170;
        Button& b = kit.ButtonAt(Numbered("RewardButton", i), m, {x, 1100, 0}, 150, 150, kit.Art("Sprites/UI/button_round"));
        kit.ImageAt(Numbered("RewardButtonIcon", i), &b.gameObject(), {x, 1085, 0}, 70, 70, kit.Art(rewardIcons[i]));
        kit.LabelAt(Numbered("RewardButtonText", i), &b.gameObject(), {x, 1140, 0}, 140, 40, rewardTexts[i], 32, Color::White(), true);
        auto& pulse = b.gameObject().AddComponent<Animator>();
        AdController* ac = &ads;
        b.AddListener([ac, i] {
            ac->PlayClick();
            ac->PlayRewardedVideoAd(i);
        });
        ads.btns.push_back(&b.gameObject());
        ads.animators.push_back(&pulse);
        Image& mask = kit.ImageAt(Numbered("RewardMask", i), m, {x, 1100, 0}, 150, 150, kit.Art("Sprites/UI/button_round"));
        mask.color = Color{0.35f, 0.35f, 0.35f, 0.9f};
        ads.masks.push_back(&mask);
        ads.maskIcons.push_back(&kit.ImageAt(Numbered("RewardMaskIcon", i), m, {x, 1100, 0}, 120, 120, kit.Art("Sprites/Icons/lock_mask")));
    }
    kit.Object("Notifications", nullptr, {0, 0, 0}).AddComponent<NotificationManager>();
    // The online ranking: announce, subscribe, publish a new best, rewrite the scoreboard file.
    kit.Object("LoadRanking", nullptr, {0, 0, 0}).AddComponent<LoadRanking>();

    // Dim panel and parking places of the windows.
    Image& dim = kit.ImageAt("AlphaPanel", &canvas, kCentre, 1080, 1920, kit.Art("Sprites/UI/dim"), Color{0, 0, 0, 0});
    dim.gameObject().AddComponent<AlphaPanel>();
    dim.gameObject().AddComponent<Button>();  // taps meant for the menu behind stay there
    Image& leftPark = kit.ImageAt("SettingsWinPanel", &canvas, {-600, 960, 0}, 10, 10, nullptr, Color::Clear());
    Image& rightPark = kit.ImageAt("ScoreboardWinPanel", &canvas, {1680, 960, 0}, 10, 10, nullptr, Color::Clear());
    Image& belowPark = kit.ImageAt("BelowPanel", &canvas, {540, 2900, 0}, 10, 10, nullptr, Color::Clear());
    windows.AlphaPanel = &dim;
    windows.settingsWinPanel = &leftPark;
    windows.scoreboardWinPanel = &rightPark;
    windows.belowPanel = &belowPark;
    windows.gameObj = m;

    // Settings: music and effects volumes.
    {
        Window w = MakeWindow(kit, canvas, "SettingsWindow", leftPark.gameObject().transform().position(), 900, 1100, "SETTINGS");
        windows.settingsWindow = &w.image;
        auto& options = w.obj()->AddComponent<OptionsController>();
        auto slider = [&](const char* name, const char* caption, float dy) -> Slider& {
            w.Text(std::string(name) + "Caption", 0, dy - 80, 700, 60, caption, 44, kCream, true);
            Image& track = w.Img(name, 0, dy, 640, 36, nullptr);
            track.color = Color{1, 1, 1, 0.25f};
            auto& s = track.gameObject().AddComponent<Slider>();
            track.gameObject().AddComponent<Button>();
            Image& fill = w.Img(std::string(name) + "Fill", 0, dy, 640, 36, nullptr);
            fill.color = kGold;
            s.fill = &fill;
            s.handle = &w.Img(std::string(name) + "Handle", 0, dy, 70, 70, kit.Art("Sprites/UI/button_round")).gameObject();
            return s;
        };
        options.volSlider = &slider("MusicSlider", "MUSIC", -200);
        options.sfxSlider = &slider("SfxSlider", "EFFECTS", 50);
        OptionsController* oc = &options;
        OnTap(w.Btn("OptionsSaveButton", -200, 280, 340, 120, "Sprites/UI/button", "SAVE"), [oc] {
            MusicManager::PlayClick();
            oc->Save();
        });
        OnTap(w.Btn("OptionsDefaultButton", 200, 280, 340, 120, "Sprites/UI/button_blue", "DEFAULT"), [oc] {
            MusicManager::PlayClick();
            oc->Set2Default();
        });
        OnTap(w.Btn("QuitButton", 0, 430, 340, 110, "Sprites/UI/button_red", "QUIT", 40), [lm] { lm->QuitRequest(); });
        Button& close = w.Btn("SettingsCloseButton", 380, -480, 100, 100, "Sprites/UI/button_round", "X");
        closes(close);
        OnTap(close, [wm] {
            MusicManager::PlayClick();
            wm->OnExitSettings();
        });
    }

    // Profile: avatar, name, statistics, and the way to the avatar shop and the name editor.
    ProfileManager* profile = nullptr;
    {
        Window w = MakeWindow(kit, canvas, "ProfileWindow", leftPark.gameObject().transform().position(), 940, 1500, "PROFILE");
        windows.profileWindow = &w.image;
        auto& pm = w.obj()->AddComponent<ProfileManager>();
        profile = &pm;
        pm.avatars = avatars;
        pm.avatar = &w.Img("ProfileAvatar", 0, -470, 220, 220, avatars.empty() ? nullptr : avatars[0]);
        pm.nameField = &w.Text("ProfileName", 0, -310, 700, 80, "", 60, Color::White(), true);
        struct Stat {
            const char* name;
            const char* caption;
            Label** field;
        };
        const Stat stats[] = {{"ProfileGamesWon", "GAMES WON", &pm.gamesWonStat},     {"ProfileWinRate", "WIN RATE", &pm.winRateStat},
                              {"ProfileRank", "RANK", &pm.rankText},                  {"ProfileHighestScore", "BEST MARGIN", &pm.highestScoreStat},
                              {"ProfileWinStreak", "WIN STREAK", &pm.winStreak},      {"ProfileCash", "CASH", &pm.moneyAmount}};
        for (int i = 0; i < 6; ++i) {
            const float dy = -190.0f + i * 95;
            w.Text(std::string(stats[i].name) + "Caption", -180, dy, 360, 70, stats[i].caption, 40, kCream, true, Label::Align::Left);
            *stats[i].field = &w.Text(stats[i].name, 230, dy, 300, 70, "", 46, Color::White(), true, Label::Align::Right);
        }
        ProfileManager* p = &pm;
        (void)p;
        Button& nameButton = w.Btn("EditNameButton", -210, 500, 380, 120, "Sprites/UI/button_blue", "NAME", 40);
        Button& shopButton = w.Btn("AvatarShopButton", 210, 500, 380, 120, "Sprites/UI/button", "AVATARS", 40);
        Button& close = w.Btn("ProfileCloseButton", 400, -670, 100, 100, "Sprites/UI/button_round", "X");
        closes(close);
        OnTap(close, [wm] {
            MusicManager::PlayClick();
            wm->OnExitProfile();
        });

        // The name editor, over the profile.
        Image& namePanel = kit.ImageAt("NamePopup", &canvas, kCentre, 860, 700, kit.Art("Sprites/UI/panel_small"));
        Window nw{kit, namePanel};
        nw.Text("NamePopupTitle", 0, -250, 700, 80, "YOUR NAME", 54, kGold, true);
        Image& field = nw.Img("NameInput", 0, -110, 660, 110, nullptr);
        field.color = Color{1, 1, 1, 0.15f};
        auto& input = field.gameObject().AddComponent<Label>();
        input.fontSize = 52;
        input.bold = true;
        field.gameObject().AddComponent<Button>();
        field.gameObject().AddComponent<TextField>().label = &input;
        auto& editor = namePanel.gameObject().AddComponent<NameChange>();
        namePanel.gameObject().AddComponent<Popup>();
        editor.text = &input;
        editor.errorText = &nw.Text("NameError", 0, 10, 760, 60, "", 32, Color::FromBytes(231, 60, 75), true);
        editor.btnBorder = &nw.Img("NameSaveBorder", -160, 180, 320, 130, nullptr);
        editor.btnBorder->color = Color{0, 0, 0, 0};
        NameChange* ne = &editor;
        Button& save = nw.Btn("NameSaveButton", -160, 180, 290, 110, "Sprites/UI/button", "SAVE", 40);
        confirms(save);
        OnTap(save, [ne] {
            MusicManager::PlayClick();
            ne->OnSave();
        });
        Popup* namePopup = namePanel.gameObject().GetComponent<Popup>();
        Button& cancel = nw.Btn("NameCancelButton", 160, 180, 290, 110, "Sprites/UI/button_red", "CANCEL", 40);
        closes(cancel);
        OnTap(cancel, [namePopup] {
            MusicManager::PlayClick();
            namePopup->Close();
        });
        namePanel.gameObject().SetActive(false);
        Label* typed = &input;
        OnTap(nameButton, [namePopup, typed] {
            MusicManager::PlayClick();
            typed->text = PlayerPrefsManager::GetName();
            namePopup->Open();
        });

        // The avatar shop, over the profile.
        Image& shopPanel = kit.ImageAt("AvatarShop", &canvas, kCentre, 1000, 1400, kit.Art("Sprites/UI/panel"));
        Window sw{kit, shopPanel};
        sw.Text("AvatarShopTitle", 0, -600, 700, 80, "AVATARS", 60, kGold, true);
        auto& bar = shopPanel.gameObject().AddComponent<TopStatsSync>();
        sw.Img("TopBarCashIcon", -250, -500, 56, 56, kit.Art("Sprites/Icons/cash"));
        bar.coins = &sw.Text("TopBarCash", -130, -500, 180, 60, "0", 42, Color::White(), true, Label::Align::Left);
        sw.Img("TopBarGoldIcon", 90, -500, 56, 56, kit.Art("Sprites/Icons/gold"));
        bar.gems = &sw.Text("TopBarGold", 210, -500, 180, 60, "0", 42, Color::White(), true, Label::Align::Left);
        auto& handler = shopPanel.gameObject().AddComponent<AvatarHandler>();
        handler.pm = &pm;
        handler.Avatar = &sw.Img("ShopCurrentAvatar", -300, 520, 150, 150, avatars.empty() ? nullptr : avatars[0]);
        handler.name = &sw.Text("ShopPlayerName", -50, 500, 300, 60, "", 40, Color::White(), true, Label::Align::Left);
        handler.name1 = &sw.Text("ShopPlayerName1", -50, 550, 300, 40, "", 28, kCream, false, Label::Align::Left);
        auto& shop = shopPanel.gameObject().AddComponent<AvatarSelector>();
        const char* prices[] = {"", "", "5K", "10K", "20K", "50K", "100K", "250K", "500K", "1M"};
        for (int i = 0; i < 10; ++i) {
            const float dx = -360.0f + (i % 5) * 180, dy = -300.0f + (i / 5) * 300;
            Button& b = sw.Btn(Numbered("AvatarButton", i), dx, dy, 160, 160, "Sprites/UI/button_round");
            b.image()->sprite = static_cast<std::size_t>(i) < avatars.size() ? avatars[static_cast<std::size_t>(i)] : nullptr;
            AvatarSelector* s = &shop;
            OnTap(b, [s, i] { s->OnSelect(i); });
            if (i < 2) continue;
            shop.mask[static_cast<std::size_t>(i)] = &sw.Img(Numbered("Mask", i), dx, dy, 160, 160, kit.Art("Sprites/Icons/lock_mask")).gameObject();
            shop.halfCircle[static_cast<std::size_t>(i)] = &sw.Img(Numbered("HalfCircle", i), dx, dy + 105, 170, 56, nullptr);
            shop.halfCircle[static_cast<std::size_t>(i)]->color = Color{0, 0, 0, 0.6f};
            shop.coin[static_cast<std::size_t>(i)] = &sw.Img(Numbered("Coin", i), dx - 50, dy + 105, 40, 40, kit.Art("Sprites/Icons/coin"));
            shop.amountText[static_cast<std::size_t>(i)] = &sw.Text(Numbered("AmountText", i), dx + 15, dy + 105, 110, 44, prices[i], 32, kGold, true);
            shop.unlockText[static_cast<std::size_t>(i)] = &sw.Text(Numbered("UnlockText", i), dx, dy - 105, 170, 40, "UNLOCK", 26, kCream, true);
        }
        AvatarSelector* s = &shop;
        OnTap(sw.Btn("AvatarSaveButton", 260, 520, 300, 110, "Sprites/UI/button", "SAVE", 40), [s] {
            MusicManager::PlayClick();
            s->OnSave();
        });
        shopPanel.gameObject().AddComponent<Popup>();
        Popup* shopPopup = shopPanel.gameObject().GetComponent<Popup>();
        Button& shopClose = sw.Btn("AvatarShopCloseButton", 430, -620, 100, 100, "Sprites/UI/button_round", "X");
        closes(shopClose);
        OnTap(shopClose, [shopPopup] {
            MusicManager::PlayClick();
            shopPopup->Close();
        });
        shopPanel.gameObject().SetActive(false);
        OnTap(shopButton, [shopPopup] {
            MusicManager::PlayClick();
            shopPopup->Open();
        });
    }
    (void)profile;

    // Global scoreboard.
    {
        Window w = MakeWindow(kit, canvas, "ScoreboardWindow", rightPark.gameObject().transform().position(), 980, 1640, "RANKING");
        windows.scoreboardWindow = &w.image;
        auto& board = w.obj()->AddComponent<GlobalScorboard>();
        board.sprites = avatars;
        for (int i = 0; i < 10; ++i) {
            const float dy = -580.0f + i * 118;
            w.Text(Numbered("ScoreRank", i), -410, dy, 60, 60, std::to_string(i + 1), 40, kGold, true);
            board.avatars.push_back(&w.Img(Numbered("ScoreAvatar", i), -320, dy, 96, 96, avatars.empty() ? nullptr : avatars[0]));
            board.username.push_back(&w.Text(Numbered("ScoreName", i), -40, dy - 20, 420, 50, "Not Found", 38, Color::White(), true, Label::Align::Left));
            board.comments.push_back(&w.Text(Numbered("ScoreComment", i), -40, dy + 24, 420, 40, "", 28, kCream, false, Label::Align::Left));
            board.scores.push_back(&w.Text(Numbered("ScoreValue", i), 340, dy, 200, 60, "0", 44, kGold, true, Label::Align::Right));
        }
        board.lastUpdateText = &w.Text("ScoreboardLastUpdate", 0, 630, 860, 50, "", 32, kCream);
        GlobalScorboard* gb = &board;
        Button& close = w.Btn("ScoreboardCloseButton", 0, 730, 300, 100, "Sprites/UI/button_red", "CLOSE", 38);
        closes(close);
        OnTap(close, [gb, wm] {
            gb->PlayClick();
            wm->OnExitScoreboard();
        });
    }

    // Bet window: steps the stake and starts the match.
    {
        Window w = MakeWindow(kit, canvas, "BetWindow", rightPark.gameObject().transform().position(), 900, 1000, "PLACE YOUR BET");
        windows.betWindow = &w.image;
        auto& transition = w.obj()->AddComponent<SceneTransition>();
        transition.scene = "02 Match";
        transition.duration = 0.5f;
        auto& bet = w.obj()->AddComponent<BetWindowHandler>();
        w.Text("BetCaption", 0, -230, 600, 60, "STAKE", 40, kCream, true);
        bet.betMoney = &w.Text("BetAmount", 0, -140, 400, 110, "2K", 96, Color::White(), true);
        bet.subBtn = &w.Btn("BetMinusButton", -300, -140, 130, 130, "Sprites/UI/button_round", "-", 80);
        bet.plusBtn = &w.Btn("BetPlusButton", 300, -140, 130, 130, "Sprites/UI/button_round", "+", 80);
        w.Text("PrizeCaption", 0, 10, 600, 60, "A WIN PAYS", 40, kCream, true);
        bet.prizeMoney = &w.Text("PrizeAmount", 0, 90, 400, 90, "4K", 72, kGold, true);
        BetWindowHandler* b = &bet;
        OnTap(*bet.subBtn, [b] {
            MusicManager::PlayClick();
            b->DecreaseBet();
        });
        OnTap(*bet.plusBtn, [b] {
            MusicManager::PlayClick();
            b->IncreaseBet();
        });
        Button& play = w.Btn("BetPlayButton", 0, 300, 460, 150, "Sprites/UI/button", "PLAY", 64);
        confirms(play);
        OnTap(play, [b] {
            MusicManager::PlayClick();
            b->LaunchGame();
        });
        Button& close = w.Btn("BetCloseButton", 380, -430, 100, 100, "Sprites/UI/button_round", "X");
        closes(close);
        OnTap(close, [wm] {
            MusicManager::PlayClick();
            wm->ExitBetWindow();
        });
    }

    // Daily reward: the chest.
    {
        Window w = MakeWindow(kit, canvas, "DailyRewardWindow", belowPark.gameObject().transform().position(), 900, 1100, "DAILY REWARD");
        windows.dailyRewWindow = &w.image;
        auto& reward = w.obj()->AddComponent<DailyRewardHandler>();
        reward.chest = &w.Btn("Chest", 0, -150, 320, 320, "Sprites/Icons/chest");
        reward.timer = &w.Text("RewardTimer", 0, 70, 700, 80, "", 60, Color::White(), true);
        reward.msg = &w.Text("RewardMsg", 0, 150, 700, 60, "", 40, kCream, true);
        reward.type[0] = &w.Img("RewardCashIcon", -110, 260, 90, 90, kit.Art("Sprites/Icons/cash"));
        reward.type[1] = &w.Img("RewardGoldIcon", -110, 260, 90, 90, kit.Art("Sprites/Icons/gold"));
        reward.ammount = &w.Text("RewardAmount", 40, 260, 240, 90, "", 72, kGold, true);
        reward.recieved = &w.Text("RewardRecieved", 0, 350, 500, 60, "", 40, kCream, true);
        DailyRewardHandler* r = &reward;
        confirms(*reward.chest);
        OnTap(*reward.chest, [r] {
            r->PlayClick();
            r->CollectChest();
        });
        Button& close = w.Btn("DailyRewardCloseButton", 0, 460, 300, 100, "Sprites/UI/button_red", "CLOSE", 38);
        closes(close);
        OnTap(close, [r, wm] {
            MusicManager::PlayClick();
            r->NullizeVariables();
            wm->ExitDailyRewardWindow();
        });
    }

    // The reward message, over everything else.
    Image& dim2 = kit.ImageAt("AlphaPanel2", &canvas, kCentre, 1080, 1920, kit.Art("Sprites/UI/dim"), Color{0, 0, 0, 0});
    dim2.gameObject().AddComponent<AlphaPanel>();
    dim2.gameObject().AddComponent<Button>();
    windows.AlphaPanel2 = &dim2;
    {
        Window w{kit, kit.ImageAt("RewardWindow", &canvas, belowPark.gameObject().transform().position(), 820, 620, kit.Art("Sprites/UI/panel_small"))};
        windows.rewardWindow = &w.image;
        windows.rewardMsg = &w.Text("RewardMessage", 0, -60, 700, 200, "", 48, Color::White(), true);
        Button& ok = w.Btn("RewardMessageOkButton", 0, 180, 300, 110, "Sprites/UI/button", "OK", 44);
        closes(ok);
        OnTap(ok, [wm] {
            MusicManager::PlayClick();
            wm->ExitRewardWindow();
        });
    }

    // The popup of a rewarded video's result.
    {
        Window w{kit, kit.ImageAt("RewardPopup", &canvas, kCentre, 820, 720, kit.Art("Sprites/UI/panel_small"))};
        auto& popup = w.obj()->AddComponent<Popup>();
        auto& message = w.obj()->AddComponent<RewardMsg>();
        message.topText = &w.Text("RewardTopText", 0, -250, 700, 70, "", 54, kGold, true);
        message.headText = &w.Text("RewardHeadText", 0, -160, 700, 60, "", 40, kCream, true);
        const std::pair<const char*, const char*> icons[] = {
            {"RewardIconCash", "Sprites/Icons/cash"}, {"RewardIconGold", "Sprites/Icons/gold"}, {"RewardIconError", "Sprites/Icons/error"}};
        for (const auto& [name, icon] : icons) message.images.push_back(&w.Img(name, 0, -30, 130, 130, kit.Art(icon)));
        message.ammText = &w.Text("RewardAmountText", 0, 100, 600, 90, "", 72, Color::White(), true);
        Popup* p = &popup;
        Button& ok = w.Btn("RewardCloseButton", 0, 250, 300, 110, "Sprites/UI/button", "OK", 44);
        closes(ok);
        OnTap(ok, [p] {
            MusicManager::PlayClick();
            p->Close();
        });
        opener.popup = w.obj();
        w.obj()->SetActive(false);
    }

    // The scene fades in from black.
    Image& fade = kit.ImageAt("FadeOverlay", nullptr, kCentre, 1080, 1920, nullptr, Color::Black());
    auto& fadeIn = fade.gameObject().AddComponent<FadeIn>();
    fadeIn.fadePanel = &fade;
    fadeIn.fadeInTime = 1.0f;
    (void)lm;
}

}  // namespace vaults
