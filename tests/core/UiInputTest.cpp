/*
 * Sends taps, typed text and backspaces through the engine's input queue and checks what a slider
 * and a text field make of them. The fixture builds a scene with a slider, a field and a plain
 * button, and its helpers queue one event and step the engine, so the effect can be checked right
 * after the call.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

namespace vaults {
namespace {

struct UiInputTest : ::testing::Test {
    HeadlessRunner run{[](Engine& e) {
        e.RegisterScene("UI", [](Scene& s) {
            SceneObject& slider = s.CreateObject("slider");
            // Centred at x 540 and 400 wide, the slider spans x 340 to 740.
            slider.transform().SetPosition({540, 500, 0});
            slider.transform().SetSize(400, 40);
            slider.AddComponent<Slider>().handle = &s.CreateObject("handle");
            slider.AddComponent<Button>();
            SceneObject& field = s.CreateObject("field");
            field.transform().SetPosition({540, 900, 0});
            field.transform().SetSize(400, 80);
            field.AddComponent<Button>();
            field.AddComponent<TextField>().label = &field.AddComponent<Label>();
            SceneObject& other = s.CreateObject("other");
            other.transform().SetPosition({540, 1500, 0});
            other.transform().SetSize(100, 100);
            other.AddComponent<Button>();
        });
    }};
    void SetUp() override { run.Start("UI"); }
    void Input(InputEvent e) {
        run.engine().QueueInput(e);
        run.Step();
    }
    void TapAt(float x, float y) { Input({InputEvent::Kind::Tap, x, y, {}, {}}); }
    void Type(const std::string& t) { Input({InputEvent::Kind::Text, 0, 0, t, {}}); }
    void Backspace() { Input({InputEvent::Kind::Backspace, 0, 0, {}, {}}); }
};

TEST_F(UiInputTest, ATapOnASliderSetsItsValueFromWhereItLanded) {
    auto* slider = run.Find("slider")->GetComponent<Slider>();
    float heard = -1;
    slider->AddListener([&](float v) { heard = v; });
    // (440 - 340) / 400 = 0.25 of the way along.
    TapAt(440, 500);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(heard, 0.25f);
    EXPECT_FLOAT_EQ(run.Find("handle")->transform().position().x, 440);
    TapAt(740, 510);  // the right end
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

TEST_F(UiInputTest, TypingGoesToTheTappedFieldOnly) {
    Type("lost");  // nothing selected yet
    TapAt(540, 900);
    Type("Ana");
    // The Backspace below must take both bytes, or half a UTF-8 letter would stay behind.
    Type("\xC3\xAF");  // a two-byte letter
    EXPECT_EQ(run.LabelText("field"), "Ana\xC3\xAF");
    Backspace();
    EXPECT_EQ(run.LabelText("field"), "Ana");
    // Text with a line break is refused whole: not even the x is kept.
    Type("x\ny");
    EXPECT_EQ(run.LabelText("field"), "Ana");
    // Tapping another button takes the selection from the field, so the z does not reach it.
    TapAt(540, 1500);
    Type("z");
    EXPECT_EQ(run.LabelText("field"), "Ana");
}

}  // namespace
}  // namespace vaults
