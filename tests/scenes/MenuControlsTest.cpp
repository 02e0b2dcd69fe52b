/*
 * Drives the start scene with taps, keys and composed text, and checks what the player would see
 * and what gets saved. One fixture starts the scene; a second builds on it, saves the name "Ace",
 * opens the editor popup and keeps a pointer to its input field. The editor tests feed input
 * through the run, read the field's live text, and compare it with the stored name, which is
 * expected to change only when a save is accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/DrawList.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "profile/NameChange.h"
#include "profile/record/PlayerPrefsManager.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

// The main menu's controls say what they cost and what a key will do.
struct MenuControlsTest : testing::MatchFixture {
    void SetUp() override {
        ASSERT_TRUE(run.Start(SceneCatalog::kStart));
        run.RunFor(1.5);
    }
    // Reaches images on inactive objects too, so prices can be checked without opening the shop. A
    // missing object gives null, which callers must assert on.
    const Image* ImageIncludingHidden(const std::string& name) {
        SceneObject* o = run.scene()->FindIncludingInactive(name);
        return o ? o->GetComponent<Image>() : nullptr;
    }
};

TEST_F(MenuControlsTest, AvatarPricesCarryTheCashIcon) {
    const Image* cash = ImageIncludingHidden("HeaderCashIcon");
    ASSERT_TRUE(cash && cash->sprite);
    for (int i = 2; i < 10; ++i) {
        const Image* coin = ImageIncludingHidden("Coin" + std::to_string(i));
        ASSERT_TRUE(coin) << i;
        EXPECT_EQ(coin->sprite, cash->sprite) << "avatar " << i;
    }
}

struct NameEditorTest : MenuControlsTest {
    void SetUp() override {
        MenuControlsTest::SetUp();
        // Stored before the taps that open the editor, because the tests expect the field to start
        // from this name.
        PlayerPrefsManager::SetName("Ace");
        ASSERT_TRUE(run.Tap("ProfileButton"));
        run.RunFor(0.6);
        ASSERT_TRUE(run.Tap("EditNameButton"));
        run.RunFor(0.6);
        ASSERT_TRUE(popup().isOpen());
        field = run.scene()->Find("NameInput")->GetComponent<Label>();
    }
    Popup& popup() { return *run.scene()->FindIncludingInactive("NamePopup")->GetComponent<Popup>(); }
    // Whether the field's caret is drawn in this frame.
    std::optional<bool> CaretDrawn() {
        // Builds a fresh draw list and finds the field by its text and font size. An empty
        // optional means the field was not drawn at all, which differs from drawn without a caret.
        DrawList list;
        list.Build(run.engine());
        for (const DrawItem& item : list.items())
            if (item.kind == DrawItem::Kind::Text && item.text == std::string_view(field->text) && item.fontSize == field->fontSize)
                return item.caret;
        return std::nullopt;
    }
    Label* field = nullptr;
};

TEST_F(NameEditorTest, TypingGoesToTheFieldFromTheMomentTheEditorOpens) {
    EXPECT_TRUE(run.backend().textInput());  // the input method is ready for it
    run.Type("_Of");
    EXPECT_EQ(field->text, "Ace_Of");
    run.Press(Key::Digit1);  // a digit typed is text, not a card
    run.Type("1");
    // The queued event is handled in the next step; it removes the "1" and leaves "Ace_Of".
    run.engine().QueueInput(InputEvent{InputEvent::Kind::Backspace, 0, 0, {}, {}});
    run.Step();
    EXPECT_EQ(field->text, "Ace_Of");
    // A tap elsewhere in the editor keeps the typing in its field.
    ASSERT_TRUE(run.Tap("NameSaveButton"));
    EXPECT_FALSE(popup().isOpen());
    EXPECT_EQ(PlayerPrefsManager::GetName(), "Ace_Of");
    run.Step();
    EXPECT_FALSE(run.backend().textInput());
}

TEST_F(NameEditorTest, TheCaretBlinksAtTheEndOfTheName) {
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        // Waiting one blink interval between samples should make neighbouring samples differ.
        run.RunFor(Label::kCaretBlink);
        const auto drawn = CaretDrawn();
        ASSERT_TRUE(drawn.has_value());
        seen.push_back(*drawn);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    ASSERT_TRUE(run.Tap("NameCancelButton"));
    run.Step();
    EXPECT_FALSE(field->caret);
}

TEST_F(NameEditorTest, SpaceTypesASpaceThatTheNameRulesRefuseAndEnterSaves) {
    // Drops the sounds of the taps that opened the editor, so a later play could only come from
    // the space key.
    run.backend().ClearPlays();
    run.Press(Key::Space);
    run.Type(" ");
    EXPECT_TRUE(popup().isOpen());
    EXPECT_TRUE(run.backend().plays().empty());  // nothing was pressed
    run.Type("Clubs");
    EXPECT_EQ(field->text, "Ace Clubs");
    run.Press(Key::Enter);
    EXPECT_TRUE(popup().isOpen());
    EXPECT_EQ(run.LabelText("NameError"), NameChange::kSpace);
    EXPECT_EQ(PlayerPrefsManager::GetName(), "Ace");
}

TEST_F(NameEditorTest, ComposedCharactersArriveThroughTheInputMethod) {
    run.Compose("ka");
    EXPECT_EQ(field->text, "Ace");
    EXPECT_EQ(field->composing, "ka");
    // An empty composition withdraws "ka" before "kan" starts; neither reaches the text until it
    // is committed.
    run.Compose("");
    run.Compose("kan");
    run.Type("\u304b\u3093");  // committed: the composition becomes the text
    EXPECT_EQ(field->text, "Ace\u304b\u3093");
    EXPECT_EQ(field->composing, "");
    run.Press(Key::Enter);
    EXPECT_EQ(PlayerPrefsManager::GetName(), "Ace\u304b\u3093");  // letters of any script pass
}

}  // namespace
}  // namespace vaults
