/*
 * Flattens the scene tree into a list of pictures and texts, back to front, with one running hash
 * that tells whether the list changed. Build starts afresh and walks the active scene's roots,
 * then the persistent scene's. Walk maps each object through the press and pulse scaling of its
 * parents, adds its items and goes on to its children. Add stores an item and mixes it into the
 * hash.
 */
#include "platform/backend/sdl/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace vaults {

namespace {

// The 64-bit FNV-1a parameters. The result depends on the order of mixing, so the same items in
// another order hash differently.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

void Mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
}

template <class T>
void Mix(std::uint64_t& h, const T& value) {
    // Raw bytes are hashed, so 0.0 and -0.0 differ although they compare equal.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    Mix(h, bytes, sizeof(T));
}

}  // namespace

std::uint64_t DrawList::Build(Engine& engine) {
    items_.clear();
    hash_ = kFnvOffset;
    const double time = engine.time().time();
    if (Scene* scene = engine.activeScene())
        for (SceneObject* root : scene->Roots()) Walk(*root, Look{}, time);
    for (SceneObject* root : engine.persistentScene().Roots()) Walk(*root, Look{}, time);
    return hash_;
}

void DrawList::Walk(const SceneObject& object, Look look, double time) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    const Transform& t = object.transform();
    const Vec3 pos = t.position();
    const Vec3 scale = t.lossyScale();

    // Pressing and pulsing scale the object and its children about the object's centre.
    float k = 1;
    if (auto* button = object.GetComponent<Button>(); button && button->pressed && button->isActiveAndEnabled()) {
        k *= kPressedScale;
        look.shade *= kPressedShade;
    }
    if (auto* animator = object.GetComponent<Animator>(); animator && animator->enabled() && animator->period > 0) {
        // The factor runs from 1 at the start of a period to 1 + amplitude halfway and back: with
        // amplitude 0.1, from 1 to 1.1 to 1.
        const double phase = 2 * std::numbers::pi * time / animator->period;
        k *= 1 + animator->amplitude * static_cast<float>(0.5 - 0.5 * std::cos(phase));
    }
    const float cx = look.k * pos.x + look.bx, cy = look.k * pos.y + look.by;
    // With a parent scale of 1 and offset 0, a centre at 100 and k of 0.9 give an offset of 10:
    // the centre stays at 100 and a child at 200 lands on 190.
    if (k != 1) {
        // x → c + (x − c)·k, composed after the parent's mapping.
        look.bx = cx - k * (cx - look.bx);
        look.by = cy - k * (cy - look.by);
        look.k *= k;
    }

    // A size missing on either axis is replaced on both by the first image's sprite size, and the
    // result serves the object's texts as well.
    Vec3 size = t.size();
    const Image* firstImage = object.GetComponent<Image>();
    if ((size.x <= 0 || size.y <= 0) && firstImage && firstImage->sprite)
        size = {static_cast<float>(firstImage->sprite->width), static_cast<float>(firstImage->sprite->height), 0};
    const float w = std::abs(size.x * scale.x) * look.k, h = std::abs(size.y * scale.y) * look.k;

    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        DrawItem item;
        item.x = cx;
        item.y = cy;
        item.w = w;
        item.h = h;
        item.rotation = t.rotation();
        item.flipX = scale.x < 0;
        item.flipY = scale.y < 0;
        if (auto* image = dynamic_cast<const Image*>(component.get())) {
            item.kind = DrawItem::Kind::Picture;
            item.color = image->color;
            item.sprite = image->sprite;
            item.radial = image->fillMethod == Image::FillMethod::Radial360;
            item.fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            item.preserveAspect = image->preserveAspect;
            if (item.radial && item.fill <= 0) continue;
        } else if (auto* label = dynamic_cast<const Label*>(component.get())) {
            if (label->text.empty()) continue;
            item.kind = DrawItem::Kind::Text;
            item.color = label->color;
            item.text = Label::ShownPart(label->text);
            item.fontSize = label->fontSize * std::abs(scale.y) * look.k;
            item.bold = label->bold;
            item.align = label->align;
            item.shadow = label->shadow;
        } else {
            continue;
        }
        item.color.r *= look.shade;
        item.color.g *= look.shade;
        item.color.b *= look.shade;
        if (item.color.a <= 0) continue;  // nothing to see
        Add(item);
    }
    // look is a copy, so press and pulse reach the children but not the siblings. Children are
    // added after the object's own items and so paint over them.
    for (const SceneObject* child : object.children()) Walk(*child, look, time);
}

// A field that affects the picture has to be mixed in here; one left out could change without
// changing Build's result.
void DrawList::Add(const DrawItem& item) {
    items_.push_back(item);
    std::uint64_t& h = hash_;
    Mix(h, item.kind);
    Mix(h, item.x);
    Mix(h, item.y);
    Mix(h, item.w);
    Mix(h, item.h);
    Mix(h, item.rotation);
    Mix(h, item.flipX);
    Mix(h, item.flipY);
    Mix(h, item.color);
    Mix(h, item.sprite);
    Mix(h, item.radial);
    Mix(h, item.fill);
    Mix(h, item.preserveAspect);
    // The length goes in first, so the text's bytes cannot run into the fields that follow.
    Mix(h, item.text.size());
    Mix(h, item.text.data(), item.text.size());
    Mix(h, item.fontSize);
    Mix(h, item.bold);
    Mix(h, item.align);
    Mix(h, item.shadow);
}

}  // namespace vaults
