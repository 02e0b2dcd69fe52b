/*
 * Checks the items DrawList builds from a small scene, and the hash that tells whether the picture
 * changed, all on the headless runner. The fixture makes the same table for each test, which then
 * alters objects by name and builds a list again. Items are read by index, so the order of
 * creation matters: felt 0, button 1, caption 2, card 3 and the persistent badge 4, with the
 * hidden panel taking no place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace vaults {
namespace {

// A table with a felt, a button holding a caption, a card, a hidden panel and a persistent badge.
struct DrawListTest : ::testing::Test {
    // Declared before the runner because the card's image keeps its address: members are destroyed
    // in reverse order, so the sprite outlives the scene.
    Sprite cardSprite{"card_1", "", 150, 210};
    HeadlessRunner run{[this](Engine& e) {
        // Only registers the recipe; each Start of "Table" builds the objects afresh from it.
        e.RegisterScene("Table", [this](Scene& s) {
            SceneObject& felt = s.CreateObject("felt");
            felt.transform().SetPosition({540, 960, 0});
            felt.transform().SetSize(1080, 1920);
            felt.AddComponent<Image>().color = Color::FromBytes(0, 100, 0);

            SceneObject& button = s.CreateObject("button");
            button.transform().SetPosition({540, 1500, 0});
            button.transform().SetSize(400, 120);
            button.AddComponent<Image>();
            button.AddComponent<Button>();
            SceneObject& caption = s.CreateObject("caption", &button);
            caption.transform().SetLocalPosition({100, 0, 0});
            caption.transform().SetSize(200, 100);
            caption.AddComponent<Label>().text = "Play";

            SceneObject& card = s.CreateObject("card");
            card.transform().SetPosition({300, 400, 0});  // no size: the sprite's
            card.transform().SetLocalScale({0.5f, 0.5f, 1});
            card.AddComponent<Image>().sprite = &cardSprite;

            SceneObject& panel = s.CreateObject("panel");
            panel.AddComponent<Image>();
            // Hidden from the start, so it must be missing from the drawn items until a test shows
            // it.
            panel.SetActive(false);
        });
    }};

    void SetUp() override {
        ASSERT_TRUE(run.Start("Table"));
        // The badge goes into the persistent scene, outside the recipe, so starting the table
        // again neither removes it nor adds a second.
        SceneObject& badge = run.engine().persistentScene().CreateObject("badge");
        badge.transform().SetSize(10, 10);
        badge.AddComponent<Image>();
        run.Step();
    }
    // Looks the object up at each call, since a restart replaces the scene's objects. Inactive
    // ones are included so that the panel can be reached. The name must exist, as the result is
    // dereferenced unchecked.
    SceneObject& O(const char* name) { return *run.scene()->FindIncludingInactive(name); }
    // A new list each time, so the hash cannot lean on anything an earlier build left behind.
    std::uint64_t Hash() {
        DrawList list;
        return list.Build(run.engine());
    }
};

TEST_F(DrawListTest, DrawsActiveThingsInHierarchyOrderPersistentLast) {
    O("card").GetComponent<Image>()->color.a = 0.5f;
    DrawList list;
    list.Build(run.engine());
    std::vector<std::string> drawn;
    for (const DrawItem& item : list.items())
        drawn.push_back(item.kind == DrawItem::Kind::Text ? std::string(item.text) : item.sprite ? item.sprite->name : "rect");
    // A text goes by its words, an image by its sprite's name or "rect" without one. The
    // rectangles are the felt, the button and the badge.
    EXPECT_EQ(drawn, (std::vector<std::string>{"rect", "rect", "Play", "card_1", "rect"}));
    const DrawItem& card = list.items()[3];
    // The sprite's 150 by 210 at half scale gives 75 by 105.
    EXPECT_FLOAT_EQ(card.w, 75);
    EXPECT_FLOAT_EQ(card.h, 105);
    EXPECT_FLOAT_EQ(card.color.a, 0.5f);
    EXPECT_FLOAT_EQ(list.items()[4].w, 10);  // the persistent badge
}

TEST_F(DrawListTest, APressedButtonShrinksAndDarkensWithItsChildren) {
    // Sets the flag directly, with no tap or frame between, so the list alone has to turn it into
    // a smaller, darker button.
    O("button").GetComponent<Button>()->pressed = true;
    DrawList list;
    list.Build(run.engine());
    const DrawItem& face = list.items()[1];
    const DrawItem& caption = list.items()[2];
    EXPECT_FLOAT_EQ(face.x, 540);
    EXPECT_FLOAT_EQ(face.w, 400 * DrawList::kPressedScale);
    EXPECT_FLOAT_EQ(face.color.r, DrawList::kPressedShade);
    // Only the colour is darkened; the opacity stays full.
    EXPECT_FLOAT_EQ(face.color.a, 1);
    // The caption keeps its place on the button face, drawn closer to the centre.
    EXPECT_FLOAT_EQ(caption.x, 540 + 100 * DrawList::kPressedScale);
    EXPECT_FLOAT_EQ(caption.y, 1500);
    // The fixture sets no font size, so 40 is the label's default, and it shrinks by the same
    // factor as the button.
    EXPECT_FLOAT_EQ(caption.fontSize, 40 * DrawList::kPressedScale);
}

TEST_F(DrawListTest, HashIsStableUntilSomethingVisibleChanges) {
    const std::uint64_t still = Hash();
    // Time passing must not alter the hash while nothing on the table moves.
    run.Frames(3);
    EXPECT_EQ(Hash(), still);
    O("panel").SetActive(true);  // a new rectangle appears
    EXPECT_NE(Hash(), still);
    O("panel").SetActive(false);
    // Hiding the panel brings back the very same value: the hash depends on what is shown, not on
    // what happened before.
    EXPECT_EQ(Hash(), still);

    // One entry for each kind of visible change. The lambdas find their objects when they run, not
    // when the list is made, because the scene is rebuilt between entries.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"label text", [&] { O("caption").GetComponent<Label>()->text = "Plan"; }},
        {"label colour", [&] { O("caption").GetComponent<Label>()->color.g = 0.5f; }},
        {"image colour", [&] { O("felt").GetComponent<Image>()->color.b = 0.5f; }},
        {"sprite", [&] { O("card").GetComponent<Image>()->sprite = nullptr; }},
        {"position",
         [&] {
             // A move of a single unit is enough to count.
             O("card").transform().SetPosition({301, 400, 0});
         }},
        {"rotation", [&] { O("card").transform().SetRotation(90); }},
        {"size", [&] { O("felt").transform().SetSize(1080, 1900); }},
        {"fill",
         [&] {
             // Method and amount are set together, so the entry stands for a picture half filled
             // around its centre.
             auto* image = O("card").GetComponent<Image>();
             image->fillMethod = Image::FillMethod::Radial360;
             image->fillAmount = 0.5f;
         }},
        {"pressed", [&] { O("button").GetComponent<Button>()->pressed = true; }},
        {"component disabled", [&] { O("caption").GetComponent<Label>()->SetEnabled(false); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_NE(Hash(), still) << what;
        ASSERT_TRUE(run.Start("Table"));  // afresh for the next change
        run.Step();
        // Proves the rebuilt table matches the first one; otherwise the next entry could pass
        // because of a leftover difference.
        ASSERT_EQ(Hash(), still) << "after " << what;
    }
}

TEST_F(DrawListTest, APulsingObjectChangesEveryFrame) {
    auto& pulse = O("card").AddComponent<Animator>();
    // With a period of one second, each step of 0.25 s moves the pulse on by a quarter.
    pulse.period = 1;
    run.Step(0.25f);
    const std::uint64_t a = Hash();
    DrawList list;
    list.Build(run.engine());
    // Pulses move in whole decoration steps.
    const double t = std::floor(run.engine().time().time() * DrawList::kDecorationHz) / DrawList::kDecorationHz;
    // The cosine term runs from 0 to 1 and back, so the card's width swings between 75 and 75 * (1
    // + amplitude); a quarter of the way through a period it is halfway between them.
    EXPECT_NEAR(list.items()[3].w, 75 * (1 + pulse.amplitude * (0.5 - 0.5 * std::cos(2 * M_PI * t))), 1e-3);
    run.Step(0.25f);
    EXPECT_NE(Hash(), a);
    pulse.SetEnabled(false);
    // Taken after the animator is switched off, so the next step shows that a disabled pulse holds
    // still while time runs on.
    const std::uint64_t b = Hash();
    run.Step(0.25f);
    EXPECT_EQ(Hash(), b);
}

// A text of megabytes is drawn as far as a label shows, cut between characters: no frame
// hashes or shapes the whole of it.
TEST_F(DrawListTest, AHugeLabelTextIsDrawnCutBetweenCharacters) {
    std::string huge;
    while (huge.size() < (10u << 20)) huge += "\xE2\x82\xAC";  // €, three bytes each
    O("caption").GetComponent<Label>()->text = huge;
    DrawList list;
    list.Build(run.engine());
    const DrawItem& caption = list.items()[2];
    // The kind is settled first, since the checks below read the item's text.
    ASSERT_EQ(caption.kind, DrawItem::Kind::Text);
    EXPECT_LE(caption.text.size(), Label::kMaxShownBytes);
    // Each character takes three bytes, so a length that divides by three means none was split.
    EXPECT_EQ(caption.text.size() % 3, 0u);
    // No more is cut than the split character needs. Were the limit 1000 bytes, these three checks
    // together would leave only 999.
    EXPECT_GT(caption.text.size(), Label::kMaxShownBytes - 3);
}

}  // namespace
}  // namespace vaults
