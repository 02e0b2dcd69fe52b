#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Image;

// A tappable element. Its picture is the Image on the same object.
class Button : public ComponentBase<Button> {
public:
    bool interactable = true;
    bool pressed = false;  // held down right now; drawn with a pressed look

    void AddListener(std::function<void()> handler) { onClick_.push_back(std::move(handler)); }
    void RemoveAllListeners() { onClick_.clear(); }
    std::size_t listenerCount() const { return onClick_.size(); }

    Image* image() const;
    bool tappable() const;
    // Runs the click handlers as a tap would: the button's object is the selected object
    // while they run. A hidden, disabled or non-interactable button ignores the tap.
    bool Click();

private:
    // The object's first Image, found once: components are only ever added after it. A copy
    // (a cloned card) finds its own.
    struct ImageCache {
        Image* image = nullptr;
        ImageCache() = default;
        ImageCache(const ImageCache&) {}
        ImageCache& operator=(const ImageCache&) {
            image = nullptr;
            return *this;
        }
    };
    mutable ImageCache cache_;
    std::vector<std::function<void()>> onClick_;
};

}  // namespace vaults
