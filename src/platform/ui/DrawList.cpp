/*
 * Flattens the scene trees into a list of draw items and hashes it, so that two frames can be
 * compared without drawing them. Build resets the state and walks the active scene, then the
 * persistent one; Walk passes a scale, offset and shade down to the children and hands each
 * visible Image or Label to Add, which stores the item and its hash together. The focused object's
 * rectangle is only noted during the walk, and its ring is added last so that it lies on top. Time
 * enters in fixed steps, which keeps the hash steady between them.
 */
#include "platform/ui/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace vaults {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Eight bytes a step: an item hashes in a few dozen multiplies.
void MixWord(std::uint64_t& h, std::uint64_t v) {
    h = (h ^ v) * kFnvPrime;
    // Multiplication carries changes only towards the high bits; the shift folds them back down.
    h ^= h >> 29;
}

void Mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        MixWord(h, v);
    }
    // The last 0 to 7 bytes sit above the length: "ab" gives 0x626102. An empty range still mixes
    // a word, which keeps neighbouring strings apart.
    std::uint64_t rest = n;  // the length too, so "ab" and "ab\0" differ
    for (std::size_t j = 0; i < n; ++i, ++j) rest |= static_cast<std::uint64_t>(p[i]) << (8 * (j + 1));
    MixWord(h, rest);
}

template <class T>
void Mix(std::uint64_t& h, const T& value) {
    static_assert(sizeof(T) <= 8);
    // Zeroed first, so the bytes a smaller type leaves unfilled are the same each time.
    std::uint64_t v = 0;
    std::memcpy(&v, &value, sizeof(T));
    MixWord(h, v);
}

}  // namespace

std::uint64_t DrawList::Build(Engine& engine) {
    items_.clear();
    itemHashes_.clear();
    hash_ = kFnvOffset;
    animated_ = false;
    // Pulses see time in whole decoration steps, so the frames between steps look the same and are skipped.
    const double step = std::floor(engine.time().time() * kDecorationHz);
    // At 20 steps a second, time 1.23 becomes step 24, so pulses see 1.2 and the next tick is
    // 1.25.
    const double time = step / kDecorationHz;
    nextTick_ = (step + 1) / kDecorationHz;
    focus_ = engine.focusShown() ? engine.focusedObject() : nullptr;
    ringFound_ = false;
    if (Scene* scene = engine.activeScene())
        for (SceneObject* root : scene->Roots()) Walk(*root, Look{}, time);
    for (SceneObject* root : engine.persistentScene().Roots()) Walk(*root, Look{}, time);
    if (ringFound_) AddRing(ring_);
    return hash_;
}

// Look is taken by value: what an object adds reaches its own subtree but not its siblings.
void DrawList::Walk(const SceneObject& object, Look look, double time) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    const Transform& t = object.transform();
    const Transform::World world = t.world();
    const Vec3 pos = world.position;
    const Vec3 scale = world.scale;

    // One look at the components: exact types, as no drawn component is subclassed.
    const Button* button = nullptr;
    const Animator* animator = nullptr;
    const Image* firstImage = nullptr;
    bool draws = false;
    for (const auto& component : object.components()) {
        const std::type_info& type = typeid(*component);
        if (type == typeid(Image)) {
            if (!firstImage) firstImage = static_cast<const Image*>(component.get());
            draws = true;
        } else if (type == typeid(Label)) {
            draws = true;
        } else if (!button && type == typeid(Button)) {
            button = static_cast<const Button*>(component.get());
        } else if (!animator && type == typeid(Animator)) {
            animator = static_cast<const Animator*>(component.get());
        }
    }

    // Pressing and pulsing scale the object and its children about the object's centre.
    float k = 1;
    if (button && button->pressed && button->isActiveAndEnabled()) {
        k *= kPressedScale;
        look.shade *= kPressedShade;
    }
    // A period of zero or less means no pulse, and keeps the division below valid.
    if (animator && animator->enabled() && animator->period > 0) {
        animated_ = true;
        const double phase = 2 * std::numbers::pi * time / animator->period;
        // The factor runs from 1 at phase 0 to 1 + amplitude at half a period: with the defaults,
        // 1.06 at 0.6 seconds.
        k *= 1 + animator->amplitude * static_cast<float>(0.5 - 0.5 * std::cos(phase));
    }
    // The inherited mapping is x·k + b. It gives the centre before this object's own scale is
    // added, and that scale leaves the centre where it is.
    const float cx = look.k * pos.x + look.bx, cy = look.k * pos.y + look.by;
    if (k != 1) {
        // x → c + (x − c)·k, composed after the parent's mapping.
        look.bx = cx - k * (cx - look.bx);
        // For a centre at 100 under an unscaled parent and k = 0.96, the offset becomes 4, so a
        // child at 150 lands on 148, which is 100 + 50·0.96.
        look.by = cy - k * (cy - look.by);
        look.k *= k;
    }

    // A pure container skips the geometry below, so a focused object with neither Image nor Label
    // gets no ring.
    if (!draws) {
        for (const SceneObject* child : object.children()) Walk(*child, look, time);
        return;
    }
    Vec3 size = t.size();
    if ((size.x <= 0 || size.y <= 0) && firstImage && firstImage->sprite)
        size = {static_cast<float>(firstImage->sprite->width), static_cast<float>(firstImage->sprite->height), 0};
    // Sizes stay positive under a mirroring scale; the sign goes into flipX and flipY instead.
    const float w = std::abs(size.x * scale.x) * look.k, h = std::abs(size.y * scale.y) * look.k;
    // A turn in the plane stays an angle (the renderers' fast turned copy); any other is projected.
    const bool tilted = !world.rotation.flat();
    const float degrees = tilted ? 0 : world.rotation.PlaneDegrees();
    Vec3 u{1, 0, 0}, v{0, 1, 0};
    if (tilted) {
        // Only x and y of the turned unit axes are used later, which is the projection straight
        // onto the table.
        u = world.rotation.Rotate(u);
        v = world.rotation.Rotate(v);
    }

    if (&object == focus_) {
        ringFound_ = true;
        // Starts from a fresh item, as ring_ still holds the values of an earlier frame.
        ring_ = DrawItem{};
        ring_.x = cx;
        ring_.y = cy;
        ring_.w = w;
        ring_.h = h;
        ring_.rotation = degrees;
        ring_.tilted = tilted;
        ring_.ux = u.x;
        ring_.uy = u.y;
        ring_.vx = v.x;
        ring_.vy = v.y;
    }
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        DrawItem item;
        item.x = cx;
        item.y = cy;
        item.w = w;
        item.h = h;
        item.rotation = degrees;
        if (tilted) {
            item.tilted = true;
            item.ux = u.x;
            item.uy = u.y;
            item.vx = v.x;
            item.vy = v.y;
        }
        item.flipX = scale.x < 0;
        item.flipY = scale.y < 0;
        const std::type_info& type = typeid(*component);
        if (type == typeid(Image)) {
            const auto* image = static_cast<const Image*>(component.get());
            item.kind = DrawItem::Kind::Picture;
            item.color = image->color;
            item.sprite = image->sprite;
            item.radial = image->fillMethod == Image::FillMethod::Radial360;
            item.fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            item.preserveAspect = image->preserveAspect;
            // An empty radial fill shows nothing, so it adds no item and leaves the hash alone.
            if (item.radial && item.fill <= 0) continue;
        } else if (type == typeid(Label)) {
            const auto* label = static_cast<const Label*>(component.get());
            // An empty label still counts while it has composing text or a caret to show.
            if (label->text.empty() && label->composing.empty() && !label->caret) continue;
            item.kind = DrawItem::Kind::Text;
            item.color = label->color;
            item.text = Label::ShownPart(label->text);
            item.fontSize = label->fontSize * std::abs(scale.y) * look.k;
            item.bold = label->bold;
            item.align = label->align;
            item.shadow = label->shadow;
            item.composing = Label::ShownPart(label->composing);
            if (label->caret) {
                // Set in the hidden half of the blink too, or nothing would announce the tick at
                // which the caret returns.
                animated_ = true;
                item.caret = std::fmod(time, 2 * Label::kCaretBlink) < Label::kCaretBlink;
            }
        } else {
            continue;
        }
        item.color.r *= look.shade;
        item.color.g *= look.shade;
        item.color.b *= look.shade;
        if (item.color.a <= 0) continue;  // nothing to see
        Add(item);
    }
    // Children follow the object's own items, so they are drawn over it.
    for (const SceneObject* child : object.children()) Walk(*child, look, time);
}

void DrawList::AddRing(const DrawItem& control) {
    // The control's own axes on the table: turned in its plane, or projected when tilted out of it.
    float ux = control.ux, uy = control.uy, vx = control.vx, vy = control.vy;
    if (!control.tilted) {
        // Degrees to axes: 90 gives u = (0, 1) and v = (-1, 0), the same form a tilted control
        // already carries.
        const float r = control.rotation * std::numbers::pi_v<float> / 180;
        ux = std::cos(r);
        uy = std::sin(r);
        vx = -uy;
        vy = ux;
    }
    const Color gold = Color::FromBytes(255, 214, 92);
    const Color edge = Color{0.1f, 0.07f, 0.02f, 0.75f};
    auto frame = [&](float gap, float width, Color color) {
        // For a 100 by 40 control with gap 10 and width 7, hw is 60 and hh 30: the top bar is 134
        // wide, centred 33.5 above the middle.
        const float hw = control.w / 2 + gap, hh = control.h / 2 + gap;
        struct Bar {
            float dx, dy, w, h;
        };
        // Top and bottom run the whole width; the sides fit between them.
        const Bar bars[] = {{0, -hh - width / 2, 2 * hw + 2 * width, width},
                            {0, hh + width / 2, 2 * hw + 2 * width, width},
                            {-hw - width / 2, 0, width, 2 * hh},
                            {hw + width / 2, 0, width, 2 * hh}};
        for (const Bar& b : bars) {
            // The copy keeps the control's rotation and tilt, so each bar turns with it; the
            // centre is placed along the same axes.
            DrawItem item = control;
            item.kind = DrawItem::Kind::Picture;
            item.sprite = nullptr;
            item.x = control.x + b.dx * ux + b.dy * vx;
            item.y = control.y + b.dx * uy + b.dy * vy;
            item.w = b.w;
            item.h = b.h;
            item.color = color;
            Add(item);
        }
    };
    // The dark frame covers 7 to 20 units outside the control and the gold one 10 to 17 over it,
    // leaving 3 dark units on either side.
    frame(kRingGap - kRingEdge, kRingWidth + 2 * kRingEdge, edge);
    frame(kRingGap, kRingWidth, gold);
}

// Whatever affects the drawing must be mixed in here, or a change to it would leave the hash as it
// was.
void DrawList::Add(const DrawItem& item) {
    items_.push_back(item);
    std::uint64_t h = kFnvOffset;
    Mix(h, item.kind);
    Mix(h, item.x);
    Mix(h, item.y);
    Mix(h, item.w);
    Mix(h, item.h);
    Mix(h, item.rotation);
    // Flat items keep the default axes, so their rotation says enough.
    if (item.tilted) {
        const float axes[4] = {item.ux, item.uy, item.vx, item.vy};
        Mix(h, axes, sizeof axes);
    }
    Mix(h, item.flipX);
    Mix(h, item.flipY);
    Mix(h, &item.color, sizeof item.color);
    // Mixes the pointer, so a sprite counts by identity and not by its pixels.
    Mix(h, item.sprite);
    Mix(h, item.radial);
    Mix(h, item.fill);
    Mix(h, item.preserveAspect);
    Mix(h, item.text.data(), item.text.size());
    Mix(h, item.fontSize);
    Mix(h, item.bold);
    Mix(h, item.align);
    Mix(h, item.shadow);
    Mix(h, item.composing.data(), item.composing.size());
    Mix(h, item.caret);
    itemHashes_.push_back(h);
    // Chained rather than summed, so the order of the items counts as well.
    Mix(hash_, h);
}

}  // namespace vaults
