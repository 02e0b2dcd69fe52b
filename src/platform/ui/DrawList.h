#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/DrawItem.h"

namespace vaults {

class Engine;
class SceneObject;

// What a frame shows, in drawing order: the active scene, then the persistent scene, roots in
// order and children depth-first. Its hash tells the loop whether anything visible changed.
class DrawList {
public:
    // Rebuilds the list from the engine's scenes and returns its hash.
    std::uint64_t Build(Engine& engine);

    const std::vector<DrawItem>& items() const { return items_; }
    // One hash per item, in the same order: what tells which items changed between two frames.
    const std::vector<std::uint64_t>& itemHashes() const { return itemHashes_; }
    std::uint64_t hash() const { return hash_; }
    // A looping decoration is shown: its look next changes at this engine time, with nothing else moving.
    bool animated() const { return animated_; }
    double nextTick() const { return nextTick_; }

    // Decorations loop in steps of this rate: smooth to the eye, and half the frames of a 60 Hz loop.
    static constexpr double kDecorationHz = 20;

    static constexpr float kPressedScale = 0.96f;
    static constexpr float kPressedShade = 0.8f;
    // The focus ring: a gold frame on a dark edge, this far outside the control and this thick.
    static constexpr float kRingGap = 10, kRingWidth = 7, kRingEdge = 3;

private:
    // Drawing of a subtree is scaled about a point (pressed buttons, pulses) and shaded.
    struct Look {
        float k = 1, bx = 0, by = 0;
        float shade = 1;
    };

    void Walk(const SceneObject& object, Look look, double time);
    void Add(const DrawItem& item);
    // Around the focused control, over everything: the frame of the control's own rectangle, turned as it is.
    void AddRing(const DrawItem& control);

    const SceneObject* focus_ = nullptr;
    bool ringFound_ = false;
    DrawItem ring_;

    std::vector<DrawItem> items_;
    std::vector<std::uint64_t> itemHashes_;
    std::uint64_t hash_ = 0;
    bool animated_ = false;
    double nextTick_ = 0;
};

}  // namespace vaults
