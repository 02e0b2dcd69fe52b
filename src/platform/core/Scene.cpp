/*
 * Builds, clones, activates and removes the objects of one scene, all held in a single owning
 * list. While loading_ is set, objects are only assembled; FinishLoading clears it and activates
 * what is active, and afterwards Instantiate activates its own clones. Destroy merely marks a
 * subtree, and FlushDestroyed later retires its components, kills its tweens, unlinks it from
 * surviving parents and frees it. Parent and child links are raw pointers, so unlinking has to
 * come before freeing.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace vaults {

Scene::Scene(Engine& engine, std::string name, int buildIndex) : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& o = *objects_.back();
    // The local offset is kept, and it is still zero, so the object starts exactly at its parent's
    // position.
    if (parent) o.SetParent(parent, false);
    return o;
}

SceneObject& Scene::CloneTree(const SceneObject& original, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, original.name()));
    SceneObject& o = *objects_.back();
    o.activeSelf_ = original.activeSelf_;
    o.transform_.local_ = original.transform_.local_;
    o.transform_.rotation_ = original.transform_.rotation_;
    o.transform_.scale_ = original.transform_.scale_;
    o.transform_.size_ = original.transform_.size_;
    o.transform_.plain_ = original.transform_.plain_;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    o.activeInHierarchy_ = o.activeSelf_ && (!parent || parent->activeInHierarchy_);
    for (const auto& c : original.components_) {
        // A component whose Clone gives null is left out of the copy. The others start their life
        // anew, whatever stage the original had reached.
        auto copy = c->Clone();
        if (!copy) continue;
        copy->object_ = &o;
        copy->awoken_ = copy->started_ = copy->enabledCalled_ = copy->destroyed_ = false;
        if (copy->polls_) ++o.pollers_;
        o.components_.push_back(std::move(copy));
    }
    for (const auto* child : original.children_) CloneTree(*child, &o);
    return o;
}

SceneObject& Scene::Instantiate(const SceneObject& original, Vec3 position, SceneObject* parent) {
    const std::size_t first = objects_.size();
    // Cloned without a parent first: if the new parent is the original itself, linking now would
    // add the clone to the child list CloneTree is still walking.
    SceneObject& root = CloneTree(original, nullptr);
    root.transform_.SetPosition(position);
    // The position was set while the root had no parent, so it is a world position, and it is kept
    // here: at x 5 under an unturned parent at x 2, the local x becomes 3.
    if (parent) root.SetParent(parent, true);
    if (!loading_) {
        // Indexes, not iterators: activation can add objects or components and so reallocate these
        // vectors.
        for (std::size_t i = first; i < objects_.size(); ++i) {
            SceneObject& o = *objects_[i];
            if (!o.activeInHierarchy_) continue;
            for (std::size_t k = 0; k < o.components_.size(); ++k) engine_->Activate(*o.components_[k]);
        }
    }
    return root;
}

void Scene::Destroy(SceneObject& object) {
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    destroyPending_ = true;
    for (auto* c : object.children_) Destroy(*c);
}

SceneObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && !o->destroyRequested_ && o->name() == name) return o.get();
    return nullptr;
}

SceneObject* Scene::FindIncludingInactive(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyRequested_ && o->name() == name) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> roots;
    for (const auto& o : objects_)
        if (!o->parent()) roots.push_back(o.get());
    return roots;
}

std::unique_ptr<SceneObject> Scene::Take(SceneObject& object) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == objects_.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    // The slot is already null after the move, so erasing it frees nothing and keeps the order of
    // the others.
    objects_.erase(it);
    return owned;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
    if (!object) return;
    object->scene_ = this;
    objects_.push_back(std::move(object));
}

void Scene::FinishLoading() {
    // Cleared before the loop, so that a component added by a callback is activated by Attach at
    // once.
    loading_ = false;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        if (!o.activeInHierarchy_) continue;
        for (std::size_t k = 0; k < o.components_.size(); ++k) engine_->Activate(*o.components_[k]);
    }
}

void Scene::RunDestroy(SceneObject& o) {
    for (auto& c : o.components_) engine_->Retire(*c);
    // A tween holds a raw pointer to its target, and Advance would write through it after the
    // object is freed.
    engine_->tweens().KillTweensOf(&o);
}

void Scene::FlushDestroyed() {
    if (!destroyPending_) return;
    // An OnDestroy may ask for more objects to go; they go in the same pass, ended properly.
    do {
        // Cleared before the pass, so a Destroy made during it sets the flag again and brings
        // another pass. That pass also visits objects already ended, so it relies on Retire
        // bearing repeats.
        destroyPending_ = false;
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]->destroyRequested_) RunDestroy(*objects_[i]);
    } while (destroyPending_);
    for (auto& o : objects_) {
        if (!o->destroyRequested_) continue;
        if (o->parent_ && !o->parent_->destroyRequested_) {
            auto& sib = o->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o.get()), sib.end());
        }
    }
    std::erase_if(objects_, [](const auto& o) { return o->destroyRequested_; });
}

void Scene::DestroyAll() {
    for (auto& o : objects_) o->destroyRequested_ = true;
    destroyPending_ = true;
    FlushDestroyed();
}

}  // namespace vaults
