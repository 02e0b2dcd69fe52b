#pragma once
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"

namespace vaults {

class SceneObject;

// A value in each arrangement of the table: as on a phone (portrait) and in a wide window.
template <class T>
struct Arranged {
    T portrait{}, landscape{};
    Arranged() = default;
    Arranged(T both) : portrait(both), landscape(both) {}  // NOLINT: the same in both is the common case
    Arranged(T p, T l) : portrait(p), landscape(l) {}
    T operator[](bool wide) const { return wide ? landscape : portrait; }
    bool same() const { return portrait == landscape; }
};

// A place on the table: one position for both arrangements, or a position for each.
struct Place : Arranged<Vec3> {
    Place(Vec3 both) : Arranged(both) {}  // NOLINT
    Place(float x, float y, float z = 0) : Arranged(Vec3{x, y, z}) {}
    Place(Vec3 p, Vec3 l) : Arranged(p, l) {}
};
using Extent = Arranged<float>;

// Every object a scene builder placed, with its place, size and text size in both arrangements:
// when the window changes shape the scene is re-laid here, whatever it is doing. Objects that rest
// on, or are moving to, a place the table was laid from (cards on their slots, a window at its
// parking place) go to that place's new position.
class Arrangement : public ComponentBase<Arrangement> {
public:
    // A place given once keeps its offset from the parent in both arrangements; a place given for
    // each is where the object stands in that arrangement.
    void Record(SceneObject& object, const Place& place, Extent w, Extent h, Extent font = Extent(0));
    // The world position an object was laid out at in an arrangement (its current one if unrecorded).
    Vec3 PlaceOf(const SceneObject& object, bool wide) const;
    void Apply(bool wide);
    // The scene's own work after a re-layout (what it lays out itself).
    std::vector<std::function<void(bool wide)>> onApplied;

    void Awake() override;
    void OnDestroy() override;

private:
    struct Entry {
        SceneObject* object;
        Vec3 world[2], local[2], size[2];
        float font[2];
    };
    std::vector<Entry> entries_;
    std::unordered_map<const SceneObject*, std::size_t> index_;
    int listener_ = 0;
};

}  // namespace vaults
