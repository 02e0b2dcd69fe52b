/*
 * Re-lays a scene when the window changes between portrait and landscape. Record stores places,
 * sizes and fonts for both shapes, and the engine's shape listener calls Apply, which moves
 * recorded objects first, then other objects standing on a moved place, then tween positions, and
 * runs the onApplied callbacks last. Record a parent before its children, since their places are
 * worked out from its entry.
 */
#include "platform/ui/Arrangement.h"

#include <unordered_set>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Label.h"

namespace vaults {

namespace {

// Compares x and y only: less than half a unit apart counts as the same place, whatever the z.
bool Near(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return d.x * d.x + d.y * d.y < 0.25f;
}

}  // namespace

void Arrangement::Awake() {
    listener_ = engine().AddShapeListener([this](bool wide) { Apply(wide); });
}

void Arrangement::OnDestroy() {
    // The listener captures this, so it must go before the component does.
    if (listener_) engine().RemoveShapeListener(listener_);
    listener_ = 0;
}

Vec3 Arrangement::PlaceOf(const SceneObject& object, bool wide) const {
    auto it = index_.find(&object);
    return it == index_.end() ? object.transform().position() : entries_[it->second].world[wide ? 1 : 0];
}

void Arrangement::Record(SceneObject& object, const Place& place, Extent w, Extent h, Extent font) {
    const bool now = engine().landscape();
    Entry e{&object, {}, {}, {}, {font.portrait, font.landscape}};
    SceneObject* parent = object.parent();
    for (int s = 0; s < 2; ++s) {
        const Vec3 parentAt = parent ? PlaceOf(*parent, s == 1) : Vec3{};
        const Vec3 parentNow = parent ? PlaceOf(*parent, now) : Vec3{};
        // With one shared place, a parent at x 100 in portrait (now) and 300 in landscape gives a
        // child placed at 150 the offset 50, hence world x 150 and 350.
        e.local[s] = place.same() ? place.portrait - parentNow : place[s == 1] - parentAt;
        e.world[s] = parentAt + e.local[s];
        e.size[s] = {w[s == 1], h[s == 1], 0};
    }
    index_[&object] = entries_.size();
    entries_.push_back(e);
}

void Arrangement::Apply(bool wide) {
    const int to = wide ? 1 : 0, from = 1 - to;
    std::vector<std::pair<Vec3, Vec3>> moved;  // the places that change, old and new
    for (const Entry& e : entries_)
        if (!Near(e.world[from], e.world[to])) moved.emplace_back(e.world[from], e.world[to]);
    auto map = [&moved](Vec3 p) {
        for (const auto& [was, is] : moved)
            if (Near(p, was)) return Vec3{is.x, is.y, p.z};
        return p;
    };
    Scene& s = scene();
    std::unordered_set<const SceneObject*> live;
    // Positions are taken before anything moves, because moving a parent also shifts its children.
    std::unordered_map<const SceneObject*, Vec3> before;
    for (const auto& o : s.objects()) {
        live.insert(o.get());
        before[o.get()] = o->transform().position();
    }
    std::unordered_set<const SceneObject*> laid;
    for (const Entry& e : entries_) {
        // Entries keep raw pointers, so one is followed only if the scene still holds that object.
        if (!live.count(e.object)) continue;
        Transform& t = e.object->transform();
        laid.insert(e.object);
        // Still at its old rest place: move the rest. Otherwise it has been moved since, and
        // follows the place it stands on, if that changed.
        if (Near(t.restLocalPosition(), e.local[from])) {
            t.MoveRest(e.local[to]);
        } else if (const Vec3 at = before[e.object], next = map(at); !Near(at, next)) {
            t.SetPosition(next);
        }
        t.SetSize(e.size[to].x, e.size[to].y);
        if (e.font[to] > 0)
            if (auto* label = e.object->GetComponent<Label>()) label->fontSize = e.font[to];
    }
    for (const auto& o : s.objects()) {
        if (laid.count(o.get())) continue;
        const Vec3 at = before[o.get()], next = map(at);
        if (!Near(at, next)) o->transform().SetPosition(next);
    }
    engine().tweens().Retarget([&](const SceneObject* target, Vec3 p) { return live.count(target) ? map(p) : p; });
    for (auto& fn : onApplied) fn(wide);
}

}  // namespace vaults
