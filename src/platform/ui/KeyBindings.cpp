/*
 * Turns a key press into a click on a bound button. Press gathers the bindings of both scenes that
 * hold the key, drops those whose condition fails or whose button a tap could not reach, and
 * clicks the one drawn last. The same name table serves FromName and NameOf, so the two agree.
 */
#include "platform/ui/KeyBindings.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiInput.h"

namespace vaults {

namespace {

struct Named {
    Key key;
    const char* name;
};
constexpr Named kNames[] = {{Key::Escape, "Escape"},     {Key::Back, "Back"}, {Key::Enter, "Enter"}, {Key::Space, "Space"},
                            {Key::Digit1, "1"},          {Key::Digit2, "2"},  {Key::Digit3, "3"},    {Key::Digit4, "4"},
                            {Key::Digit5, "5"},          {Key::U, "U"},       {Key::H, "H"},         {Key::Tab, "Tab"},
                            {Key::BackTab, "Shift+Tab"}, {Key::Up, "Up"},     {Key::Down, "Down"},   {Key::Left, "Left"},
                            {Key::Right, "Right"}};

bool SameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first, so b is never read past its end. The casts matter because
    // tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Drawing order of every live object: later is on top.
void Order(SceneObject& o, std::unordered_map<const SceneObject*, int>& rank, int& next) {
    if (!o.activeInHierarchy() || o.destroyRequested()) return;
    // A parent is numbered before its children, so they rank above it.
    rank[&o] = next++;
    for (auto* c : o.children()) Order(*c, rank, next);
}

}  // namespace

void KeyBindings::Bind(std::initializer_list<Key> keys, Button& button, Condition when) {
    // The binding keeps this bare pointer, so the button must still exist whenever the key is
    // pressed.
    Button* b = &button;
    Bind(keys, Target([b] { return b; }), std::move(when));
}

void KeyBindings::Bind(std::initializer_list<Key> keys, Target target, Condition when) {
    bindings_.push_back(Binding{std::vector<Key>(keys), std::move(target), std::move(when)});
}

bool KeyBindings::Reachable(Engine& engine, const Button& button) {
    if (!button.tappable()) return false;
    // Where it rests, so a shake tilting it past the table's edge does not take it for parked.
    const Vec3 c = button.gameObject().transform().restWorld().position;
    if (c.x < 0 || c.x > engine.tableWidth() || c.y < 0 || c.y > engine.tableHeight()) return false;  // parked off the table
    // The topmost hit has to be this very button; a cover, or another button over its centre,
    // makes it unreachable.
    return UiInput::HitTestAtRest(engine, c.x, c.y) == &button;
}

bool KeyBindings::Press(Engine& engine, Key key) {
    std::vector<Button*> candidates;
    std::vector<KeyBindings*> all;
    if (Scene* s = engine.activeScene()) all = s->FindObjectsOfType<KeyBindings>();
    // A component's own enabled state is checked below, so a disabled one contributes no bindings.
    for (auto* k : engine.persistentScene().FindObjectsOfType<KeyBindings>()) all.push_back(k);
    for (KeyBindings* kb : all) {
        if (!kb->isActiveAndEnabled()) continue;
        for (const Binding& b : kb->bindings_) {
            if (std::find(b.keys.begin(), b.keys.end(), key) == b.keys.end()) continue;
            // An empty condition means the binding holds at any time.
            if (b.when && !b.when()) continue;
            // The target is asked only now, and may answer null when there is nothing to click.
            Button* button = b.target ? b.target() : nullptr;
            if (button && Reachable(engine, *button)) candidates.push_back(button);
        }
    }
    // Returning here also keeps max_element from being dereferenced on an empty range.
    if (candidates.empty()) return false;
    std::unordered_map<const SceneObject*, int> rank;
    int next = 0;
    if (Scene* s = engine.activeScene())
        for (auto* root : s->Roots()) Order(*root, rank, next);
    // Numbering continues from the active scene, so a persistent button outranks one there: after
    // ranks 0 to 9, its first root gets 10.
    for (auto* root : engine.persistentScene().Roots()) Order(*root, rank, next);
    Button* top = *std::max_element(candidates.begin(), candidates.end(),
                                    [&](Button* a, Button* b) { return rank[&a->gameObject()] < rank[&b->gameObject()]; });
    // Click tests tappable again and its answer is returned, so true means the handlers were run.
    return top->Click();
}

std::optional<Key> KeyBindings::FromName(std::string_view name) {
    for (const Named& n : kNames)
        if (SameLetters(name, n.name)) return n.key;
    return std::nullopt;
}

const char* KeyBindings::NameOf(Key key) {
    for (const Named& n : kNames)
        if (n.key == key) return n.name;
    // Stands for a key the table does not list.
    return "?";
}

// The range test relies on the declared order of Key: whatever lies from Digit1 to H counts as
// typing.
bool KeyBindings::Types(Key key) { return key == Key::Space || (key >= Key::Digit1 && key <= Key::H); }

}  // namespace vaults
