#include "scenes/HowToPlayWindow.h"

#include <algorithm>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "menus/AlphaPanel.h"
#include "menus/HowToPlay.h"
#include "menus/MusicManager.h"
#include "menus/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneKit.h"
#include "profile/CardFaces.h"
#include "rules/core/Piles.h"
#include "scenes/HowToPages.h"
#include "scenes/MatchScene.h"
#include "scenes/TableLayout.h"
#include "table/LastCardCounter.h"

namespace vaults {

namespace {

using namespace table_layout;

const Color kGold = Color::FromBytes(255, 214, 92);
const Color kCream = Color::FromBytes(236, 226, 196);
constexpr Vec3 kCentre{540, 960, 0};
constexpr Vec3 kParked{540, -1100, 0};  // above the screen: the window drops in from the top
// In landscape the window fills the table: the page's table on the left, its words on the right.
constexpr Vec3 kWideCentre{960, 540, 0}, kWideParked{960, -700, 0};
constexpr float kWideW = 1840, kWideH = 1040;
constexpr float kWideScale = 0.5f;
constexpr Vec3 kWideTable{-560, 20, 0};  // the page's table centre, from the window's
constexpr float kWideTextX = 440;        // the middle of the words' column
constexpr float kWideTextW = 760;
constexpr float kMinWideText = 26;
Extent WideText(float size) { return {size, std::max(size, kMinWideText)}; }
// The scoreboard window's size: the panel picture is then drawn at a size the menu already holds.
constexpr float kWinW = 980, kWinH = 1640;
constexpr float kCaptionSize = 22;  // the table's captions, kept legible at the smaller scale

// The window's text looks: bold captions in a colour, and the plain white of the page texts.
TextStyle Bold(Extent size, Color color, Label::Align align = Label::Align::Center) {
    return {.size = size.portrait, .color = color, .bold = true, .align = align, .wideSize = size.landscape};
}
TextStyle Plain(Extent size, Label::Align align = Label::Align::Center) {
    return {.size = size.portrait, .align = align, .wideSize = size.landscape};
}

int RankOf(int index) { return index % 13; }

// One page: its table position drawn under the page's own object, in the window's place.
struct PageArt {
    SceneKit& kit;
    SceneObject& root;
    Vec3 origin;      // the window's centre where it is built, in portrait
    Vec3 wideOrigin;  // and in landscape
    std::string name;
    const std::vector<const Sprite*>& faces;
    const Sprite* back;
    const Sprite* slot;
    float s = HowToPlayWindow::kScale;
    float ws = kWideScale;
    int n = 0;

    Place At(Vec3 table) const {
        return {origin + Vec3{(table.x - 540) * s, (table.y - 960) * s + HowToPlayWindow::kTableDy, 0},
                wideOrigin + kWideTable + Vec3{(table.x - 540) * ws, (table.y - 960) * ws, 0}};
    }
    Extent Len(float v) const { return {v * s, v * ws}; }
    Place Rel(float dx, float dy) const { return Rel(dx, dy, dx, dy); }
    Place Rel(float dx, float dy, float wdx, float wdy) const { return {origin + Vec3{dx, dy, 0}, wideOrigin + Vec3{wdx, wdy, 0}}; }
    std::string Next(const char* what) { return name + what + std::to_string(n++); }

    // A face (index 0 to 51) or a back (-1) at a place of the table; a frame behind it marks a card the move uses.
    Image& CardAt(Vec3 table, int index, const Color* frame = nullptr) {
        if (frame)
            kit.ImageAt(Next("Frame"), &root, At(table), {kCardW * s + 14, kCardW * ws + 14}, {kCardH * s + 14, kCardH * ws + 14}, nullptr,
                        *frame);
        const Sprite* face = index >= 0 && static_cast<std::size_t>(index) < faces.size() ? faces[static_cast<std::size_t>(index)] : back;
        return kit.ImageAt(index >= 0 ? Next("Card") : Next("Back"), &root, At(table), Len(kCardW), Len(kCardH), face);
    }
    Image& SlotAt(Vec3 table) { return kit.ImageAt(Next("Slot"), &root, At(table), Len(kCardW), Len(kCardH), slot); }
    // wideDy moves the caption in landscape only, where its text is larger beside the table; a
    // caption of the vaults' column goes just right of the table there, as the column is too narrow for it.
    Label& Caption(Vec3 table, const std::string& text, float size = kCaptionSize, Color color = kCream, float wideDy = 0,
                   bool beside = false) {
        const Extent font = WideText(size);
        Place at = At(table);
        at.landscape.y += wideDy;
        if (beside) at.landscape.x = wideOrigin.x + kWideTable.x + 540 * ws + 16 + 150;
        return kit.LabelAt(Next("Caption"), &root, at, 300, {size * 1.5f, font.landscape * 1.5f}, text, Bold(font, color));
    }
};

bool Contains(const std::vector<int>& list, int index) { return std::find(list.begin(), list.end(), index) != list.end(); }

// A vault as the table shows it: the top run stacked on the vault's place, the card the table
// shows below it peeking out, and the counters of both (the table's own queries and words).
void Vault(PageArt& art, const std::vector<int>& vault, Vec3 pos, float peek, const std::vector<int>& marked) {
    std::deque<Card> cards;
    Pile pile;
    for (int i : vault) pile.push_back(&cards.emplace_back(static_cast<Suit>(i / 13), static_cast<Rank>(i % 13), nullptr, nullptr));
    const Card* below = rules::Get2ndTop(pile);
    if (below) art.CardAt(pos + Vec3{0, peek, 0}, below->_index, Contains(marked, below->_index) ? &kGold : nullptr);
    if (pile.empty())
        art.SlotAt(pos);
    else
        art.CardAt(pos, pile.back()->_index, Contains(marked, pile.back()->_index) ? &kGold : nullptr);
    const bool dealer = peek < 0;
    const std::string run = "top run " + LastCardCounter::ToString(static_cast<int>(rules::GetTopCards(pile).size()));
    const std::string under = "below " + LastCardCounter::ToString(rules::Get2ndCount(pile));
    art.Caption({pos.x, dealer ? 400.0f : 1440.0f, 0}, dealer ? "DEALER'S VAULT" : "YOUR VAULT", kCaptionSize, Color::White(),
                dealer ? -5.0f : 5.0f, true);
    art.Caption({pos.x, dealer ? 448.0f : 1392.0f, 0}, under, kCaptionSize, kCream, 0, true);
    art.Caption({pos.x, dealer ? 852.0f : 1028.0f, 0}, run, kCaptionSize, kGold, 0, true);
}

void Felt(PageArt& art) {
    art.kit.ImageAt(art.Next("Border"), &art.root, art.At(kCentre), {1080 * art.s + 8, 1080 * art.ws + 8},
                    {1920 * art.s + 8, 1920 * art.ws + 8}, nullptr, kCream);
    art.kit.ImageAt(art.Next("Felt"), &art.root, art.At(kCentre), art.Len(1080), art.Len(1920), art.kit.Art("Sprites/table_felt"));
}

// The table's empty places: both hands' slots, the sixteen board slots and the deck's.
void Slots(PageArt& art) {
    for (int i = 0; i < 5; ++i) {
        art.SlotAt(HandSlot(i, kDealerHandY));
        art.SlotAt(HandSlot(i, kPlayerHandY));
    }
    for (int i = 0; i < 16; ++i) art.SlotAt(BoardSlot(i));
    art.SlotAt(kDeckPos);
    art.Caption({kSideLeftX, 690, 0}, "DECK");
}

void DrawMove(PageArt& art, const HowToPage& page) {
    const TablePosition& p = page.position;
    const PageClaim& c = page.claim;
    Felt(art);
    Slots(art);
    for (std::size_t i = 0; i < p.dealerHand.size(); ++i) art.CardAt(HandSlot(static_cast<int>(i), kDealerHandY), -1);
    for (std::size_t i = 0; i < p.board.size(); ++i)
        art.CardAt(BoardSlot(static_cast<int>(i)), p.board[i], Contains(c.takenFromBoard, p.board[i]) ? &kGold : nullptr);
    if (c.boardSlot >= 0) {
        const Color landing{kGold.r, kGold.g, kGold.b, 0.55f};
        art.kit.ImageAt(art.Next("Landing"), &art.root, art.At(BoardSlot(c.boardSlot)), art.Len(kCardW), art.Len(kCardH), nullptr, landing);
    }
    for (std::size_t i = 0; i < p.playerHand.size(); ++i) {
        const bool played = p.playerHand[i] == c.played;
        art.CardAt(HandSlot(static_cast<int>(i), kPlayerHandY - (played ? 60 : 0)), p.playerHand[i], played ? &kGold : nullptr);
    }
    if (p.deckLeft > 0) art.CardAt(kDeckPos, -1);
    art.Caption({kSideLeftX, 975, 0}, std::to_string(p.deckLeft), 30, kGold);
    // The undo button, at the price every match starts with.
    const Vec3 undo{kSideLeftX, 1230, 0};
    art.kit.ImageAt(art.Next("Undo"), &art.root, art.At(undo), art.Len(150), art.Len(150), art.kit.Art("Sprites/UI/button_round"));
    art.kit.ImageAt(art.Next("UndoIcon"), &art.root, art.At(undo), art.Len(80), art.Len(80), art.kit.Art("Sprites/UI/icon_undo"));
    art.kit.ImageAt(art.Next("UndoGold"), &art.root, art.At({kSideLeftX - 36, 1340, 0}), art.Len(44), art.Len(44),
                    art.kit.Art("Sprites/Icons/gold"));
    art.Caption({kSideLeftX + 20, 1340, 0}, std::to_string(HowToPages::Costs().firstUndoPrice), kCaptionSize, kGold);
    Vault(art, p.dealerVault, kDealerVaultPos, -kPeek, c.takenFromOpponent);
    Vault(art, p.playerVault, kPlayerVaultPos, kPeek, {});
    art.Caption({540, 1470, 0}, p.mover == GameStates::PlayerTurn ? "YOUR TURN" : "DEALER'S TURN", 30, kGold);
}

// The end: the hands are empty, so each vault is laid out along its side's row with its points.
void DrawCount(PageArt& art, const HowToPage& page) {
    const TablePosition& p = page.position;
    const PageClaim& c = page.claim;
    Felt(art);
    for (int i = 0; i < 16; ++i) art.SlotAt(BoardSlot(i));
    for (std::size_t i = 0; i < p.board.size(); ++i) art.CardAt(BoardSlot(static_cast<int>(i)), p.board[i]);
    art.SlotAt(kDeckPos);
    art.Caption({kSideLeftX, 690, 0}, "DECK");
    const auto row = [&](const std::vector<int>& vault, float y, float captionY, const std::string& who, int total) {
        const float step = std::min(kHandSpacing, 880.0f / static_cast<float>(std::max<std::size_t>(vault.size(), 1)));
        const float x0 = 540 - step * static_cast<float>(vault.size() - 1) / 2;
        for (std::size_t i = 0; i < vault.size(); ++i) {
            const Vec3 at{x0 + step * static_cast<float>(i), y, 0};
            art.CardAt(at, vault[i]);
            art.Caption(at + Vec3{0, kCardH / 2 + 30, 0}, std::to_string(rules::CardPoints(static_cast<Rank>(RankOf(vault[i])))), 24,
                        kGold);
        }
        art.Caption({540, captionY, 0}, who + "  " + std::to_string(total), 34, Color::White());
    };
    row(p.dealerVault, kDealerHandY, 90, "DEALER'S VAULT", c.dealerScore);
    row(p.playerVault, kPlayerHandY - 140, 1810, "YOUR VAULT", c.playerScore);
    art.Caption({540, 1080, 0}, std::string(rules::Message(c.outcome)), 60, kGold);
}

void DrawCosts(PageArt& art, const HowToPage& page) {
    struct Row {
        const char* icon;
        const char* button;  // a control drawn as on the pause window, in place of an icon
    };
    const Row rows[] = {{"Sprites/Icons/cash", nullptr}, {"Sprites/UI/icon_undo", nullptr}, {nullptr, "RESTART"}, {nullptr, "EXIT"}};
    std::vector<std::string> lines;
    std::istringstream in(page.text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (std::size_t i = 0; i < lines.size() && i < std::size(rows); ++i) {
        // One below the other in portrait; in landscape two rows of two under the page's title.
        const float dy = -480.0f + static_cast<float>(i) * 310;
        const float wx = i % 2 == 0 ? -700.0f : 140.0f, wdy = i < 2 ? -150.0f : 170.0f;
        const Row& r = rows[i];
        if (r.icon) {
            art.kit.ImageAt(art.Next("Icon"), &art.root, art.Rel(-350, dy, wx, wdy), 120, 120, art.kit.Art(r.icon));
        } else {
            const char* sprite = std::string(r.button) == "EXIT" ? "Sprites/UI/button_red" : "Sprites/UI/button_blue";
            art.kit.ImageAt(art.Next("Icon"), &art.root, art.Rel(-350, dy, wx, wdy), 220, 80, art.kit.Art(sprite));
            art.kit.LabelAt(art.Next("IconText"), &art.root, art.Rel(-350, dy, wx, wdy), 220, 80, r.button, Bold(30, Color::White()));
        }
        if (i == 1)
            art.kit.ImageAt(art.Next("Icon"), &art.root, art.Rel(-290, dy + 50, wx + 60, wdy + 50), 56, 56,
                            art.kit.Art("Sprites/Icons/gold"));
        art.kit.LabelAt(art.Next("Line"), &art.root, art.Rel(120, dy, wx + 420, wdy), Extent(640, 540), Extent(260, 210),
                        HowToPages::Wrap(lines[i], 30), Plain({36, 32}, Label::Align::Left));
    }
}

}  // namespace

HowToPlayWindow::Parts HowToPlayWindow::Build(SceneKit& kit, SceneObject& canvas, WindowManager& windows) {
    Resources& res = kit.scene().engine().resources();
    MatchScene::EnsureFaces(res);
    // The deck the player chose in Settings, as the table deals it.
    const auto& faces = res.LoadAll(CardFaces::Chosen(res, kit.scene().engine().console()));

    Image& dim = kit.ImageAt("AlphaPanel3", &canvas, Place(kCentre, kWideCentre), Extent(1080, 1920), Extent(1920, 1080),
                             kit.Art("Sprites/UI/dim"), Color{0, 0, 0, 0});
    dim.gameObject().AddComponent<AlphaPanel>();
    dim.gameObject().AddComponent<Button>();  // taps meant for the menu behind stay there
    const Place parked(kParked, kWideParked);
    Image& park = kit.ImageAt("HowToPlayWinPanel", &canvas, parked, 10, 10, nullptr, Color::Clear());
    windows.AlphaPanel3 = &dim;
    windows.howToPlayWinPanel = &park;

    Image& window =
        kit.ImageAt("HowToPlayWindow", &canvas, parked, Extent(kWinW, kWideW), Extent(kWinH, kWideH), kit.Art("Sprites/UI/panel"));
    windows.howToPlayWindow = &window;
    SceneObject* w = &window.gameObject();
    // An offset from the window's centre in portrait, and the one in landscape.
    const auto rel = [&](float dx, float dy, float wdx, float wdy) {
        return Place(kParked + Vec3{dx, dy, 0}, kWideParked + Vec3{wdx, wdy, 0});
    };
    kit.LabelAt("HowToPlayTitle", w, rel(0, -740, kWideTextX, -440), 700, 90, "HOW TO PLAY", Bold(60, kGold));

    auto& howTo = w->AddComponent<HowToPlay>();
    const auto& pages = HowToPages::All();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const HowToPage& page = pages[i];
        const std::string name = "HowToPage" + std::to_string(i);
        SceneObject& root = kit.Object(name, w, parked);
        PageArt art{kit, root, kParked, kWideParked, name, faces, kit.Art("Sprites/card_back"), kit.Art("Sprites/UI/slot")};
        // The costs page has no table: its rows take the whole window in landscape.
        kit.LabelAt(name + "Title", &root, rel(0, -662, kWideTextX, -350), Extent(880, kWideTextW), 56, page.title, Bold(40, kCream));
        switch (page.claim.kind) {
            case PageClaim::Kind::Move: DrawMove(art, page); break;
            case PageClaim::Kind::Count: DrawCount(art, page); break;
            case PageClaim::Kind::Costs: DrawCosts(art, page); break;
        }
        if (page.claim.kind != PageClaim::Kind::Costs)
            kit.LabelAt(name + "Text", &root, rel(0, 520, kWideTextX, 20), Extent(900, kWideTextW), Extent(220, 560),
                        HowToPages::Wrap(page.text, 44), Plain({36, 32}));
        root.SetActive(false);  // hidden until the window is called in: a menu that never shows a page decodes none of its pictures
        howTo.pages.push_back(&root);
    }

    howTo.pageIndicator = &kit.LabelAt("HowToPageIndicator", w, rel(0, 730, kWideTextX, 430), 200, 60, "", Bold(40, kCream));
    howTo.prevBtn =
        &kit.ButtonAt("HowToPrevButton", w, rel(-300, 730, kWideTextX - 250, 430), 280, 100, kit.Art("Sprites/UI/button_blue"), "BACK", 40);
    howTo.nextBtn =
        &kit.ButtonAt("HowToNextButton", w, rel(300, 730, kWideTextX + 250, 430), 280, 100, kit.Art("Sprites/UI/button"), "NEXT", 40);
    HowToPlay* h = &howTo;
    howTo.prevBtn->AddListener([h] {
        MusicManager::PlayClick();
        h->Previous();
    });
    howTo.nextBtn->AddListener([h] {
        MusicManager::PlayClick();
        h->Next();
    });
    Button& close = kit.ButtonAt("HowToPlayCloseButton", w, rel(400, -740, 840, -440), 100, 100, kit.Art("Sprites/UI/button_round"), "X");
    WindowManager* wm = &windows;
    close.AddListener([wm] {
        MusicManager::PlayClick();
        wm->OnExitHowToPlay();
    });
    return {howTo, close};
}

}  // namespace vaults
