#pragma once
#include <functional>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/core/Component.h"
#include "platform/core/Vec3.h"

namespace vaults {

class Button;
class Engine;

// The keyboard's focus: one control at a time, shown by a ring. Tab and Shift+Tab go through the
// controls in reading order, the arrows to the nearest neighbour on screen, Enter and Space press
// the control as a tap would (its own click, so the same handlers, guards and counters). Only a
// control a tap at its centre would reach right now takes the focus: nothing parked off the
// table, hidden, inactive or under a dim panel. A scene's KeyFocus names its main actions, window
// by window, where the focus starts.
class KeyFocus : public ComponentBase<KeyFocus> {
public:
    using Choice = std::function<Button*()>;
    using Skip = std::function<bool(const Button&)>;

    // The first of these a tap could reach takes the focus when it has none (a window's main
    // action before the menu's, as only the topmost window can be reached).
    void StartOn(Button& button);
    void StartOn(Choice choice);
    // Buttons the focus passes over although a tap would reach them (cards that are not the player's).
    Skip skips;

    // While the ring shows, the focus follows what can be reached: a window opening over it, or its control going away.
    void Update() override;

    // Handles a key if it is the focus's: Tab, Shift+Tab and the arrows move it (Left and Right
    // step a slider), Enter and Space press the focused control while its ring shows. Every key
    // shows the ring; the first one after the pointer only shows it where it was.
    static bool HandleKey(Engine& engine, Key key);
    // A tap or the pointer moving: the ring hides; a tapped control takes the focus.
    static void PointerUsed(Engine& engine, Button* tapped = nullptr);

    // The controls that can take the focus now, in reading order.
    static std::vector<Button*> Candidates(Engine& engine);
    // The focused control if it can still take the focus; otherwise the focus goes back where it
    // came from, or to the main action in view (null when nothing can take it).
    static Button* Current(Engine& engine);
    // Steps of a slider under Left and Right.
    static constexpr float kSliderStep = 0.1f;

private:
    struct Rect {
        Vec3 c;
        float hw = 0, hh = 0;
    };
    static Rect RectOf(const Button& button);
    static bool TakesFocus(Engine& engine, const Button& button, const std::vector<const KeyFocus*>& rules);
    static Button* Choose(Engine& engine);
    // A control a window came over, back in reach, or else the first of the main actions before
    // startsBefore that is.
    Button* Pick(const std::vector<Button*>& candidates, std::size_t startsBefore);
    static Button* Neighbour(const std::vector<Button*>& candidates, const Button& from, Key key);
    static void Focus(Engine& engine, Button* button);
    static void Press(Button& button);

    std::vector<Choice> starts_;
    // Controls the focus left because something came over them: it goes back to them when they show again.
    std::vector<const Button*> covered_;
    // The focus as Choose gave it, a later main action standing in while what should have it is
    // out of reach (the hand's first card under a card dealt over it), and which start it was. The
    // player's own move makes it theirs.
    const Button* standIn_ = nullptr;
    std::size_t standInRank_ = 0;
};

}  // namespace vaults
