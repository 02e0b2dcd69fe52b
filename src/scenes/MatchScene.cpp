/*
 * Lays out the match table for portrait and landscape and wires the components that run a match.
 * One MatchBuilder works through a fixed list of steps: the early ones create pictures, labels and
 * buttons and keep pointers to them in members, and the later ones hand those pointers to
 * components such as Manager, Undo and LastCardCounter. The listeners and key bindings come after
 * the components they call. The builder is a temporary that ends with Build, so the callbacks
 * capture pointers to scene components and not the builder itself. EnsureFaces is separate, and
 * supplies named card faces when the resources have no root folder.
 */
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
#include "platform/ui/KeyFocus.h"
#include "platform/ui/SceneKit.h"
#include "platform/ui/SceneTransition.h"
#include "profile/CardFaces.h"
#include "profile/UpdateStats.h"
#include "rules/Deck.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "scenes/TableLayout.h"
#include "scores/ScoreKeeper.h"
#include "table/Animations.h"
#include "table/DeckLeftCount.h"
#include "table/GameSounds.h"
#include "table/GameWindowManager.h"
#include "table/Hint.h"
#include "table/LastCardCounter.h"
#include "table/Manager.h"
#include "table/MatchSettlement.h"
#include "table/TurnIndicator.h"
#include "table/Undo.h"

namespace vaults {

namespace {

using namespace table_layout;

const Color kCaption = Color::FromBytes(236, 226, 196);
const Color kCount = Color::FromBytes(255, 214, 92);
constexpr Label::Align kLeft = Label::Align::Left;
constexpr Label::Align kRight = Label::Align::Right;
constexpr float kVaultCaptionX = kSideRightX - 8;

// The table's text looks: cream captions, bold white values and bold gold counts.
// Sizes are given for both arrangements: a landscape window shows the table smaller.
TextStyle Caption(Extent size, Label::Align align = Label::Align::Center) {
    return {.size = size.portrait, .color = kCaption, .align = align, .wideSize = size.landscape};
}
TextStyle BoldCaption(Extent size) { return {.size = size.portrait, .color = kCaption, .bold = true, .wideSize = size.landscape}; }
TextStyle Value(Extent size, Label::Align align = Label::Align::Center) {
    return {.size = size.portrait, .bold = true, .align = align, .wideSize = size.landscape};
}
TextStyle Count(Extent size) { return {.size = size.portrait, .color = kCount, .bold = true, .wideSize = size.landscape}; }

// Portrait and landscape places of one object.
Place P(Vec3 portrait, Vec3 landscape) { return {portrait, landscape}; }

// The button is exactly one card in size. The picture is the caller's choice: most places pass the
// slot, the two peek buttons pass the trans sprite. The reference points into the scene, so its
// address can be kept in a member.
Button& Anchor(SceneKit& kit, const std::string& name, SceneObject* parent, const Place& pos, const Sprite* slot) {
    Button& b = kit.ButtonAt(name, parent, pos, kCardW, kCardH, slot);
    b.interactable = false;  // anchors mark places; only cards and controls take taps
    return b;
}

// The table, its counters and controls, the pause window, and the components of the match.
class MatchBuilder {
public:
    explicit MatchBuilder(Scene& scene) : kit_(scene), res_(scene.engine().resources()) {}

    void Build() {
        // Must run before DeckOfCards picks the folder of the faces, so that a run without a
        // resource root already has sprites defined under both folder names.
        MatchScene::EnsureFaces(res_);
        slot_ = kit_.Art("Sprites/UI/slot");
        back_ = kit_.Art("Sprites/card_back");
        trans_ = kit_.Art("Sprites/trans");
        // In an Extent the first number is for portrait and the second for landscape, so this
        // picture is 1080 by 1920 upright and 1920 by 1080 lying down.
        kit_.ImageAt("Background", nullptr, P({540, 960, 0}, {960, 540, 0}), Extent(1080, 1920), Extent(1920, 1080),
                     kit_.Art("Sprites/table_felt"));
        canvas_ = &kit_.Object("Canvas", nullptr, {0, 0, 0});
        canvas_->AddComponent<Canvas>();

        // The order matters twice. Later steps read members that earlier ones set: Controller
        // takes the summary label from Bars and the places from Anchors, Counters needs the undo
        // and hint buttons, and Keys looks up Hands and Game on the controller. On the canvas,
        // what is made first also lies lowest, which keeps the hint glow under the cards.
        Bars();
        Anchors();
        PileCounters();
        UndoControl();
        HintControl();
        CardTemplate();
        PauseOverlay();
        Controller();
        Sounds();
        Counters();
        Controls();
        Keys();
        DeckOfCards();
    }

private:
    // Top bar: pause, the restart score; both sides' names, avatars and match wins; whose turn it is.
    void Bars() {
        SceneObject* c = canvas_;
        kit_.ImageAt("TopBar", c, P({540, 60, 0}, {960, 45, 0}), Extent(1080, 1920), Extent(120, 90), nullptr, Color{0, 0, 0, 0.35f});
        pauseButton_ = &kit_.ButtonAt("PauseButton", c, P({80, 60, 0}, {60, 45, 0}), Extent(96, 80), Extent(96, 80),
                                      kit_.Art("Sprites/UI/icon_pause"));
        kit_.LabelAt("SummaryCaption", c, P({540, 36, 0}, {960, 26, 0}), 400, Extent(40, 32), "RESTARTS  YOU - DEALER", Caption({24, 26}));
        summary_ = &kit_.LabelAt("summary", c, P({540, 82, 0}, {960, 64, 0}), 400, Extent(60, 46), "0 - 0", Value({46, 38}));
        // Gets two sets of avatar pictures and six widgets, three for each side. They are assigned
        // one by one through the rest of this method, with the names and wins starting as empty
        // texts.
        auto& stats = kit_.Object("MatchHeader", c, P({540, 60, 0}, {960, 45, 0})).AddComponent<UpdateStats>();
        stats.p_av_sprites = res_.LoadAll("Sprites/Avatars");
        stats.d_av_sprites = res_.LoadAll("Sprites/DealerAvatars");
        stats.d_avatar = &kit_.ImageAt("DealerAvatar", c, P({1010, 60, 0}, {1860, 45, 0}), Extent(96, 80), Extent(96, 80), nullptr);
        stats.d_name =
            &kit_.LabelAt("DealerName", c, P({820, 42, 0}, {1630, 28, 0}), Extent(260, 340), Extent(44, 36), "", Value({34, 30}, kRight));
        stats.d_win =
            &kit_.LabelAt("DealerWins", c, P({820, 88, 0}, {1630, 66, 0}), Extent(260, 340), Extent(36, 32), "", Caption(26, kRight));
        kit_.ImageAt("BottomBar", c, P({540, 1860, 0}, {960, 1035, 0}), Extent(1080, 1920), Extent(120, 90), nullptr,
                     Color{0, 0, 0, 0.35f});
        stats.p_avatar = &kit_.ImageAt("PlayerAvatar", c, P({70, 1860, 0}, {60, 1035, 0}), Extent(96, 80), Extent(96, 80), nullptr);
        stats.p_name =
            &kit_.LabelAt("PlayerName", c, P({270, 1840, 0}, {280, 1018, 0}), Extent(300, 340), Extent(44, 36), "", Value({34, 30}, kLeft));
        stats.p_win =
            &kit_.LabelAt("PlayerWins", c, P({270, 1886, 0}, {280, 1056, 0}), Extent(300, 340), Extent(36, 32), "", Caption(26, kLeft));
        // In portrait the label stands at y 1470, well above the bottom bar. In landscape it moves
        // to y 1035, the centre line of that bar, between the player's name and the right edge.
        turn_ = &kit_.LabelAt("TurnLabel", c, P({540, 1470, 0}, {960, 1035, 0}), 600, Extent(60, 56), "", Count({40, 38}));
    }

    // The places of the dealer's hand, the board, the player's hand, the deck and the vaults.
    void Anchors() {
        SceneObject* c = canvas_;
        // The loop index is at once the number in the name, the slot in the layout and the
        // position in the list, so dc_[i] is the place DealerSlot(i). The board and the player's
        // hand keep the same rule.
        for (int i = 0; i < 5; ++i) dc_.push_back(&Anchor(kit_, "DC" + std::to_string(i), c, DealerSlot(i), slot_));
        // Fills the board row by row, so a place's index is r * 4 + col: row 2, column 1 is OB9
        // and ob_[9]. Swapping the loops would break the match between the list and the names.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                ob_.push_back(&Anchor(kit_, "OB" + std::to_string(r * 4 + col), c, BoardPlace(r * 4 + col), slot_));
        for (int i = 0; i < 5; ++i) pc_.push_back(&Anchor(kit_, "PC" + std::to_string(i), c, PlayerSlot(i), slot_));
        deckAnchor_ = &Anchor(kit_, "DECK", c, kDeck, slot_);
        dv_ = &Anchor(kit_, "DV", c, kDealerVault, slot_);
        pv_ = &Anchor(kit_, "PV", c, kPlayerVault, slot_);
        // Subtracted from the dealer's vault position and added to the player's, so the two peek
        // buttons shift in opposite directions by the same amount, in both arrangements.
        const Vec3 peek{0, kPeek, 0};
        dvp_ = &Anchor(kit_, "dvp_btn", c, P(kDealerVaultPos - peek, wide::kDealerVaultPos - peek), trans_);
        pvp_ = &Anchor(kit_, "pvp_btn", c, P(kPlayerVaultPos + peek, wide::kPlayerVaultPos + peek), trans_);
    }

    // Counters beside the deck and the vaults.
    void PileCounters() {
        SceneObject* c = canvas_;
        // In landscape a caption 130 wide is centred at rx - 80 and its count, 150 wide, at rx +
        // 75. They cover rx - 145 to rx - 15 and rx to rx + 150, so the pair share a row without
        // touching. Widening either means moving its centre too.
        const float lx = wide::kSideLeftX, rx = wide::kSideRightX, capX = rx - 80, valX = rx + 75;
        kit_.LabelAt("DeckCaption", c, P({kSideLeftX, 690, 0}, {lx, 222, 0}), 200, 40, "DECK", BoldCaption(28));
        // The text is a fixed starting value. Counters passes this label to DeckLeftCount, as it
        // passes the four vault counts to LastCardCounter.
        deckLeft_ = &kit_.LabelAt("deckLeftCount", c, P({kSideLeftX, 975, 0}, {lx, 500, 0}), 200, 56, "40", Count({44, 42}));
        // The vault captions sit a little in from the table's edge, where the longer one fits. In
        // landscape each vault's counters sit in rows:
        // caption on the left, count on the right.
        kit_.LabelAt("DealerVaultCaption", c, P({kVaultCaptionX, 412, 0}, {rx, 116, 0}), Extent(230, 280), 36, "DEALER'S VAULT",
                     BoldCaption({22, 26}));
        kit_.LabelAt("DealerBelowCaption", c, P({kSideRightX, 446, 0}, {capX, 158, 0}), Extent(230, 130), Extent(30, 36), "below",
                     Caption({22, 26}));
        secTopDC_ = &kit_.LabelAt("secTopDC", c, P({kSideRightX, 478, 0}, {valX, 158, 0}), Extent(230, 150), 40, "None", Value(30));
        kit_.LabelAt("DealerTopCaption", c, P({kSideRightX, 828, 0}, {capX, 490, 0}), Extent(230, 130), Extent(30, 36), "top run",
                     Caption({22, 26}));
        dtcCount_ = &kit_.LabelAt("dtc_count", c, P({kSideRightX, 866, 0}, {valX, 490, 0}), Extent(230, 150), Extent(50, 44), "None",
                                  Count({40, 34}));
        kit_.LabelAt("PlayerTopCaption", c, P({kSideRightX, 1012, 0}, {capX, 590, 0}), Extent(230, 130), Extent(30, 36), "top run",
                     Caption({22, 26}));
        ptcCount_ = &kit_.LabelAt("ptc_count", c, P({kSideRightX, 1050, 0}, {valX, 590, 0}), Extent(230, 150), Extent(50, 44), "None",
                                  Count({40, 34}));
        kit_.LabelAt("PlayerBelowCaption", c, P({kSideRightX, 1368, 0}, {capX, 920, 0}), Extent(230, 130), Extent(30, 36), "below",
                     Caption({22, 26}));
        secTopPC_ = &kit_.LabelAt("secTopPC", c, P({kSideRightX, 1400, 0}, {valX, 920, 0}), Extent(230, 150), 40, "None", Value(30));
        kit_.LabelAt("PlayerVaultCaption", c, P({kVaultCaptionX, 1436, 0}, {rx, 958, 0}), Extent(230, 280), 36, "YOUR VAULT",
                     BoldCaption({22, 26}));
    }

    // Undo: the button with its draining circle and the price in gold.
    void UndoControl() {
        SceneObject* c = canvas_;
        // One place serves the glow, the button, the circle and the icon, which keeps them
        // concentric. The circle and the icon are children of the button and still get this same
        // place: positions are given on the table, not relative to the parent.
        const Place undoAt = P({kSideLeftX, 1230, 0}, {wide::kSideLeftX, 710, 0});
        // Made before the button so that it lies behind it. At 230 against the button's 150 it
        // shows 40 units on every side once it is switched on.
        undoGlow_ = &kit_.ImageAt("UndoGlow", c, undoAt, 230, 230, kit_.Art("Sprites/UI/glow"), Color::FromBytes(255, 214, 92, 220));
        undoGlow_->gameObject().SetActive(false);
        undoButton_ = &kit_.ButtonAt("UndoButton", c, undoAt, 150, 150, kit_.Art("Sprites/UI/button_round"));
        circle_ = &kit_.ImageAt("LoadingCircle", &undoButton_->gameObject(), undoAt, 132, 132, kit_.Art("Sprites/UI/circle"),
                                Color::FromBytes(255, 214, 92, 150));
        // The circle is drawn as a sweep around its centre, and an amount of 0 shows none of it.
        // Counters hands the image to Undo.
        circle_->fillMethod = Image::FillMethod::Radial360;
        circle_->fillAmount = 0;
        undoIcon_ = &kit_.ImageAt("UndoIcon", &undoButton_->gameObject(), undoAt, 80, 80, kit_.Art("Sprites/UI/icon_undo"));
        kit_.ImageAt("UndoGoldIcon", c, P({kSideLeftX - 36, 1340, 0}, {wide::kSideLeftX - 36, 830, 0}), 44, 44,
                     kit_.Art("Sprites/Icons/gold"));
        price_ = &kit_.LabelAt("gemsNeeded", c, P({kSideLeftX + 20, 1340, 0}, {wide::kSideLeftX + 20, 830, 0}), 100, 50, "2", Count(40));
    }

    // Hint: the button under the undo price, and the glow a hinted card rises on (under every card).
    void HintControl() {
        SceneObject* c = canvas_;
        // Twice a card's width and 1.7 times its height, so around a card it shows half a card's
        // width on the left and right and 0.35 of its height above and below. The deck's place is
        // a starting value while it is hidden.
        hintGlow_ = &kit_.ImageAt("HintGlow", c, kDeck, kCardW * 2.0f, kCardH * 1.7f, kit_.Art("Sprites/UI/glow"),
                                  Color::FromBytes(255, 226, 120, 255));
        hintGlow_->gameObject().SetActive(false);
        hintButton_ = &kit_.ButtonAt("HintButton", c, P({kSideLeftX, 1440, 0}, {wide::kSideLeftX, 930, 0}), 150, 80,
                                     kit_.Art("Sprites/UI/button_blue"), "HINT", 34);
    }

    // The card button every card is cloned from, and the object whose scale they copy.
    void CardTemplate() {
        // Inactive, so the template itself is not part of the table. DeckOfCards passes it to Deck
        // as buttonPrefab, together with cardSize_.
        prefab_ = &kit_.ButtonAt("CardButtonTemplate", canvas_, kDeck, kCardW, kCardH, back_);
        prefab_->gameObject().SetActive(false);
        cardSize_ = &kit_.Object("CardSize", canvas_, {0, 0, 0});
        cardSize_->SetActive(false);
    }

    // Overlay above the cards: dim panel and the pause window.
    void PauseOverlay() {
        // A root of its own, made after the canvas rather than inside it, so that what the match
        // later adds to the canvas still lies below the pause window.
        SceneObject& overlay = kit_.Object("Overlay", nullptr, {0, 0, 0});
        alpha_ = &kit_.ImageAt("AlphaPanel", &overlay, P({540, 960, 0}, {960, 540, 0}), Extent(1080, 1920), Extent(1920, 1080), nullptr,
                               Color{0, 0, 0, 0.5f});
        alpha_->gameObject().AddComponent<Button>();  // swallows taps meant for the hidden table
        alpha_->gameObject().SetActive(false);
        // The window is 900 high and centred at y -640, so its lower edge is at -190, above the
        // table's top edge at 0. It stays out of sight until it is moved in.
        const Place rest = P({540, -640, 0}, {960, -640, 0});
        // An invisible marker at the window's resting place. GameWindowManager receives it beside
        // the window itself, so both must start from the same place.
        pausePanel_ = &kit_.ImageAt("PausePanel", &overlay, rest, 10, 10, nullptr, Color::Clear());
        window_ = &kit_.ImageAt("PauseWindow", &overlay, rest, 760, 900, kit_.Art("Sprites/UI/panel"));
        SceneObject* win = &window_->gameObject();
        // Indexing with wide() takes the landscape position when it is true and the portrait one
        // otherwise. The children then get a single position built on it: the title lands at y
        // -640 - 330 = -970.
        const Vec3 restPos = rest[kit_.wide()];  // the window's content keeps its offsets in both
        kit_.LabelAt("PauseTitle", win, restPos + Vec3{0, -330, 0}, 600, 90, "PAUSED", Value(72));
        resume_ = &kit_.ButtonAt("ResumeButton", win, restPos + Vec3{0, -130, 0}, 440, 140, kit_.Art("Sprites/UI/button"), "RESUME");
        restart_ = &kit_.ButtonAt("RestartButton", win, restPos + Vec3{0, 50, 0}, 440, 140, kit_.Art("Sprites/UI/button_blue"), "RESTART");
        exit_ = &kit_.ButtonAt("ExitButton", win, restPos + Vec3{0, 230, 0}, 440, 140, kit_.Art("Sprites/UI/button_red"), "EXIT");
        kit_.LabelAt("RestartNote", win, restPos + Vec3{0, 360, 0}, 680, 50, "Restart or exit counts as a loss", Caption(28));
    }

    // The match itself.
    void Controller() {
        controller_ = &kit_.Object("GameController", nullptr, {0, 0, 0});
        controller_->AddComponent<Hands>();
        controller_->AddComponent<Game>();
        // The scene name must be spelled exactly as SceneCatalog registers it, here kEnd, because
        // it is looked up as text.
        auto& transition = controller_->AddComponent<SceneTransition>();
        transition.scene = "03 End";
        transition.duration = 0.6f;
        manager_ = &controller_->AddComponent<Manager>();
        // The anchors are handed over in index order, so OB[9] is the board place of row 2, column
        // 1. Places added to the builder's lists after this step may not reach the Manager, so
        // Anchors has to be finished first.
        manager_->summary = summary_;
        manager_->PC = pc_;
        manager_->DC = dc_;
        manager_->OB = ob_;
        manager_->PV = pv_;
        manager_->DV = dv_;
        manager_->DECK = deckAnchor_;
        manager_->pvp_btn = pvp_;
        manager_->dvp_btn = dvp_;
        manager_->trans = trans_;
        controller_->AddComponent<MatchSettlement>();
        controller_->AddComponent<Animations>();
        controller_->AddComponent<ScoreKeeper>();
        controller_->AddComponent<LevelManager>();
    }

    void Sounds() {
        SceneObject& soundObject = kit_.Object("GameSounds", nullptr, {0, 0, 0});
        soundObject.AddComponent<AudioSource>();
        auto& sounds = soundObject.AddComponent<GameSounds>();
        sounds.audioClips = {res_.LoadClip("Audio/dealing"), res_.LoadClip("Audio/pop"), res_.LoadClip("Audio/reposition")};
    }

    void Counters() {
        // Undo lives on the button's own object and gets every part of the control, including the
        // button's picture as face. The card back comes from Build, the rest from UndoControl.
        undo_ = &undoButton_->gameObject().AddComponent<Undo>();
        undo_->loadingCircleImg = circle_;
        undo_->gemsNeeded = price_;
        undo_->cardBack = back_;
        undo_->face = undoButton_->image();
        undo_->icon = undoIcon_;
        undo_->glow = undoGlow_;

        // One object without a picture carries the three counters. They draw nothing of their own
        // here and work on labels made in PileCounters and Bars.
        SceneObject& counters = kit_.Object("Counters", nullptr, {0, 0, 0});
        auto& last = counters.AddComponent<LastCardCounter>();
        last.ptc_count = ptcCount_;
        last.dtc_count = dtcCount_;
        last.secTopPC = secTopPC_;
        last.secTopDC = secTopDC_;
        counters.AddComponent<DeckLeftCount>().deckLeftCount = deckLeft_;
        counters.AddComponent<TurnIndicator>().label = turn_;

        hint_ = &hintButton_->gameObject().AddComponent<Hint>();
        hint_->glow = hintGlow_;
        hint_->face = hintButton_->image();
    }

    // The pause controller and the controls' handlers.
    void Controls() {
        auto& windows = kit_.Object("PauseController", nullptr, {0, 0, 0}).AddComponent<GameWindowManager>();
        windows.pauseWindow = window_;
        windows.pausePanel = pausePanel_;
        windows.AlphaPanel = alpha_;

        Manager* m = manager_;
        GameWindowManager* w = &windows;
        Undo* u = undo_;
        // The match is paused before the window is asked to open. RESUME goes the other way round:
        // first the window closes, then the match runs on.
        pauseButton_->AddListener([m, w] {
            m->PlayClick();
            m->Pause();
            w->OnFocusPause();
        });
        resume_->AddListener([m, w] {
            m->PlayClick();
            w->OnExitPause();
            m->Resume();
        });
        // Closes the window as RESUME does, but calls Restart in place of Resume, so the old match
        // is not resumed from here.
        restart_->AddListener([m, w] {
            m->PlayClick();
            w->OnExitPause();
            m->Restart();
        });
        exit_->AddListener([m] {
            m->PlayClick();
            m->OnExit();
        });
        // The other controls play a click before they act. This one leaves it out and goes
        // straight to UndoDraw.
        undoButton_->AddListener([u] { u->UndoDraw(); });
        Hint* h = hint_;
        hintButton_->AddListener([m, h] {
            m->PlayClick();
            h->ShowHint();
        });
    }

    // Escape pauses and resumes, Enter resumes, 1 to 5 play the hand from the left, U undoes, H hints;
    // Tab and the arrows move the focus.
    void Keys() {
        auto& keys = controller_->AddComponent<KeyBindings>();
        // Escape and Back are bound to both PAUSE and RESUME. The second binding belongs to the
        // overlay, whose window waits above the table while play runs.
        keys.Bind({Key::Escape, Key::Back}, *pauseButton_);
        keys.Bind({Key::Escape, Key::Back, Key::Enter, Key::Space}, *resume_);
        keys.Bind({Key::U}, *undoButton_);
        keys.Bind({Key::H}, *hintButton_);
        // Both were added in Controller, so Keys can't run before it. The pointers are copied into
        // the callbacks below and have to stay valid as long as the bindings do.
        Hands* hands = controller_->GetComponent<Hands>();
        Game* game = controller_->GetComponent<Game>();
        const Key slots[] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4, Key::Digit5};
        for (std::size_t slot = 0; slot < 5; ++slot) {
            // The card is looked up when the key is used, because the hand changes during play.
            // With three cards left, key 4 asks for slot 3, which is not below the size 3, and
            // gets null instead of reading past the end. The last argument limits the keys to the
            // player's turn.
            keys.Bind({slots[slot]}, KeyBindings::Target([hands, slot]() -> Button* {
                          const std::vector<Button*> hand = HandFromLeft(*hands);
                          return slot < hand.size() ? hand[slot] : nullptr;
                      }),
                      [game] { return game->g_state == GameStates::PlayerTurn; });
        }

        // The focus starts on the pause window's RESUME, else on the hand's first card, else on pause;
        // of the cards only the player's hand takes it.
        auto& focus = controller_->AddComponent<KeyFocus>();
        focus.StartOn(*resume_);
        // Asks for the hand anew on each call. An empty hand gives null, which leaves the start to
        // the pause button registered next.
        focus.StartOn([hands]() -> Button* {
            const std::vector<Button*> hand = HandFromLeft(*hands);
            return hand.empty() ? nullptr : hand.front();
        });
        focus.StartOn(*pauseButton_);
        // Returns true for a button the focus must pass over. A button that is not in
        // Deck::PrefabGarbage, such as HINT, gives false at once. One that is in it is skipped
        // unless a card in the player's hand owns it, so a board card gives true and a hand card
        // false.
        focus.skips = [hands](const Button& b) {
            if (std::find(Deck::PrefabGarbage.begin(), Deck::PrefabGarbage.end(), &b) == Deck::PrefabGarbage.end()) return false;
            return std::none_of(hands->g_playerCards.begin(), hands->g_playerCards.end(), [&](const Card* c) { return c->_button == &b; });
        };
    }

    // The order of g_playerCards need not be the order on the table, so the buttons are sorted by
    // their x at the moment of the call. A card that is still moving counts where it is just then.
    // Cards with equal x come in no fixed order.
    static std::vector<Button*> HandFromLeft(const Hands& hands) {
        std::vector<Button*> hand;
        for (Card* c : hands.g_playerCards) hand.push_back(c->_button);
        std::sort(hand.begin(), hand.end(),
                  [](Button* a, Button* b) { return a->gameObject().transform().position().x < b->gameObject().transform().position().x; });
        return hand;
    }

    // Needs the card back from Build and the template and size object from CardTemplate. The face
    // folder is chosen here, once for each time the scene is built.
    void DeckOfCards() {
        auto& deck = kit_.Object("Deck", nullptr, {0, 0, 0}).AddComponent<Deck>();
        deck.backSprite = back_;
        deck.buttonPrefab = prefab_;
        deck.size = cardSize_;
        deck.facePath = CardFaces::Chosen(res_, kit_.scene().engine().console());
    }

    SceneKit kit_;
    Resources& res_;
    // The pointers from here on are null until the step that makes the object sets them. The
    // objects live in the scene, so the builder must not delete them.
    const Sprite* slot_ = nullptr;
    const Sprite* back_ = nullptr;
    const Sprite* trans_ = nullptr;
    SceneObject* canvas_ = nullptr;
    SceneObject* controller_ = nullptr;
    SceneObject* cardSize_ = nullptr;
    std::vector<Button*> dc_, pc_, ob_;
    Button *deckAnchor_ = nullptr, *dv_ = nullptr, *pv_ = nullptr, *dvp_ = nullptr, *pvp_ = nullptr;
    Button *pauseButton_ = nullptr, *resume_ = nullptr, *restart_ = nullptr, *exit_ = nullptr;
    Button *undoButton_ = nullptr, *prefab_ = nullptr;
    Label *summary_ = nullptr, *turn_ = nullptr, *deckLeft_ = nullptr, *price_ = nullptr;
    Label *secTopDC_ = nullptr, *dtcCount_ = nullptr, *ptcCount_ = nullptr, *secTopPC_ = nullptr;
    Image *undoGlow_ = nullptr, *undoIcon_ = nullptr, *hintGlow_ = nullptr;
    Button* hintButton_ = nullptr;
    Hint* hint_ = nullptr;
    Image *circle_ = nullptr, *alpha_ = nullptr, *pausePanel_ = nullptr, *window_ = nullptr;
    Manager* manager_ = nullptr;
    Undo* undo_ = nullptr;
};

}  // namespace

// With a root folder the faces come from there and nothing is done. Otherwise card_0 up to
// card_(kCount - 1) are defined in both the classic and the four-colour folder at card size. A
// folder that already holds sprites is left alone, so calling this for each match does not define
// them twice.
void MatchScene::EnsureFaces(Resources& resources) {
    if (!resources.root().empty()) return;
    std::vector<std::string> names;
    for (int i = 0; i < CardFaces::kCount; ++i) names.push_back("card_" + std::to_string(i));
    for (const char* folder : {CardFaces::kClassic, CardFaces::kFourColour})
        if (resources.LoadAll(folder).empty()) resources.DefineSprites(folder, names, static_cast<int>(kCardW), static_cast<int>(kCardH));
}

void MatchScene::Build(Scene& scene) { MatchBuilder(scene).Build(); }

}  // namespace vaults
