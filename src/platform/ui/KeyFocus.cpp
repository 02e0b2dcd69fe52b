#include "platform/ui/KeyFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiInput.h"

namespace vaults {

namespace {

bool Navigates(Key key) {
    return key == Key::Tab || key == Key::BackTab || key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
}

// A control is something a press does something to: a button with handlers, a slider, a text field.
bool IsControl(const Button& b) { return b.listenerCount() > 0 || b.GetComponent<Slider>() || b.GetComponent<TextField>(); }

KeyFocus* Of(Engine& engine) {
    Scene* scene = engine.activeScene();
    return scene ? scene->FindObjectOfType<KeyFocus>() : nullptr;
}

Button* ButtonOn(SceneObject* object) { return object ? object->GetComponent<Button>() : nullptr; }

struct Found {
    Button* button;
    const SceneObject* popup;  // the open popup it lies in, if any
};

// Every button in drawing order, with the open popup it belongs to; the last popup met is the topmost.
void InDrawingOrder(SceneObject& o, const SceneObject* popup, std::vector<Found>& out, const SceneObject*& topPopup) {
    if (!o.activeInHierarchy() || o.destroyRequested()) return;
    if (o.GetComponent<Popup>()) topPopup = popup = &o;
    if (auto* b = o.GetComponent<Button>()) out.push_back({b, popup});
    for (auto* c : o.children()) InDrawingOrder(*c, popup, out, topPopup);
}

}  // namespace

void KeyFocus::StartOn(Button& button) {
    Button* b = &button;
    starts_.push_back([b] { return b; });
}

void KeyFocus::StartOn(Choice choice) { starts_.push_back(std::move(choice)); }

void KeyFocus::Update() {
    if (engine().focusShown()) Current(engine());
}

KeyFocus::Rect KeyFocus::RectOf(const Button& button) {
    const SceneObject& o = button.gameObject();
    Vec3 size = o.transform().size();
    if (size.x <= 0 || size.y <= 0)
        if (auto* img = o.GetComponent<Image>(); img && img->sprite)
            size = {static_cast<float>(img->sprite->width), static_cast<float>(img->sprite->height), 0};
    // At rest: a shake passing over the menu changes neither the neighbours nor the order.
    const Transform::World w = o.transform().restWorld();
    return Rect{w.position, std::abs(size.x * w.scale.x) / 2, std::abs(size.y * w.scale.y) / 2};
}

bool KeyFocus::TakesFocus(Engine& engine, const Button& button, const std::vector<const KeyFocus*>& rules) {
    if (!IsControl(button) || !KeyBindings::Reachable(engine, button)) return false;
    for (const KeyFocus* kf : rules)
        if (&kf->gameObject().scene() == &button.gameObject().scene() && kf->skips && kf->skips(button)) return false;
    return true;
}

std::vector<Button*> KeyFocus::Candidates(Engine& engine) {
    std::vector<Found> all;
    const SceneObject* topPopup = nullptr;
    if (Scene* s = engine.activeScene())
        for (auto* root : s->Roots()) InDrawingOrder(*root, nullptr, all, topPopup);
    for (auto* root : engine.persistentScene().Roots()) InDrawingOrder(*root, nullptr, all, topPopup);
    std::vector<const KeyFocus*> rules;
    for (Scene* scene : {engine.activeScene(), &engine.persistentScene()})
        if (scene)
            for (KeyFocus* kf : scene->FindObjectsOfType<KeyFocus>()) rules.push_back(kf);
    std::vector<Button*> out;
    // An open popup is the one window in use: what shows around it is not the focus's.
    for (const Found& f : all)
        if (f.popup == topPopup && TakesFocus(engine, *f.button, rules)) out.push_back(f.button);
    // Reading order: rows from the top, each from the left; a row holds what overlaps its first control's middle half.
    std::stable_sort(out.begin(), out.end(), [](Button* a, Button* b) { return RectOf(*a).c.y < RectOf(*b).c.y; });
    std::vector<Button*> ordered;
    for (std::size_t i = 0; i < out.size();) {
        const Rect first = RectOf(*out[i]);
        std::size_t end = i + 1;
        while (end < out.size()) {
            const Rect r = RectOf(*out[end]);
            if (r.c.y - first.c.y > std::min(first.hh, r.hh)) break;
            ++end;
        }
        std::vector<Button*> row(out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(end));
        std::stable_sort(row.begin(), row.end(), [](Button* a, Button* b) { return RectOf(*a).c.x < RectOf(*b).c.x; });
        ordered.insert(ordered.end(), row.begin(), row.end());
        i = end;
    }
    return ordered;
}

Button* KeyFocus::Choose(Engine& engine) {
    KeyFocus* kf = Of(engine);
    if (!kf) return nullptr;
    kf->standIn_ = nullptr;
    // Nothing found: a window on its way in, whose main action takes the focus once it is in reach.
    return kf->Pick(Candidates(engine), kf->starts_.size());
}

Button* KeyFocus::Pick(const std::vector<Button*>& candidates, std::size_t startsBefore) {
    auto reachable = [&](const Button* b) { return b && std::find(candidates.begin(), candidates.end(), b) != candidates.end(); };
    // Back to the control a window came over, once the window has gone.
    for (std::size_t i = covered_.size(); i-- > 0;) {
        if (!reachable(covered_[i])) continue;
        Button* back = const_cast<Button*>(covered_[i]);
        covered_.resize(i);
        standIn_ = nullptr;
        return back;
    }
    for (std::size_t i = 0; i < startsBefore && i < starts_.size(); ++i)
        if (Button* b = starts_[i](); reachable(b)) {
            standIn_ = b;
            standInRank_ = i;
            return b;
        }
    return nullptr;
}

Button* KeyFocus::Current(Engine& engine) {
    Button* b = ButtonOn(engine.focusedObject());
    if (b) {
        const std::vector<Button*> candidates = Candidates(engine);
        if (std::find(candidates.begin(), candidates.end(), b) != candidates.end()) {
            KeyFocus* kf = Of(engine);
            // A stand-in gives way as soon as what it stood in for is back in reach.
            Button* better = kf && kf->standIn_ == b ? kf->Pick(candidates, kf->standInRank_) : nullptr;
            if (!better) return b;
            Focus(engine, better);
            return better;
        }
    }
    if (const Vec3 at = b ? b->gameObject().transform().restWorld().position : Vec3{};
        b && b->tappable() && UiInput::HitTestAtRest(engine, at.x, at.y) != b) {
        // Something came over it: a window, or a dim panel.
        if (KeyFocus* kf = Of(engine); kf && (kf->covered_.empty() || kf->covered_.back() != b)) {
            if (kf->covered_.size() >= 16) kf->covered_.erase(kf->covered_.begin());
            kf->covered_.push_back(b);
        }
    }
    Button* next = Choose(engine);
    Focus(engine, next);
    return next;
}

Button* KeyFocus::Neighbour(const std::vector<Button*>& candidates, const Button& from, Key key) {
    const Rect f = RectOf(from);
    const float dx = key == Key::Left ? -1.0f : key == Key::Right ? 1.0f : 0.0f;
    const float dy = key == Key::Up ? -1.0f : key == Key::Down ? 1.0f : 0.0f;
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max(), bestDistance = bestScore;
    for (Button* b : candidates) {
        if (b == &from) continue;
        const Rect r = RectOf(*b);
        const float ahead = (r.c.x - f.c.x) * dx + (r.c.y - f.c.y) * dy;
        if (ahead <= 0.5f) continue;
        // The gap along the way between facing edges, and the gap across it (none where they overlap).
        const float along = std::max(0.0f, ahead - (dx != 0 ? f.hw + r.hw : f.hh + r.hh));
        const float acrossCentres = dx != 0 ? std::abs(r.c.y - f.c.y) : std::abs(r.c.x - f.c.x);
        const float across = std::max(0.0f, acrossCentres - (dx != 0 ? f.hh + r.hh : f.hw + r.hw));
        if (across > 2 * ahead) continue;  // far off to the side: not that way
        // Off to the side counts four times the way ahead: a control beside the row is a step aside.
        const float score = along + 4 * across;
        const float distance = std::hypot(r.c.x - f.c.x, r.c.y - f.c.y);
        if (score < bestScore || (score == bestScore && distance < bestDistance)) {
            best = b;
            bestScore = score;
            bestDistance = distance;
        }
    }
    return best;
}

void KeyFocus::Focus(Engine& engine, Button* button) {
    SceneObject* old = engine.focusedObject();
    SceneObject* now = button ? &button->gameObject() : nullptr;
    if (old == now) return;
    // Typing follows the focus into a text field and out of it.
    if (old && old == engine.selectedObject() && old->GetComponent<TextField>()) engine.SetSelectedObject(nullptr);
    engine.SetFocusedObject(now);
    if (now && now->GetComponent<TextField>()) engine.SetSelectedObject(now);
}

void KeyFocus::Press(Button& button) { button.Click(); }

bool KeyFocus::HandleKey(Engine& engine, Key key) {
    const bool wasShown = engine.focusShown();
    engine.ShowFocus(true);
    Button* current = Current(engine);
    if (Navigates(key)) {
        if (!wasShown && current) return true;  // the first key after the pointer shows where the focus is
        const std::vector<Button*> candidates = Candidates(engine);
        if (candidates.empty()) return true;
        if (KeyFocus* kf = Of(engine)) kf->standIn_ = nullptr;  // where the player puts it stays
        if (!current) {
            Focus(engine, key == Key::BackTab ? candidates.back() : candidates.front());
            return true;
        }
        if (auto* slider = current->GetComponent<Slider>(); slider && (key == Key::Left || key == Key::Right)) {
            // As a tap on the track sets the value and clicks it.
            slider->SetValue(slider->value() + (key == Key::Right ? kSliderStep : -kSliderStep));
            current->Click();
            return true;
        }
        Button* next = nullptr;
        if (key == Key::Tab || key == Key::BackTab) {
            auto at = std::find(candidates.begin(), candidates.end(), current);
            const auto n = static_cast<long>(candidates.size());
            const long i = at == candidates.end() ? 0 : at - candidates.begin();
            next = candidates[static_cast<std::size_t>((i + (key == Key::Tab ? 1 : n - 1)) % n)];
        } else {
            next = Neighbour(candidates, *current, key);
        }
        if (next) Focus(engine, next);
        return true;
    }
    if (key != Key::Enter && key != Key::Space) return false;
    // An unseen focus presses nothing: the key does what the scene binds it to.
    if (!wasShown || !current) return false;
    // In a text field Enter saves what was typed, as the scene binds it, and Space is typed.
    if (current->GetComponent<TextField>()) return false;
    Press(*current);
    return true;
}

void KeyFocus::PointerUsed(Engine& engine, Button* tapped) {
    engine.ShowFocus(false);
    if (tapped && IsControl(*tapped)) {
        engine.SetFocusedObject(&tapped->gameObject());
        if (KeyFocus* kf = Of(engine)) kf->standIn_ = nullptr;
    }
}

}  // namespace vaults
