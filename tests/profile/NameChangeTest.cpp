/*
 * Checks the name rules first on a bare NameChange and then through a popup in a headless scene.
 * The table test calls IsValid directly and compares its verdict and the error text it leaves. The
 * scene tests write a name into the input label, tap the save button and look at the tone, the
 * saved name and whether the popup is still there. Each scene test has to call Open before Type,
 * because the labels exist only once the scene is loaded.
 */
#include "profile/NameChange.h"

#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "platform/ui/Popup.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

TEST(NameRulesTest, RulesAndTheirMessages) {
    // An empty message marks a name that must be accepted. The length cases put the limit at 12
    // UTF-16 units: "Ace_Of_Clubs" is exactly 12 and passes, one more character fails.
    const char* ok = "";
    // clang-format off
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"Ace_Of_Clubs", ok},
        {"Ace_Of_Clubs1", NameChange::kTooLong},
        {"Ace Clubs", NameChange::kSpace},
        {"Ace Of Clubs1", NameChange::kTooLong},  // length is tested first
        {"Ace-Clubs", NameChange::kSpecial},
        {"Ace.Clubs", NameChange::kSpecial},
        {"Ace$Clubs", ok},
        {"", ok},
        {"a+b<c=d>e^f|", ok},  // symbols pass
        {"g~`", ok},
        {"a,b", NameChange::kSpecial},
        {"it's", NameChange::kSpecial},
        {"\"q\"", NameChange::kSpecial},
        {"(a)", NameChange::kSpecial},
        {"a@b", NameChange::kSpecial},
        {"#1", NameChange::kSpecial},
        {"50%", NameChange::kSpecial},
        {"a&b", NameChange::kSpecial},
        {"a*b", NameChange::kSpecial},
        {"a/b", NameChange::kSpecial},
        {"a\tb", NameChange::kSpecial},       // white space other than the space
        {"a\nb", NameChange::kSpecial},
        {"a\xC2\xA0" "b", NameChange::kSpecial},  // no-break space
        {"a\xE2\x80\x90" "b", NameChange::kSpecial},  // Unicode hyphen
        {"\xC2\xAB" "a\xC2\xBB", NameChange::kSpecial},  // guillemets
        {"a-b c", NameChange::kSpecial},     // the first rejected character decides
        {"a b-c", NameChange::kSpace},
        {"Zoë_名前", ok},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", ok},  // 6 emoji = 12 units
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "a", NameChange::kTooLong},
        {"ab\xFF", NameChange::kSpecial},  // not UTF-8
    };
    // clang-format on
    NameChange rules;
    for (const auto& [name, message] : cases) {
        // Overwriting the error before each case means a rejected name has to write its own
        // message; otherwise the text left by the previous case could satisfy the check.
        rules.error = "unchanged";
        EXPECT_EQ(rules.IsValid(name), *message == '\0') << name;
        if (*message) {
            EXPECT_EQ(rules.error, message) << name;
        }
    }
}

struct NameChangeTest : testing::ProfileFixture {
    NameChangeTest() {
        build = [this](Scene& s) {
            SceneObject& popup = s.CreateObject("NamePopup");
            popup.AddComponent<Popup>();
            auto& n = popup.AddComponent<NameChange>();
            n.text = &LabelAt(s, "NameInput");
            n.errorText = &LabelAt(s, "NameError");
            n.btnBorder = &ImageAt(s, "NameSaveBorder");
            // The input label and the save button hang under the popup, while the error label and
            // the border stay separate scene objects.
            n.text->gameObject().SetParent(&popup);
            // The listener holds the component pointer by value because the locals of build are
            // gone by the time the button is tapped.
            NameChange* c = &n;
            ButtonAt(s, "NameSaveButton", [c] { c->OnSave(); }).gameObject().SetParent(&popup);
        };
        // The record starts with a name that neither test types, so an unwanted write or a missing
        // one shows up.
        P::SetName("player7");
    }
    void Type(const char* name) { run.Find("NameInput")->GetComponent<Label>()->text = name; }
};

TEST_F(NameChangeTest, RejectedNameKeepsThePopupOpen) {
    Open();
    Type("Ace Clubs");
    // Drops earlier tones so that the comparison sees just those caused by the tap.
    ClearTones();
    run.Tap("NameSaveButton");
    EXPECT_EQ(Tones(), std::vector<std::string>{"error"});
    EXPECT_EQ(run.LabelText("NameError"), "instead of space use underscore ( _ )");
    EXPECT_EQ(run.ImageOf("NameSaveBorder")->color, Color::FromBytes(231, 60, 75, 255));
    EXPECT_NE(run.Find("NamePopup"), nullptr);
    EXPECT_EQ(P::GetName(), "player7");
}

TEST_F(NameChangeTest, AcceptedNameIsSavedAndClosesThePopup) {
    for (const char* name : {"Ace_Of_Clubs", ""}) {
        // Saving closes the popup, so each round loads the scene again. The second round also
        // shows that an empty name replaces the one saved before it.
        Open();
        Type(name);
        ClearTones();
        run.Tap("NameSaveButton");
        EXPECT_EQ(Tones(), std::vector<std::string>{"success"});
        EXPECT_EQ(P::GetName(), name);
        EXPECT_EQ(run.Find("NamePopup"), nullptr);
    }
}

}  // namespace
}  // namespace vaults
