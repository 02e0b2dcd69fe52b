/*
 * Works out where objects stand and keeps the object tree with its active flags and components.
 * Only local poses are stored: world values are computed on each read by walking up the parents,
 * and the world setters undo the parent's pose to get back to local ones. SetActive and SetParent
 * both end in RefreshActive, which carries the effective state down the subtree and has the engine
 * activate or deactivate the components of objects that changed. While the scene loads, the flags
 * change without those calls.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace vaults {

Transform::World Transform::world() const {
    World w{local_, rotation_, scale_};
    for (const SceneObject* o = owner_->parent(); o; o = o->parent()) {
        const Transform& p = o->transform();
        // Each step lifts the result into the next parent's space, nearest parent first. Scale
        // never touches the offset: a child at 3 under a root at 2 with scale 2 stands at 5, not
        // 8.
        w.position = p.ToParent(w.position);
        if (!p.rotation_.identity()) w.rotation = p.rotation_ * w.rotation;
        w.scale = w.scale.Scaled(p.scale_);
    }
    return w;
}

void Transform::ReleaseRest() {
    if (!rest_) return;
    local_ = rest_->position;
    rotation_ = rest_->rotation;
    rest_.reset();
    // ToParent trusts plain_ instead of testing the rotation, so it must be renewed whenever
    // rotation_ changes.
    Refresh();
}

void Transform::MoveRest(Vec3 local) {
    if (rest_) {
        // The displacement of the motion survives: at rest 10 and live 12, a move to 20 gives rest
        // 20 and live 22.
        local_ = local_ + (local - rest_->position);
        rest_->position = local;
    } else {
        local_ = local;
    }
}

Transform::World Transform::restWorld() const {
    World w{restLocalPosition(), restLocalRotation(), scale_};
    for (const SceneObject* o = owner_->parent(); o; o = o->parent()) {
        const Transform& p = o->transform();
        const Quat r = p.restLocalRotation();
        // plain_ describes the live rotation, so ToParent cannot serve here and the rest rotation
        // is tested itself.
        w.position = r.identity() ? w.position + p.restLocalPosition() : p.restLocalPosition() + r.Rotate(w.position);
        if (!r.identity()) w.rotation = r * w.rotation;
        w.scale = w.scale.Scaled(p.scale_);
    }
    return w;
}

Vec3 Transform::position() const {
    Vec3 p = local_;
    for (const SceneObject* o = owner_->parent(); o; o = o->parent()) p = o->transform().ToParent(p);
    return p;
}

void Transform::SetPosition(Vec3 world) {
    const SceneObject* parent = owner_->parent();
    if (!parent) {
        local_ = world;
        return;
    }
    const World w = parent->transform().world();
    // Inverts the walk in position(): subtract the parent's world position, then turn back. The
    // parent's scale plays no part, as offsets are not scaled.
    local_ = w.rotation.identity() ? world - w.position : w.rotation.Inverse().Rotate(world - w.position);
}

Quat Transform::rotation() const {
    Quat q = rotation_;
    for (const SceneObject* o = owner_->parent(); o; o = o->parent())
        if (!o->transform().rotation_.identity()) q = o->transform().rotation_ * q;
    return q;
}

void Transform::SetRotation(Quat world) {
    const SceneObject* parent = owner_->parent();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    rotation_ = parent ? parent->transform().rotation().Inverse() * world : world;
    Refresh();
}

Vec3 Transform::lossyScale() const {
    Vec3 s = scale_;
    for (const SceneObject* o = owner_->parent(); o; o = o->parent()) s = s.Scaled(o->transform().scale_);
    return s;
}

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (auto* c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component& ref = *c;
    if (ref.polls_) ++pollers_;
    components_.push_back(std::move(c));
    // Comes last, when the component already has its object and its place in the list. During
    // loading this is left to FinishLoading.
    if (!scene_->loading() && activeInHierarchy_) scene_->engine().Activate(ref);
}

bool SceneObject::Holds(const Component& c, const std::type_info& wanted, bool (*test)(const Component&)) const {
    return scene_->engine().componentTypes().Is(c, wanted, test);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent only activeSelf_ changes; the object becomes active later, when the
    // parent does.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        if (!scene_->loading()) {
            // Index loops: a callback may add components.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                if (now)
                    scene_->engine().Activate(*components_[i]);
                else
                    scene_->engine().Deactivate(*components_[i]);
            }
        }
    }
    // A child whose own flag is off stays inactive here even when this object turns active.
    for (auto* c : children_) c->RefreshActive(activeInHierarchy_);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPosition) {
    if (parent == parent_ || parent == this) return;
    // Read before the links change, because both values are computed through the old parent chain.
    const Vec3 world = transform_.position();
    const Quat turn = transform_.rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPosition) {
        transform_.SetPosition(world);
        // Skipped when neither the old nor the new world rotation is turned, which spares the
        // quaternion work. Scale is not preserved: the object takes on the new parent's.
        if (!turn.identity() || !transform_.rotation().identity()) transform_.SetRotation(turn);
    }
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::SetAsLastSibling() {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        sib.push_back(this);
    } else {
        // A root has no sibling list; its order is its place in the scene's list, so taking it out
        // and adopting it again puts it last.
        scene_->Adopt(scene_->Take(*this));
    }
}

void SceneObject::MoveTo(Scene& scene) {
    // Changes only the back-pointers of the subtree; ownership passes separately, through Take and
    // Adopt.
    scene_ = &scene;
    for (auto* c : children_) c->MoveTo(scene);
}

}  // namespace vaults
