/*
 * Builds the main menu and the windows that open over it, for portrait and landscape tables.
 * MenuBuilder makes one part per method, and the parts share pointers kept in its members, so a
 * method can depend on an earlier one. Sliding windows are parked outside the table and handed to
 * WindowManager, while popups stand in the centre and are switched off until opened. Taps go
 * through listeners to the components placed on the windows. Those listeners capture component
 * pointers and not the builder, which is gone once Build returns.
 */
#include "scenes/StartScene.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "menus/AlphaPanel.h"
#include "menus/FadeIn.h"
#include "menus/HowToPlay.h"
#include "menus/LevelManager.h"
#include "menus/MusicManager.h"
#include "menus/ObjectShaker.h"
#include "menus/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneKit.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "profile/AssetsHandler.h"
#include "profile/AvatarHandler.h"
#include "profile/AvatarSelector.h"
#include "profile/BetWindowHandler.h"
#include "table/MatchKeeper.h"
#include "profile/DailyRewardHandler.h"
#include "profile/FourColourOption.h"
#include "profile/NameChange.h"
#include "profile/OptionsController.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/ProfileManager.h"
#include "profile/TopStatsSync.h"
#include "ranking/GlobalScorboard.h"
#include "ranking/LoadRanking.h"
#include "scenes/HowToPlayWindow.h"
#include "scores/LoadScores.h"
#include "services/AdController.h"
#include "services/NotificationManager.h"
#include "services/RewardMsg.h"

namespace vaults {

namespace {

const Color kGold = Color::FromBytes(255, 214, 92);
const Color kCream = Color::FromBytes(236, 226, 196);
// The middle of a table 1080 by 1920 and of one 1920 by 1080: the first position is for portrait,
// the second for landscape.
const Place kCentre{Vec3{540, 960, 0}, Vec3{960, 540, 0}};
const Extent kTableW(1080, 1920), kTableH(1920, 1080);
constexpr Label::Align kLeft = Label::Align::Left;
constexpr Label::Align kRight = Label::Align::Right;
// No text in a landscape table is drawn smaller than this: a 1280 × 720 window still reads it.
constexpr float kMinWideText = 26;

// The menu's text looks: bold white, bold gold, and the cream of captions; sizes for both arrangements.
TextStyle White(Extent size, Label::Align align = Label::Align::Center) {
    return {.size = size.portrait, .bold = true, .align = align, .wideSize = size.landscape};
}
TextStyle Gold(Extent size, Label::Align align = Label::Align::Center) {
    return {.size = size.portrait, .color = kGold, .bold = true, .align = align, .wideSize = size.landscape};
}
TextStyle Cream(Extent size, Label::Align align = Label::Align::Center) {
    return {.size = size.portrait, .color = kCream, .bold = true, .align = align, .wideSize = size.landscape};
}

Place P(Vec3 portrait, Vec3 landscape) { return {portrait, landscape}; }

// The numbers in object names start at 0 even where the text on screen starts at 1: the best match
// is BestRank0 and reads "1.".
std::string Numbered(const char* name, int i) {
    std::string s = name;
    s += std::to_string(i);
    return s;
}

// Places children relative to a window, wherever the window is parked. In a landscape table a
// window taller than the table is drawn smaller, by k, its texts never below the least size.
struct Window {
    // Both references point to things that outlive this small helper: the builder's kit and an
    // image owned by the scene. A Window can therefore be a local that is dropped once its
    // children are made.
    SceneKit& kit;
    Image& image;
    // The landscape scale. At the default of 1 the window has the same size in both arrangements.
    float k = 1;
    // Offsets are measured from the window's centre, with y growing downwards. They hold as given
    // in portrait and are multiplied by k in landscape: with k = 0.8 the offset (380, -555)
    // becomes (304, -444). Reading the window's own place is what makes this work while it is
    // parked off the table.
    Place at(float dx, float dy) const {
        const SceneObject& o = image.gameObject();
        return {kit.PlaceOf(o, false) + Vec3{dx, dy, 0}, kit.PlaceOf(o, true) + Vec3{dx * k, dy * k, 0}};
    }
    Extent len(float v) const { return {v, v * k}; }
    // With k = 0.62 a size of 44 becomes about 27.3 and is kept, while 38 would become about 23.6
    // and is raised to 26. At k = 1 the size is left alone, even when it is below that least size.
    Extent font(float size) const { return {size, k == 1 ? size : std::max(kMinWideText, size * k)}; }
    // Replaces whatever landscape size the style came with by one worked out from its portrait
    // size. Giving two sizes to a style used with this kind of window therefore has no effect.
    TextStyle Scaled(TextStyle style) const {
        style.wideSize = font(style.size).landscape;
        return style;
    }
    SceneObject* obj() const { return &image.gameObject(); }
    Label& Text(const std::string& name, float dx, float dy, float w, float h, const std::string& text, const TextStyle& style) const {
        return kit.LabelAt(name, obj(), at(dx, dy), len(w), len(h), text, Scaled(style));
    }
    Button& Btn(const std::string& name, float dx, float dy, float w, float h, const char* sprite, const std::string& text = "",
                float size = 44) const {
        return kit.ButtonAt(name, obj(), at(dx, dy), len(w), len(h), kit.Art(sprite), text, font(size));
    }
    Image& Img(const std::string& name, float dx, float dy, float w, float h, const Sprite* sprite) const {
        return kit.ImageAt(name, obj(), at(dx, dy), len(w), len(h), sprite);
    }
};

// A window laid out anew in a landscape table: each child has an offset and a size there of its own.
struct TwoWayWindow {
    SceneKit& kit;
    Image& image;
    struct At {
        float dx, dy;
    };
    // The first offset is for portrait and the second for landscape, both from the window's
    // centre. Neither is scaled, so a child that moves in one arrangement stays put in the other.
    Place at(At p, At l) const {
        const SceneObject& o = image.gameObject();
        return {kit.PlaceOf(o, false) + Vec3{p.dx, p.dy, 0}, kit.PlaceOf(o, true) + Vec3{l.dx, l.dy, 0}};
    }
    SceneObject* obj() const { return &image.gameObject(); }
    // The style is passed on as it is, unlike in Window, so the caller has to give a landscape
    // size that can be read.
    Label& Text(const std::string& name, At p, At l, Extent w, Extent h, const std::string& text, const TextStyle& style) const {
        return kit.LabelAt(name, obj(), at(p, l), w, h, text, style);
    }
    Button& Btn(const std::string& name, At p, At l, Extent w, Extent h, const char* sprite, const std::string& text = "",
                Extent size = Extent(44)) const {
        return kit.ButtonAt(name, obj(), at(p, l), w, h, kit.Art(sprite), text, size);
    }
    Image& Img(const std::string& name, At p, At l, Extent w, Extent h, const Sprite* sprite) const {
        return kit.ImageAt(name, obj(), at(p, l), w, h, sprite);
    }
};

// A window with its title; k is its scale in a landscape table.
Window MakeWindow(SceneKit& kit, SceneObject& parent, const std::string& name, const Place& parked, float w, float h,
                  const std::string& title, float k) {
    // The scale has to bring the height below the 1080 of a landscape table: the settings window
    // is 1250 * 0.8 = 1000 high there and the ranking 1640 * 0.62, about 1017.
    Window win{kit, kit.ImageAt(name, &parent, parked, Extent(w, w * k), Extent(h, h * k), kit.Art("Sprites/UI/panel")), k};
    // The title's centre is 90 below the upper edge: at a height of 1250 that is -625 + 90 = -535.
    // Its width leaves 60 free on either side.
    win.Text(name + "Title", 0, -h / 2 + 90, w - 120, 90, title, Gold(64));
    return win;
}

// Plays the click, then the handler: a tone the handler plays cuts the click off, never the other way round.
template <class F>
void OnTap(Button& b, F handler) {
    // The handler is copied into the listener and runs long after the builder is gone. It must
    // capture pointers or values, not references to locals.
    b.AddListener([handler] {
        MusicManager::PlayClick();
        handler();
    });
}

// Builds the menu a window at a time; the windows share the canvas, the menu and the window manager.
class MenuBuilder {
public:
    explicit MenuBuilder(Scene& scene) : kit_(scene), avatars_(scene.engine().resources().LoadAll("Sprites/Avatars")) {}

    // In drawing order: each part lies over the ones before it.
    void Build() {
        // Besides the drawing order, the sequence follows what each part needs: wm_ and keys_ come
        // from Managers, the parking places must exist before the windows, Profile makes the
        // buttons that NameEditor and AvatarShop listen to, and RewardPopup completes the opener
        // made in RewardLadder. FocusStarts reads the buttons all of them left in starts_, so it
        // has to be last.
        Frame();
        Managers();
        Header();
        BestScores();
        PlayAndScreens();
        RewardLadder();
        OnlineServices();
        Parking();
        Settings();
        Profile();
        NameEditor();
        AvatarShop();
        Scoreboard();
        Bet();
        DailyReward();
        HowTo();
        RewardMessage();
        RewardPopup();
        FadeOverlay();
        FocusStarts();
    }

private:
    // Gives null when no avatar pictures were loaded, so the images that use it are still created,
    // just without a sprite.
    const Sprite* FirstAvatar() const { return avatars_.empty() ? nullptr : avatars_[0]; }
    // Escape and back close the topmost window; Enter and Space take its main action.
    void Closes(Button& b) { keys_->Bind({Key::Escape, Key::Back}, b); }
    void Confirms(Button& b) { keys_->Bind({Key::Enter, Key::Space}, b); }
    // Copies both positions of a marker image, so a window starts exactly where its marker stands.
    // Moving a marker in Parking moves the windows that start there.
    Place Parked(const Image& place) const { return {kit_.PlaceOf(place.gameObject(), false), kit_.PlaceOf(place.gameObject(), true)}; }

    // The table, the canvas and the menu itself: shaken a little after every window closes.
    void Frame() {
        kit_.ImageAt("Background", nullptr, kCentre, kTableW, kTableH, kit_.Art("Sprites/table_felt"));
        canvas_ = &kit_.Object("Canvas", nullptr, {0, 0, 0});
        canvas_->AddComponent<Canvas>();
        // In landscape: the best results on the left, the videos, PLAY and the screens on the right.
        menu_ = &kit_.ImageAt("MainMenu", canvas_, P({540, 1010, 0}, {960, 615, 0}), Extent(1000, 1840), Extent(1560, 870), nullptr,
                              Color{0, 0, 0, 0.18f})
                     .gameObject();
    }

    void Managers() {
        // These objects have no picture and no parent. The shaker sits beside the WindowManager
        // and the focus beside the key bindings, each pair on one object.
        wm_ = &kit_.Object("WindowManager", nullptr, {0, 0, 0}).AddComponent<WindowManager>();
        wm_->gameObject().AddComponent<ObjectShaker>();
        keys_ = &kit_.Object("Keys", nullptr, {0, 0, 0}).AddComponent<KeyBindings>();
        focus_ = &keys_->gameObject().AddComponent<KeyFocus>();
        lm_ = &kit_.Object("LevelManager", nullptr, {0, 0, 0}).AddComponent<LevelManager>();
    }

    // Avatar, cash, gold, the daily chest with its countdown.
    void Header() {
        // The bar's centre lies above the table, and its lower edge is what counts: -105 + 590 / 2
        // = 190 in portrait and -140 + 600 / 2 = 160 in landscape. Both are just below the
        // captions, which end at 182 and 150.
        SceneObject* m = menu_;
        // Reaches far past the table's top and sides, so no tilt of the shake shows the bar's ends.
        kit_.ImageAt("HeaderBar", m, P({540, -105, 0}, {960, -140, 0}), Extent(1800, 3000), Extent(590, 600), nullptr,
                     Color{0, 0, 0, 0.45f});
        auto& header = kit_.Object("Header", m, P({540, 95, 0}, {960, 80, 0})).AddComponent<AssetsHandler>();
        header.avatars = avatars_;
        header.avatar = &kit_.ImageAt("HeaderAvatar", m, P({100, 95, 0}, {100, 80, 0}), Extent(140, 130), Extent(140, 130), FirstAvatar());
        kit_.ImageAt("HeaderCashIcon", m, P({240, 95, 0}, {240, 80, 0}), 64, 64, kit_.Art("Sprites/Icons/cash"));
        header.moneyInAcc = &kit_.LabelAt("HeaderCash", m, P({350, 95, 0}, {350, 80, 0}), 150, 70, "0", White(48, kLeft));
        kit_.ImageAt("HeaderGoldIcon", m, P({480, 95, 0}, {480, 80, 0}), 64, 64, kit_.Art("Sprites/Icons/gold"));
        header.goldInAcc = &kit_.LabelAt("HeaderGold", m, P({590, 95, 0}, {590, 80, 0}), 150, 70, "0", White(48, kLeft));
        Button& chestButton = kit_.ButtonAt("DailyRewardButton", m, P({960, 80, 0}, {1800, 62, 0}), Extent(120, 100), Extent(120, 100),
                                            kit_.Art("Sprites/Icons/chest"));
        // The text under the chest is given to AssetsHandler like the rest of the header, not to
        // the DailyRewardHandler on the chest's window.
        header.readyText = &kit_.LabelAt("ReadyText", m, P({960, 160, 0}, {1800, 132, 0}), 220, Extent(44, 36), "", Gold(32));
        WindowManager* wm = wm_;
        OnTap(chestButton, [wm] { wm->LoadDailyRewardWindow(); });
        // Its listener is added in HowTo, because the pages it opens are not built yet.
        howToButton_ = &kit_.ButtonAt("HowToPlayButton", m, P({780, 80, 0}, {1580, 62, 0}), Extent(110, 96), Extent(110, 96),
                                      kit_.Art("Sprites/UI/button_round"), "?", Extent(64, 56));
        kit_.LabelAt("HowToPlayCaption", m, P({780, 160, 0}, {1580, 132, 0}), 200, Extent(44, 36), "HOW TO PLAY", Cream({24, 26}));
    }

    // The title and the five best results.
    void BestScores() {
        SceneObject* m = menu_;
        kit_.LabelAt("Title", m, P({540, 330, 0}, {520, 300, 0}), 1000, 170, "VAULTS", Gold({150, 140}));
        kit_.LabelAt("BestTitle", m, P({540, 500, 0}, {520, 460, 0}), 800, 60, "YOUR BEST MATCHES", Cream(40));
        auto& best = kit_.Object("BestScores", m, P({540, 700, 0}, {520, 680, 0})).AddComponent<LoadScores>();
        // The rows are 70 apart in portrait and 90 in landscape, so the fifth stands at 860 or
        // 910. The labels are pushed from the best place down, which makes Scores[0] the row
        // marked "1.". A dash stands in each row to begin with.
        for (int i = 0; i < 5; ++i) {
            const float y = 580.0f + i * 70, wy = 550.0f + i * 90;
            kit_.LabelAt(Numbered("BestRank", i), m, P({330, y, 0}, {310, wy, 0}), 80, 60, std::to_string(i + 1) + ".", Cream(40));
            best.Scores.push_back(&kit_.LabelAt(Numbered("BestScore", i), m, P({560, y, 0}, {540, wy, 0}), 400, 60, "-", White(44)));
        }
    }

    // Play, and the row of screens.
    void PlayAndScreens() {
        SceneObject* m = menu_;
        WindowManager* wm = wm_;
        Button& play =
            kit_.ButtonAt("PlayButton", m, P({540, 1380, 0}, {1410, 640, 0}), 560, 170, kit_.Art("Sprites/UI/button"), "PLAY", 72);
        starts_.menu = &play;
        OnTap(play, [wm] { wm->LoadBetWindow(); });
        struct Nav {
            const char* name;
            const char* icon;
            const char* caption;
            float x;
            // Holds the WindowManager method that opens this button's window, so one loop can wire
            // all three.
            void (WindowManager::*focus)();
            // Moves the row's centre from 540 to 1410 and narrows the spacing from 320 to 300. An
            // x of 220 becomes 1410 - 320 * 300 / 320 = 1110, and 860 becomes 1710.
            float wideX() const { return 1410 + (x - 540) * 300 / 320; }
        };
        for (const Nav& n : {Nav{"SettingsButton", "Sprites/UI/icon_settings", "SETTINGS", 220, &WindowManager::OnFocusSettings},
                             Nav{"ProfileButton", "Sprites/UI/icon_profile", "PROFILE", 540, &WindowManager::OnFocusProfile},
                             Nav{"ScoreboardButton", "Sprites/UI/icon_trophy", "RANKING", 860, &WindowManager::OnFocusScoreboard}}) {
            const Place at = P({n.x, 1640, 0}, {n.wideX(), 845, 0});
            Button& b = kit_.ButtonAt(n.name, m, at, 170, 170, kit_.Art("Sprites/UI/button_round"));
            kit_.ImageAt(std::string(n.name) + "Icon", &b.gameObject(), at, 96, 96, kit_.Art(n.icon));
            kit_.LabelAt(std::string(n.name) + "Caption", m, P({n.x, 1760, 0}, {n.wideX(), 965, 0}), 260, 50, n.caption, Cream({34, 32}));
            // The method pointer is copied into the listener because n refers to a list that is
            // gone when the loop ends. Capturing n by reference would leave the tap with a
            // dangling reference.
            OnTap(b, [wm, focus = n.focus] { (wm->*focus)(); });
        }
    }

    // The ladder of rewarded videos: the current step lit and pulsing, the others masked.
    void RewardLadder() {
        SceneObject* m = menu_;
        SceneObject& adObject = kit_.Object("AdController", nullptr, {0, 0, 0});
        auto& ads = adObject.AddComponent<AdController>();
        ads.rewVideoAd = "rewardedVideo";
        // Sits on the same object as the AdController. It has nothing to open until RewardPopup
        // sets its popup field.
        opener_ = &adObject.AddComponent<PopupOpener>();
        kit_.LabelAt("RewardLadderCaption", m, P({540, 985, 0}, {1410, 305, 0}), 900, 50, "WATCH A VIDEO, COLLECT A REWARD",
                     Cream({34, 32}));
        // Icons and texts are matched by step: step 3 shows gold and "10". Each list has six
        // entries, so kSteps must not grow beyond six without adding to both. They are captions
        // and nothing more; a tap passes just the step number to AdController.
        const char* rewardIcons[] = {"Sprites/Icons/cash", "Sprites/Icons/cash", "Sprites/Icons/gold",
                                     "Sprites/Icons/gold", "Sprites/Icons/cash", "Sprites/Icons/gold"};
        const char* rewardTexts[] = {"2K", "5K", "5", "10", "10K", "20"};
        for (int i = 0; i < AdController::kSteps; ++i) {
            // Six buttons run from 115 to 965 in portrait, around the centre 540, and from 1022.5
            // to 1797.5 in landscape, around 1410. At 150 wide they leave gaps of 20 and 5.
            const float x = 115.0f + i * 170, wx = 1022.5f + i * 155;
            const Place at = P({x, 1100, 0}, {wx, 420, 0});
            Button& b = kit_.ButtonAt(Numbered("RewardButton", i), m, at, 150, 150, kit_.Art("Sprites/UI/button_round"));
            kit_.ImageAt(Numbered("RewardButtonIcon", i), &b.gameObject(), P({x, 1085, 0}, {wx, 405, 0}), 70, 70, kit_.Art(rewardIcons[i]));
            kit_.LabelAt(Numbered("RewardButtonText", i), &b.gameObject(), P({x, 1140, 0}, {wx, 460, 0}), 140, 40, rewardTexts[i],
                         White(32));
            auto& pulse = b.gameObject().AddComponent<Animator>();
            AdController* ac = &ads;
            OnTap(b, [ac, i] { ac->PlayRewardedVideoAd(i); });
            // The four lists in AdController grow together, so index i means the same step in
            // btns, animators, masks and maskIcons. Mask and lock are children of the menu rather
            // than of the button, made after it at the same place, so they cover it and can be
            // shown or hidden on their own.
            ads.btns.push_back(&b.gameObject());
            ads.animators.push_back(&pulse);
            Image& mask = kit_.ImageAt(Numbered("RewardMask", i), m, at, 150, 150, kit_.Art("Sprites/UI/button_round"));
            mask.color = Color{0.35f, 0.35f, 0.35f, 0.9f};
            ads.masks.push_back(&mask);
            ads.maskIcons.push_back(&kit_.ImageAt(Numbered("RewardMaskIcon", i), m, at, 120, 120, kit_.Art("Sprites/Icons/lock_mask")));
        }
    }

    // The chest's notification, and the online ranking: announce, subscribe, publish a new best,
    // rewrite the scoreboard file.
    void OnlineServices() {
        kit_.Object("Notifications", nullptr, {0, 0, 0}).AddComponent<NotificationManager>();
        kit_.Object("LoadRanking", nullptr, {0, 0, 0}).AddComponent<LoadRanking>();
    }

    // The dim panel and the parking places of the windows.
    void Parking() {
        // Starts fully transparent. Made after the menu and before the windows, it lies over the
        // one and under the others.
        Image& dim = kit_.ImageAt("AlphaPanel", canvas_, kCentre, kTableW, kTableH, kit_.Art("Sprites/UI/dim"), Color{0, 0, 0, 0});
        dim.gameObject().AddComponent<AlphaPanel>();
        dim.gameObject().AddComponent<Button>();  // taps meant for the menu behind stay there
        // The three markers are small invisible images outside the table. They must be far enough
        // out for the widest window parked there: the profile, 940 wide and centred at -600, ends
        // at -130. On the right the ranking starts at 1680 - 490 = 1190, past the edge at 1080.
        // Below, the daily reward starts at 2900 - 550 = 2350, past 1920.
        leftPark_ = &kit_.ImageAt("SettingsWinPanel", canvas_, P({-600, 960, 0}, {-900, 540, 0}), 10, 10, nullptr, Color::Clear());
        rightPark_ = &kit_.ImageAt("ScoreboardWinPanel", canvas_, P({1680, 960, 0}, {2820, 540, 0}), 10, 10, nullptr, Color::Clear());
        belowPark_ = &kit_.ImageAt("BelowPanel", canvas_, P({540, 2900, 0}, {960, 1800, 0}), 10, 10, nullptr, Color::Clear());
        wm_->AlphaPanel = &dim;
        // A marker serves more than the window in its field's name: settings and profile start on
        // the left, ranking and bet on the right, daily reward and reward message below.
        wm_->settingsWinPanel = leftPark_;
        wm_->scoreboardWinPanel = rightPark_;
        wm_->belowPanel = belowPark_;
        wm_->gameObj = menu_;
    }

    // Music and effects volumes, and the deck's colours.
    void Settings() {
        Window w = MakeWindow(kit_, *canvas_, "SettingsWindow", Parked(*leftPark_), 900, 1250, "SETTINGS", 0.8f);
        wm_->settingsWindow = &w.image;
        auto& options = w.obj()->AddComponent<OptionsController>();
        options.volSlider = &VolumeSlider(w, "MusicSlider", "MUSIC", -250);
        // The focus needs a Button, and the slider's track has one because VolumeSlider adds it
        // there. Without that component this would give null, which FocusStarts dereferences.
        starts_.settings = options.volSlider->GetComponent<Button>();
        options.sfxSlider = &VolumeSlider(w, "SfxSlider", "EFFECTS", -20);
        options.fourColour = &FourColourRow(w, 200);
        OptionsController* oc = &options;
        OnTap(w.Btn("OptionsSaveButton", -200, 370, 340, 120, "Sprites/UI/button", "SAVE"), [oc] { oc->Save(); });
        OnTap(w.Btn("OptionsDefaultButton", 200, 370, 340, 120, "Sprites/UI/button_blue", "DEFAULT"), [oc] { oc->Set2Default(); });
        LevelManager* lm = lm_;
        // Quitting needs no click: the sound would never be heard.
        w.Btn("QuitButton", 0, 510, 340, 110, "Sprites/UI/button_red", "QUIT", 40).AddListener([lm] { lm->QuitRequest(); });
        // Closing goes to OnExitSettings alone. Save is called from the SAVE button, so the two
        // stay separate steps here.
        Button& close = w.Btn("SettingsCloseButton", 380, -555, 100, 100, "Sprites/UI/button_round", "X");
        Closes(close);
        WindowManager* wm = wm_;
        OnTap(close, [wm] { wm->OnExitSettings(); });
    }

    // The track's object carries both the Slider and the Button. Fill and handle are made after
    // it, so they lie on top, and the fill starts with the track's own place and size. The
    // returned reference belongs to the scene and can be kept.
    Slider& VolumeSlider(const Window& w, const char* name, const char* caption, float dy) {
        w.Text(std::string(name) + "Caption", 0, dy - 80, 700, 60, caption, Cream(44));
        Image& track = w.Img(name, 0, dy, 640, 36, nullptr);
        track.color = Color{1, 1, 1, 0.25f};
        auto& s = track.gameObject().AddComponent<Slider>();
        track.gameObject().AddComponent<Button>();
        Image& fill = w.Img(std::string(name) + "Fill", 0, dy, 640, 36, nullptr);
        fill.color = kGold;
        s.fill = &fill;
        s.handle = &w.Img(std::string(name) + "Handle", 0, dy, 70, 70, kit_.Art("Sprites/UI/button_round")).gameObject();
        return s;
    }

    // Its caption, the ON / OFF toggle and the four aces drawn from the chosen deck.
    FourColourOption& FourColourRow(const Window& w, float dy) {
        // The component goes on the settings window, not on a row of its own, and dy is the centre
        // line that the toggle and the samples share.
        auto& option = w.obj()->AddComponent<FourColourOption>();
        w.Text("FourColourCaption", 0, dy - 90, 700, 60, "FOUR-COLOUR DECK", Cream(44));
        Button& toggle = w.Btn("FourColourToggle", -184, dy, 160, 96, "Sprites/UI/button_blue");
        // Uses the kit directly because w.Text would make the label a child of the window. Here it
        // belongs to the toggle, so it has to pass through the window's scaling by hand.
        option.stateText =
            &kit_.LabelAt("FourColourState", &toggle.gameObject(), w.at(-184, dy), w.len(160), w.len(96), "OFF", w.Scaled(White(40)));
        FourColourOption* o = &option;
        OnTap(toggle, [o] { o->Toggle(); });
        // The samples stand at -18, 64, 146 and 228, each 72 wide with a gap of 10, and take cards
        // 12, 25, 38 and 51. samples and sampleCards must stay in step. The pictures have no
        // sprite yet.
        for (int suit = 0; suit < 4; ++suit) {
            option.samples.push_back(&w.Img(Numbered("FourColourSample", suit), -18 + suit * 82.0f, dy, 72, 100, nullptr));
            option.sampleCards.push_back(12 + 13 * suit);  // the ace of each suit
        }
        return option;
    }

    // Avatar, name, statistics, and the ways to the name editor and the avatar shop.
    void Profile() {
        Window w = MakeWindow(kit_, *canvas_, "ProfileWindow", Parked(*leftPark_), 940, 1500, "PROFILE", 0.66f);
        wm_->profileWindow = &w.image;
        auto& pm = w.obj()->AddComponent<ProfileManager>();
        // Kept for AvatarShop, which passes it to AvatarHandler.
        profile_ = &pm;
        pm.avatars = avatars_;
        pm.avatar = &w.Img("ProfileAvatar", 0, -470, 220, 220, FirstAvatar());
        pm.nameField = &w.Text("ProfileName", 0, -310, 700, 80, "", White(60));
        struct Stat {
            const char* name;
            const char* caption;
            // The address of a label pointer inside ProfileManager. The loop below makes the label
            // and stores it through this, so a row in the table is all that ties a caption to its
            // field.
            Label** field;
        };
        const Stat stats[] = {{"ProfileGamesWon", "GAMES WON", &pm.gamesWonStat},
                              {"ProfileWinRate", "WIN RATE", &pm.winRateStat},
                              {"ProfileRank", "RANK", &pm.rankText},
                              {"ProfileHighestScore", "BEST MARGIN", &pm.highestScoreStat},
                              {"ProfileWinStreak", "WIN STREAK", &pm.winStreak},
                              {"ProfileCash", "CASH", &pm.moneyAmount}};
        // The bound must match the number of rows in stats. They run from -190 to 285, which
        // leaves room above the two buttons at 500.
        for (int i = 0; i < 6; ++i) {
            const float dy = -190.0f + i * 95;
            w.Text(std::string(stats[i].name) + "Caption", -180, dy, 360, 70, stats[i].caption, Cream(40, kLeft));
            *stats[i].field = &w.Text(stats[i].name, 230, dy, 300, 70, "", White(46, kRight));
        }
        // This button and the avatar button get their listeners in NameEditor and AvatarShop, once
        // the popups they open exist.
        nameButton_ = &w.Btn("EditNameButton", -210, 500, 380, 120, "Sprites/UI/button_blue", "NAME", 40);
        starts_.profile = nameButton_;
        shopButton_ = &w.Btn("AvatarShopButton", 210, 500, 380, 120, "Sprites/UI/button", "AVATARS", 40);
        Button& close = w.Btn("ProfileCloseButton", 400, -670, 100, 100, "Sprites/UI/button_round", "X");
        Closes(close);
        WindowManager* wm = wm_;
        OnTap(close, [wm] { wm->OnExitProfile(); });
    }

    // The name editor, over the profile.
    void NameEditor() {
        Image& namePanel = kit_.ImageAt("NamePopup", canvas_, kCentre, 860, 700, kit_.Art("Sprites/UI/panel_small"));  // fits both
        // No scale is given, so k is 1 and the popup looks the same in both arrangements. Its
        // height of 700 fits the 1080 of a landscape table.
        Window nw{kit_, namePanel};
        nw.Text("NamePopupTitle", 0, -250, 700, 80, "YOUR NAME", Gold(54));
        Image& field = nw.Img("NameInput", 0, -110, 660, 110, nullptr);
        field.color = Color{1, 1, 1, 0.15f};
        // Label, Button and TextField share one object. TextField and NameChange are both given
        // this label, so what is typed and what is saved are the same text.
        auto& input = field.gameObject().AddComponent<Label>();  // the field's text size is the same in both
        input.fontSize = 52;
        input.bold = true;
        field.gameObject().AddComponent<Button>();
        auto& typing = field.gameObject().AddComponent<TextField>();
        typing.label = &input;
        typing.holdsTyping = true;  // the editor's one field: typing goes to it from the moment it opens
        starts_.name = field.gameObject().GetComponent<Button>();
        auto& editor = namePanel.gameObject().AddComponent<NameChange>();
        Popup* namePopup = &namePanel.gameObject().AddComponent<Popup>();
        editor.text = &input;
        editor.errorText = &nw.Text("NameError", 0, 10, 760, 60, "", {.size = 32, .color = Color::FromBytes(231, 60, 75), .bold = true});
        // Made before SAVE so that it lies behind it, showing 15 units at each side and 10 above
        // and below. Its alpha of 0 keeps it invisible at first.
        editor.btnBorder = &nw.Img("NameSaveBorder", -160, 180, 320, 130, nullptr);
        editor.btnBorder->color = Color{0, 0, 0, 0};
        NameChange* ne = &editor;
        Button& save = nw.Btn("NameSaveButton", -160, 180, 290, 110, "Sprites/UI/button", "SAVE", 40);
        keys_->Bind({Key::Enter}, save);  // a space is typed into the name
        OnTap(save, [ne] { ne->OnSave(); });
        Button& cancel = nw.Btn("NameCancelButton", 160, 180, 290, 110, "Sprites/UI/button_red", "CANCEL", 40);
        Closes(cancel);
        OnTap(cancel, [namePopup] { namePopup->Close(); });
        namePanel.gameObject().SetActive(false);
        Label* typed = &input;
        // Puts the stored name into the field before the popup opens. Text left over from a
        // cancelled edit is overwritten this way and does not show up on the next visit.
        OnTap(*nameButton_, [namePopup, typed] {
            typed->text = PlayerPrefsManager::GetName();
            namePopup->Open();
        });
    }

    // The avatar shop, over the profile.
    void AvatarShop() {
        // A landscape table gets a wide shop: the avatars larger on the left, the chosen one and SAVE on the right.
        Image& shopPanel =
            kit_.ImageAt("AvatarShop", canvas_, kCentre, Extent(1000, 1700), Extent(1400, 1000), kit_.Art("Sprites/UI/panel"));
        // The panel is 1000 by 1400 in portrait and 1700 by 1000 in landscape, too different for
        // one scale, so each child below names two offsets.
        TwoWayWindow sw{kit_, shopPanel};
        sw.Text("AvatarShopTitle", {0, -600}, {0, -420}, 700, 80, "AVATARS", Gold(60));
        auto& bar = shopPanel.gameObject().AddComponent<TopStatsSync>();
        sw.Img("TopBarCashIcon", {-250, -500}, {-450, -330}, 56, 56, kit_.Art("Sprites/Icons/cash"));
        bar.coins = &sw.Text("TopBarCash", {-130, -500}, {-330, -330}, 180, 60, "0", White(42, kLeft));
        sw.Img("TopBarGoldIcon", {90, -500}, {-110, -330}, 56, 56, kit_.Art("Sprites/Icons/gold"));
        bar.gems = &sw.Text("TopBarGold", {210, -500}, {10, -330}, 180, 60, "0", White(42, kLeft));
        auto& handler = shopPanel.gameObject().AddComponent<AvatarHandler>();
        // Links the shop to the profile window behind it. It would be null if Profile had not run
        // first.
        handler.pm = profile_;
        handler.Avatar = &sw.Img("ShopCurrentAvatar", {-300, 520}, {600, -120}, Extent(150, 220), Extent(150, 220), FirstAvatar());
        handler.name = &sw.Text("ShopPlayerName", {-50, 500}, {600, 40}, Extent(300, 360), 60, "", White(40, kLeft));
        handler.name1 =
            &sw.Text("ShopPlayerName1", {-50, 550}, {600, 95}, Extent(300, 360), 40, "", {.size = 28, .color = kCream, .align = kLeft});
        auto& shop = shopPanel.gameObject().AddComponent<AvatarSelector>();
        // Fills the selector's arrays and starts_.avatars with the ten choices. Their index is the
        // number OnSelect receives.
        AvatarChoices(sw, shop);
        starts_.shop = &shop;
        AvatarSelector* s = &shop;
        OnTap(sw.Btn("AvatarSaveButton", {260, 520}, {600, 290}, 300, 110, "Sprites/UI/button", "SAVE", 40), [s] { s->OnSave(); });
        Popup* shopPopup = &shopPanel.gameObject().AddComponent<Popup>();
        Button& shopClose = sw.Btn("AvatarShopCloseButton", {430, -620}, {780, -410}, 100, 100, "Sprites/UI/button_round", "X");
        Closes(shopClose);
        OnTap(shopClose, [shopPopup] { shopPopup->Close(); });
        // Switched off after its children and components are in place. The Popup's Open, wired to
        // the profile's button below, brings it up.
        shopPanel.gameObject().SetActive(false);
        OnTap(*shopButton_, [shopPopup] { shopPopup->Open(); });
    }

    // Ten avatars; the first two are free, the others locked behind their price.
    void AvatarChoices(const TwoWayWindow& sw, AvatarSelector& shop) {
        // Captions by avatar index. The first two are empty and unused, because the loop moves on
        // before it makes a price label for them.
        const char* prices[] = {"", "", "5K", "10K", "20K", "50K", "100K", "250K", "500K", "1M"};
        for (int i = 0; i < 10; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Five columns and two rows: the remainder gives the column and the whole-number
            // division the row. Avatar 7 is in column 2 of row 1, at (0, 0) in portrait and (-200,
            // 290) in landscape.
            const float dx = -360.0f + (i % 5) * 180, dy = -300.0f + (i / 5) * 300;
            const float wx = -680.0f + (i % 5) * 240, wy = -100.0f + (i / 5) * 390;
            Button& b =
                sw.Btn(Numbered("AvatarButton", i), {dx, dy}, {wx, wy}, Extent(160, 170), Extent(160, 170), "Sprites/UI/button_round");
            starts_.avatars.push_back(&b);
            // Replaces the round button picture with the avatar. If fewer than ten pictures were
            // loaded, the rest get null instead of a read past the end of the list.
            b.image()->sprite = k < avatars_.size() ? avatars_[k] : nullptr;
            AvatarSelector* s = &shop;
            b.AddListener([s, i] { s->OnSelect(i); });  // the choice answers with its own tone
            // The free avatars get no mask, strip, coin or texts, so entries 0 and 1 of those
            // arrays keep whatever AvatarSelector starts them with.
            if (i < 2) continue;
            shop.mask[k] =
                &sw.Img(Numbered("Mask", i), {dx, dy}, {wx, wy}, Extent(160, 170), Extent(160, 170), kit_.Art("Sprites/Icons/lock_mask"))
                     .gameObject();
            // A dark strip under the avatar, at the same height as coin and price. It must be made
            // before them, or it would cover both.
            shop.halfCircle[k] =
                &sw.Img(Numbered("HalfCircle", i), {dx, dy + 105}, {wx, wy + 120}, Extent(170, 200), Extent(56, 64), nullptr);
            shop.halfCircle[k]->color = Color{0, 0, 0, 0.6f};
            shop.coin[k] = &sw.Img(Numbered("Coin", i), {dx - 50, dy + 105}, {wx - 62, wy + 120}, Extent(40, 46), Extent(40, 46),
                                   kit_.Art("Sprites/Icons/cash"));  // avatars cost cash
            shop.amountText[k] = &sw.Text(Numbered("AmountText", i), {dx + 15, dy + 105}, {wx + 18, wy + 120}, Extent(110, 130),
                                          Extent(44, 50), prices[i], Gold({32, 36}));
            shop.unlockText[k] = &sw.Text(Numbered("UnlockText", i), {dx, dy - 105}, {wx, wy - 120}, Extent(170, 200), Extent(40, 44),
                                          "UNLOCK", Cream({26, 30}));
        }
    }

    // The global scoreboard.
    void Scoreboard() {
        Window w = MakeWindow(kit_, *canvas_, "ScoreboardWindow", Parked(*rightPark_), 980, 1640, "RANKING", 0.62f);
        wm_->scoreboardWindow = &w.image;
        auto& board = w.obj()->AddComponent<GlobalScorboard>();
        board.sprites = avatars_;
        // Ten rows from -580 down to 482, above the update line at 630. The four lists on the
        // board grow together, so index i is one row in each of them. The rank number is fixed
        // text and is not handed over.
        for (int i = 0; i < 10; ++i) {
            const float dy = -580.0f + i * 118;
            w.Text(Numbered("ScoreRank", i), -410, dy, 60, 60, std::to_string(i + 1), Gold(40));
            board.avatars.push_back(&w.Img(Numbered("ScoreAvatar", i), -320, dy, 96, 96, FirstAvatar()));
            board.username.push_back(&w.Text(Numbered("ScoreName", i), -40, dy - 20, 420, 50, "Not Found", White(38, kLeft)));
            board.comments.push_back(
                &w.Text(Numbered("ScoreComment", i), -40, dy + 24, 420, 40, "", {.size = 28, .color = kCream, .align = kLeft}));
            board.scores.push_back(&w.Text(Numbered("ScoreValue", i), 340, dy, 200, 60, "0", Gold(44, kRight)));
        }
        board.lastUpdateText = &w.Text("ScoreboardLastUpdate", 0, 630, 860, 50, "", {.size = 32, .color = kCream});
        Button& close = w.Btn("ScoreboardCloseButton", 0, 730, 300, 100, "Sprites/UI/button_red", "CLOSE", 38);
        // The one button in this window, so the focus has nowhere else to start.
        starts_.scoreboard = &close;
        Closes(close);
        WindowManager* wm = wm_;
        OnTap(close, [wm] { wm->OnExitScoreboard(); });
    }

    // Steps the stake and starts the match.
    void Bet() {
        Window w = MakeWindow(kit_, *canvas_, "BetWindow", Parked(*rightPark_), 900, 1000, "PLACE YOUR BET", 0.95f);
        wm_->betWindow = &w.image;
        auto& transition = w.obj()->AddComponent<SceneTransition>();
        // Must be the same text as SceneCatalog's kMatch, since the scene is named by it.
        transition.scene = "02 Match";
        transition.duration = 0.5f;
        auto& bet = w.obj()->AddComponent<BetWindowHandler>();
        // Called by the bet handler through onStaked. The engine's address is taken now and stored
        // by value, so the callback does not depend on this method's locals.
        bet.onStaked = [e = &w.obj()->scene().engine()] { MatchKeeper::SaveStaked(*e); };
        w.Text("BetCaption", 0, -230, 600, 60, "STAKE", Cream(40));
        // The starting texts show a prize of twice the stake, 2K and 4K. The handler gets both
        // labels, and the two step buttons as well as their taps.
        bet.betMoney = &w.Text("BetAmount", 0, -140, 400, 110, "2K", White(96));
        bet.subBtn = &w.Btn("BetMinusButton", -300, -140, 130, 130, "Sprites/UI/button_round", "-", 80);
        bet.plusBtn = &w.Btn("BetPlusButton", 300, -140, 130, 130, "Sprites/UI/button_round", "+", 80);
        w.Text("PrizeCaption", 0, 10, 600, 60, "A WIN PAYS", Cream(40));
        bet.prizeMoney = &w.Text("PrizeAmount", 0, 90, 400, 90, "4K", Gold(72));
        BetWindowHandler* b = &bet;
        OnTap(*bet.subBtn, [b] { b->DecreaseBet(); });
        OnTap(*bet.plusBtn, [b] { b->IncreaseBet(); });
        Button& play = w.Btn("BetPlayButton", 0, 300, 460, 150, "Sprites/UI/button", "PLAY", 64);
        starts_.bet = &play;
        Confirms(play);
        OnTap(play, [b] { b->LaunchGame(); });
        Button& close = w.Btn("BetCloseButton", 380, -430, 100, 100, "Sprites/UI/button_round", "X");
        Closes(close);
        WindowManager* wm = wm_;
        OnTap(close, [wm] { wm->ExitBetWindow(); });
    }

    // The chest.
    void DailyReward() {
        Window w = MakeWindow(kit_, *canvas_, "DailyRewardWindow", Parked(*belowPark_), 900, 1100, "DAILY REWARD", 0.9f);
        wm_->dailyRewWindow = &w.image;
        auto& reward = w.obj()->AddComponent<DailyRewardHandler>();
        reward.chest = &w.Btn("Chest", 0, -150, 320, 320, "Sprites/Icons/chest");
        reward.timer = &w.Text("RewardTimer", 0, 70, 700, 80, "", White(60));
        reward.msg = &w.Text("RewardMsg", 0, 150, 700, 60, "", Cream(40));
        // Both icons stand on the same spot, so just one of them should show at a time. The index
        // is the kind of reward: 0 for cash, 1 for gold.
        reward.type[0] = &w.Img("RewardCashIcon", -110, 260, 90, 90, kit_.Art("Sprites/Icons/cash"));
        reward.type[1] = &w.Img("RewardGoldIcon", -110, 260, 90, 90, kit_.Art("Sprites/Icons/gold"));
        reward.ammount = &w.Text("RewardAmount", 40, 260, 240, 90, "", Gold(72));
        reward.recieved = &w.Text("RewardRecieved", 0, 350, 500, 60, "", Cream(40));
        DailyRewardHandler* r = &reward;
        Confirms(*reward.chest);
        OnTap(*reward.chest, [r] { r->CollectChest(); });
        Button& close = w.Btn("DailyRewardCloseButton", 0, 460, 300, 100, "Sprites/UI/button_red", "CLOSE", 38);
        // Two places to start in one window. FocusStarts lists the chest first, so CLOSE takes
        // over when the chest can't have the focus.
        starts_.chest = reward.chest;
        starts_.chestClose = &close;
        Closes(close);
        WindowManager* wm = wm_;
        // The reward's state is cleared before the window is sent away, and both happen on each
        // close, whether or not the chest was opened.
        OnTap(close, [r, wm] {
            r->NullizeVariables();
            wm->ExitDailyRewardWindow();
        });
    }

    // How to play: the rules shown on real positions, with what a match costs.
    void HowTo() {
        HowToPlayWindow::Parts howTo = HowToPlayWindow::Build(kit_, *canvas_, *wm_);
        Closes(howTo.close);
        starts_.howToNext = howTo.pages.nextBtn;
        starts_.howToClose = &howTo.close;
        WindowManager* wm = wm_;
        HowToPlay* pages = &howTo.pages;
        // The page is reset before the window is brought up. When it is already shown, the check
        // leaves the reader on the current page.
        OnTap(*howToButton_, [wm, pages] {
            if (!wm->howToPlayShown()) pages->ShowPage(0);  // every visit starts at the first page
            wm->OnFocusHowToPlay();
        });
    }

    // The reward message, over everything else.
    void RewardMessage() {
        // A second dim panel, made after the windows so that it can cover them as well. The first
        // one lies below them and can darken no more than the menu.
        Image& dim2 = kit_.ImageAt("AlphaPanel2", canvas_, kCentre, kTableW, kTableH, kit_.Art("Sprites/UI/dim"), Color{0, 0, 0, 0});
        dim2.gameObject().AddComponent<AlphaPanel>();
        dim2.gameObject().AddComponent<Button>();
        wm_->AlphaPanel2 = &dim2;
        // Built without MakeWindow because it has no title. Its scale stays at 1, so it is 820 by
        // 620 in both arrangements.
        Window w{kit_, kit_.ImageAt("RewardWindow", canvas_, Parked(*belowPark_), 820, 620, kit_.Art("Sprites/UI/panel_small"))};
        wm_->rewardWindow = &w.image;
        wm_->rewardMsg = &w.Text("RewardMessage", 0, -60, 700, 200, "", White(48));
        Button& ok = w.Btn("RewardMessageOkButton", 0, 180, 300, 110, "Sprites/UI/button", "OK", 44);
        starts_.rewardMessage = &ok;
        Closes(ok);
        WindowManager* wm = wm_;
        OnTap(ok, [wm] { wm->ExitRewardWindow(); });
    }

    // The popup of a rewarded video's result.
    void RewardPopup() {
        Window w{kit_, kit_.ImageAt("RewardPopup", canvas_, kCentre, 820, 720, kit_.Art("Sprites/UI/panel_small"))};
        Popup* popup = &w.obj()->AddComponent<Popup>();
        auto& message = w.obj()->AddComponent<RewardMsg>();
        message.topText = &w.Text("RewardTopText", 0, -250, 700, 70, "", Gold(54));
        message.headText = &w.Text("RewardHeadText", 0, -160, 700, 60, "", Cream(40));
        // The order decides the index in message.images: cash 0, gold 1, error 2. All three are
        // drawn at the same place, so one at most is meant to show.
        const std::pair<const char*, const char*> icons[] = {
            {"RewardIconCash", "Sprites/Icons/cash"}, {"RewardIconGold", "Sprites/Icons/gold"}, {"RewardIconError", "Sprites/Icons/error"}};
        for (const auto& [name, icon] : icons) message.images.push_back(&w.Img(name, 0, -30, 130, 130, kit_.Art(icon)));
        message.ammText = &w.Text("RewardAmountText", 0, 100, 600, 90, "", White(72));
        Button& ok = w.Btn("RewardCloseButton", 0, 250, 300, 110, "Sprites/UI/button", "OK", 44);
        starts_.rewardPopup = &ok;
        Closes(ok);
        OnTap(ok, [popup] { popup->Close(); });
        // Completes the opener that RewardLadder put beside the AdController. Without it a
        // finished video would have no popup to open.
        opener_->popup = w.obj();
        w.obj()->SetActive(false);
    }

    // The scene fades in from black.
    void FadeOverlay() {
        // Made outside the canvas and after all the windows, so that it covers the whole scene. It
        // starts as solid black.
        Image& fade = kit_.ImageAt("FadeOverlay", nullptr, kCentre, kTableW, kTableH, nullptr, Color::Black());
        auto& fadeIn = fade.gameObject().AddComponent<FadeIn>();
        fadeIn.fadePanel = &fade;
        fadeIn.fadeInTime = 1.0f;
    }

    // Where the focus starts in each window: only the topmost window can be reached, so the
    // windows that open over others come first and the menu's PLAY last.
    void FocusStarts() {
        const Starts& s = starts_;
        // The pointers are dereferenced unchecked here and in the loop below, so each of these
        // fields must have been set by the method that builds its window.
        for (Button* b : {s.rewardPopup, s.rewardMessage, s.name}) focus_->StartOn(*b);
        AvatarSelector* shop = s.shop;
        // A copy, because the callback outlives the builder and its starts_.
        std::vector<Button*> avatars = s.avatars;
        focus_->StartOn([shop, avatars]() -> Button* {  // the avatar chosen so far
            // A negative index turns into a very large number here, fails the comparison and gives
            // null, as does one past the last avatar.
            const auto i = static_cast<std::size_t>(shop->index);
            return i < avatars.size() ? avatars[i] : nullptr;
        });
        for (Button* b : {s.howToNext, s.howToClose, s.bet, s.settings, s.profile, s.scoreboard, s.chest, s.chestClose, s.menu})
            focus_->StartOn(*b);
    }

    // Collects the first button of each window while the parts are being built. FocusStarts
    // registers them in one go at the end, in order of priority rather than of creation.
    struct Starts {
        Button *menu = nullptr, *settings = nullptr, *profile = nullptr, *name = nullptr, *scoreboard = nullptr, *bet = nullptr;
        Button *chest = nullptr, *chestClose = nullptr, *howToNext = nullptr, *howToClose = nullptr;
        Button *rewardMessage = nullptr, *rewardPopup = nullptr;
        AvatarSelector* shop = nullptr;
        std::vector<Button*> avatars;
    };

    SceneKit kit_;
    // A reference to the list held by the resources, not a copy. The handlers that need the
    // pictures later are given it by assignment.
    const std::vector<const Sprite*>& avatars_;
    KeyFocus* focus_ = nullptr;
    Starts starts_;
    SceneObject* canvas_ = nullptr;
    SceneObject* menu_ = nullptr;
    WindowManager* wm_ = nullptr;
    KeyBindings* keys_ = nullptr;
    LevelManager* lm_ = nullptr;
    PopupOpener* opener_ = nullptr;
    Image* leftPark_ = nullptr;
    Image* rightPark_ = nullptr;
    Image* belowPark_ = nullptr;
    Button* howToButton_ = nullptr;
    ProfileManager* profile_ = nullptr;
    Button* nameButton_ = nullptr;
    Button* shopButton_ = nullptr;
};

}  // namespace

// The builder lives for this one statement. What it made stays in the scene.
void StartScene::Build(Scene& scene) { MenuBuilder(scene).Build(); }

}  // namespace vaults
