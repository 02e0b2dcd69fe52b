#include "scenes/MatchScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "menus/LevelManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/SceneTransition.h"
#include "rules/Deck.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "scenes/SceneKit.h"
#include "scores/ScoreKeeper.h"
#include "table/Animations.h"
#include "table/DeckLeftCount.h"
#include "table/GameSounds.h"
#include "table/GameWindowManager.h"
#include "table/LastCardCounter.h"
#include "profile/UpdateStats.h"
#include "table/Manager.h"
#include "table/TurnIndicator.h"
#include "table/Undo.h"

namespace vaults {

namespace {

constexpr float kCardW = 150, kCardH = 210;
constexpr float kHandSpacing = 170;
constexpr float kDealerHandY = 250, kPlayerHandY = 1650;
constexpr float kBoardX[] = {290, 450, 610, 770};
constexpr float kBoardY[] = {590, 810, 1030, 1250};
constexpr float kSideLeftX = 115, kSideRightX = 965;
constexpr Vec3 kDeckPos{kSideLeftX, 830, 0};
constexpr Vec3 kDealerVaultPos{kSideRightX, 700, 0};
constexpr Vec3 kPlayerVaultPos{kSideRightX, 1180, 0};
constexpr float kPeek = 56;  // how far the card below a vault's top run shows

const Color kCaption = Color::FromBytes(236, 226, 196);
const Color kCount = Color::FromBytes(255, 214, 92);

Button& Anchor(SceneKit& kit, const std::string& name, SceneObject* parent, Vec3 pos, const Sprite* slot) {
    Button& b = kit.ButtonAt(name, parent, pos, kCardW, kCardH, slot);
    b.interactable = false;  // anchors mark places; only cards and controls take taps
    return b;
}

}  // namespace

void MatchScene::EnsureFaces(Resources& resources) {
    if (!resources.LoadAll(Deck::kFacePath).empty() || !resources.root().empty()) return;
    std::vector<std::string> names;
    for (int i = 0; i < 52; ++i) names.push_back("card_" + std::to_string(i));
    resources.DefineSprites(Deck::kFacePath, names, static_cast<int>(kCardW), static_cast<int>(kCardH));
}

void MatchScene::Build(Scene& scene) {
    SceneKit kit(scene);
    Resources& res = scene.engine().resources();
    EnsureFaces(res);
    const Sprite* slot = kit.Art("Sprites/UI/slot");
    const Sprite* back = kit.Art("Sprites/card_back");
    const Sprite* trans = kit.Art("Sprites/trans");

    kit.ImageAt("Background", nullptr, {540, 960, 0}, 1080, 1920, kit.Art("Sprites/table_felt"));

    SceneObject& canvas = kit.Object("Canvas", nullptr, {0, 0, 0});
    canvas.AddComponent<Canvas>();

    // Top bar: pause, the restart score.
    kit.ImageAt("TopBar", &canvas, {540, 60, 0}, 1080, 120, nullptr, Color{0, 0, 0, 0.35f});
    Button& pauseButton = kit.ButtonAt("PauseButton", &canvas, {80, 60, 0}, 96, 96, kit.Art("Sprites/UI/icon_pause"));
    kit.LabelAt("SummaryCaption", &canvas, {540, 36, 0}, 400, 40, "RESTARTS  YOU - DEALER", 24, kCaption);
    Label& summary = kit.LabelAt("summary", &canvas, {540, 82, 0}, 400, 60, "0 - 0", 46, Color::White(), true);
    // Both sides' names, avatars and match wins.
    auto& stats = kit.Object("MatchHeader", &canvas, {540, 60, 0}).AddComponent<UpdateStats>();
    stats.p_av_sprites = res.LoadAll("Sprites/Avatars");
    stats.d_av_sprites = res.LoadAll("Sprites/DealerAvatars");
    stats.d_avatar = &kit.ImageAt("DealerAvatar", &canvas, {1010, 60, 0}, 96, 96, nullptr);
    stats.d_name = &kit.LabelAt("DealerName", &canvas, {820, 42, 0}, 260, 44, "", 34, Color::White(), true, Label::Align::Right);
    stats.d_win = &kit.LabelAt("DealerWins", &canvas, {820, 88, 0}, 260, 36, "", 26, kCaption, false, Label::Align::Right);
    kit.ImageAt("BottomBar", &canvas, {540, 1860, 0}, 1080, 120, nullptr, Color{0, 0, 0, 0.35f});
    stats.p_avatar = &kit.ImageAt("PlayerAvatar", &canvas, {70, 1860, 0}, 96, 96, nullptr);
    stats.p_name = &kit.LabelAt("PlayerName", &canvas, {270, 1840, 0}, 300, 44, "", 34, Color::White(), true, Label::Align::Left);
    stats.p_win = &kit.LabelAt("PlayerWins", &canvas, {270, 1886, 0}, 300, 36, "", 26, kCaption, false, Label::Align::Left);

    Label& turn = kit.LabelAt("TurnLabel", &canvas, {540, 1470, 0}, 600, 60, "", 40, Color::FromBytes(255, 214, 92), true);

    // Anchors: dealer's hand, board, player's hand, deck and vaults.
    std::vector<Button*> dc, pc, ob;
    for (int i = 0; i < 5; ++i)
        dc.push_back(&Anchor(kit, "DC" + std::to_string(i), &canvas, {540 + (i - 2) * kHandSpacing, kDealerHandY, 0}, slot));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ob.push_back(&Anchor(kit, "OB" + std::to_string(r * 4 + c), &canvas, {kBoardX[c], kBoardY[r], 0}, slot));
    for (int i = 0; i < 5; ++i)
        pc.push_back(&Anchor(kit, "PC" + std::to_string(i), &canvas, {540 + (i - 2) * kHandSpacing, kPlayerHandY, 0}, slot));
    Button& deckAnchor = Anchor(kit, "DECK", &canvas, kDeckPos, slot);
    Button& dv = Anchor(kit, "DV", &canvas, kDealerVaultPos, slot);
    Button& pv = Anchor(kit, "PV", &canvas, kPlayerVaultPos, slot);
    Button& dvp = Anchor(kit, "dvp_btn", &canvas, kDealerVaultPos - Vec3{0, kPeek, 0}, trans);
    Button& pvp = Anchor(kit, "pvp_btn", &canvas, kPlayerVaultPos + Vec3{0, kPeek, 0}, trans);

    // Counters beside the deck and the vaults.
    kit.LabelAt("DeckCaption", &canvas, {kSideLeftX, 690, 0}, 200, 40, "DECK", 28, kCaption, true);
    Label& deckLeft = kit.LabelAt("deckLeftCount", &canvas, {kSideLeftX, 975, 0}, 200, 56, "40", 44, kCount, true);
    kit.LabelAt("DealerVaultCaption", &canvas, {kSideRightX, 412, 0}, 230, 36, "DEALER'S VAULT", 24, kCaption, true);
    kit.LabelAt("DealerBelowCaption", &canvas, {kSideRightX, 446, 0}, 230, 30, "below", 22, kCaption);
    Label& secTopDC = kit.LabelAt("secTopDC", &canvas, {kSideRightX, 478, 0}, 230, 40, "None", 30, Color::White(), true);
    kit.LabelAt("DealerTopCaption", &canvas, {kSideRightX, 828, 0}, 230, 30, "top run", 22, kCaption);
    Label& dtcCount = kit.LabelAt("dtc_count", &canvas, {kSideRightX, 866, 0}, 230, 50, "None", 40, kCount, true);
    kit.LabelAt("PlayerTopCaption", &canvas, {kSideRightX, 1012, 0}, 230, 30, "top run", 22, kCaption);
    Label& ptcCount = kit.LabelAt("ptc_count", &canvas, {kSideRightX, 1050, 0}, 230, 50, "None", 40, kCount, true);
    kit.LabelAt("PlayerBelowCaption", &canvas, {kSideRightX, 1368, 0}, 230, 30, "below", 22, kCaption);
    Label& secTopPC = kit.LabelAt("secTopPC", &canvas, {kSideRightX, 1400, 0}, 230, 40, "None", 30, Color::White(), true);
    kit.LabelAt("PlayerVaultCaption", &canvas, {kSideRightX, 1436, 0}, 230, 36, "YOUR VAULT", 24, kCaption, true);

    // Undo: the button with its draining circle and the price in gold.
    Button& undoButton = kit.ButtonAt("UndoButton", &canvas, {kSideLeftX, 1230, 0}, 150, 150, kit.Art("Sprites/UI/button_round"));
    Image& circle = kit.ImageAt("LoadingCircle", &undoButton.gameObject(), {kSideLeftX, 1230, 0}, 132, 132,
                                kit.Art("Sprites/UI/circle"), Color::FromBytes(255, 214, 92, 150));
    circle.fillMethod = Image::FillMethod::Radial360;
    circle.fillAmount = 0;
    kit.ImageAt("UndoIcon", &undoButton.gameObject(), {kSideLeftX, 1230, 0}, 80, 80, kit.Art("Sprites/UI/icon_undo"));
    kit.ImageAt("UndoGoldIcon", &canvas, {kSideLeftX - 36, 1340, 0}, 44, 44, kit.Art("Sprites/Icons/gold"));
    Label& price = kit.LabelAt("gemsNeeded", &canvas, {kSideLeftX + 20, 1340, 0}, 100, 50, "2", 40, kCount, true);

    // The card button every card is cloned from, and the object whose scale they copy.
    Button& prefab = kit.ButtonAt("CardButtonTemplate", &canvas, kDeckPos, kCardW, kCardH, back);
    prefab.gameObject().SetActive(false);
    SceneObject& cardSize = kit.Object("CardSize", &canvas, {0, 0, 0});
    cardSize.SetActive(false);

    // Overlay above the cards: dim panel and the pause window.
    SceneObject& overlay = kit.Object("Overlay", nullptr, {0, 0, 0});
    Image& alpha = kit.ImageAt("AlphaPanel", &overlay, {540, 960, 0}, 1080, 1920, nullptr, Color{0, 0, 0, 0.5f});
    alpha.gameObject().AddComponent<Button>();  // swallows taps meant for the hidden table
    alpha.gameObject().SetActive(false);
    const Vec3 restPos{540, -640, 0};
    Image& pausePanel = kit.ImageAt("PausePanel", &overlay, restPos, 10, 10, nullptr, Color::Clear());
    Image& window = kit.ImageAt("PauseWindow", &overlay, restPos, 760, 900, kit.Art("Sprites/UI/panel"));
    SceneObject& win = window.gameObject();
    kit.LabelAt("PauseTitle", &win, restPos + Vec3{0, -330, 0}, 600, 90, "PAUSED", 72, Color::White(), true);
    Button& resume = kit.ButtonAt("ResumeButton", &win, restPos + Vec3{0, -130, 0}, 440, 140, kit.Art("Sprites/UI/button"), "RESUME");
    Button& restart = kit.ButtonAt("RestartButton", &win, restPos + Vec3{0, 50, 0}, 440, 140, kit.Art("Sprites/UI/button_blue"), "RESTART");
    Button& exit = kit.ButtonAt("ExitButton", &win, restPos + Vec3{0, 230, 0}, 440, 140, kit.Art("Sprites/UI/button_red"), "EXIT");
    kit.LabelAt("RestartNote", &win, restPos + Vec3{0, 360, 0}, 680, 50, "Restart or exit counts as a loss", 28, kCaption);

    // The match itself.
    SceneObject& controller = kit.Object("GameController", nullptr, {0, 0, 0});
    controller.AddComponent<Hands>();
    controller.AddComponent<Game>();
    auto& transition = controller.AddComponent<SceneTransition>();
    transition.scene = "03 End";
    transition.duration = 0.6f;
    auto& manager = controller.AddComponent<Manager>();
    manager.summary = &summary;
    manager.PC = pc;
    manager.DC = dc;
    manager.OB = ob;
    manager.PV = &pv;
    manager.DV = &dv;
    manager.DECK = &deckAnchor;
    manager.pvp_btn = &pvp;
    manager.dvp_btn = &dvp;
    manager.trans = trans;
    controller.AddComponent<Animations>();
    controller.AddComponent<ScoreKeeper>();
    controller.AddComponent<LevelManager>();

    SceneObject& soundObject = kit.Object("GameSounds", nullptr, {0, 0, 0});
    soundObject.AddComponent<AudioSource>();
    auto& sounds = soundObject.AddComponent<GameSounds>();
    sounds.audioClips = {res.LoadClip("Audio/dealing"), res.LoadClip("Audio/pop"), res.LoadClip("Audio/reposition")};

    auto& undo = undoButton.gameObject().AddComponent<Undo>();
    undo.loadingCircleImg = &circle;
    undo.gemsNeeded = &price;
    undo.cardBack = back;

    SceneObject& counters = kit.Object("Counters", nullptr, {0, 0, 0});
    auto& last = counters.AddComponent<LastCardCounter>();
    last.ptc_count = &ptcCount;
    last.dtc_count = &dtcCount;
    last.secTopPC = &secTopPC;
    last.secTopDC = &secTopDC;
    counters.AddComponent<DeckLeftCount>().deckLeftCount = &deckLeft;
    counters.AddComponent<TurnIndicator>().label = &turn;

    auto& windows = kit.Object("PauseController", nullptr, {0, 0, 0}).AddComponent<GameWindowManager>();
    windows.pauseWindow = &window;
    windows.pausePanel = &pausePanel;
    windows.AlphaPanel = &alpha;

    // Controls.
    Manager* m = &manager;
    GameWindowManager* w = &windows;
    Undo* u = &undo;
    pauseButton.AddListener([m, w] {
        m->PlayClick();
        m->Pause();
        w->OnFocusPause();
    });
    resume.AddListener([m, w] {
        m->PlayClick();
        w->OnExitPause();
        m->Resume();
    });
    restart.AddListener([m, w] {
        m->PlayClick();
        w->OnExitPause();
        m->Restart();
    });
    exit.AddListener([m] {
        m->PlayClick();
        m->OnExit();
    });
    undoButton.AddListener([u] { u->UndoDraw(); });

    // Keys: Escape pauses and resumes, Enter resumes, 1 to 5 play the hand from the left, U undoes.
    auto& keys = controller.AddComponent<KeyBindings>();
    keys.Bind({Key::Escape, Key::Back}, pauseButton);
    keys.Bind({Key::Escape, Key::Back, Key::Enter, Key::Space}, resume);
    keys.Bind({Key::U}, undoButton);
    Hands* hands = controller.GetComponent<Hands>();
    Game* game = controller.GetComponent<Game>();
    const Key slots[] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4, Key::Digit5};
    for (std::size_t slot = 0; slot < 5; ++slot) {
        keys.Bind({slots[slot]}, KeyBindings::Target([hands, slot]() -> Button* {
            std::vector<Button*> hand;
            for (Card* c : hands->g_playerCards) hand.push_back(c->_button);
            std::sort(hand.begin(), hand.end(), [](Button* a, Button* b) {
                return a->gameObject().transform().position().x < b->gameObject().transform().position().x;
            });
            return slot < hand.size() ? hand[slot] : nullptr;
        }), [game] { return game->g_state == GameStates::PlayerTurn; });
    }

    auto& deck = kit.Object("Deck", nullptr, {0, 0, 0}).AddComponent<Deck>();
    deck.backSprite = back;
    deck.buttonPrefab = &prefab;
    deck.size = &cardSize;
}

}  // namespace vaults
