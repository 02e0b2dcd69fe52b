#pragma once
#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Arrangement.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextStyle.h"

namespace vaults {

class Button;
class Image;
struct Sprite;

// Places pictures, labels and buttons in a scene: for the scene builders and the ad video alike.
// Each place, size and text size may be given for both arrangements of the table; the kit lays the
// object out in the one in use and the scene's arrangement keeps both.
class SceneKit {
public:
    explicit SceneKit(Scene& scene);

    const vaults::Sprite* Art(const std::string& path) const;
    SceneObject& Object(const std::string& name, SceneObject* parent, const Place& pos, Extent w = Extent(0), Extent h = Extent(0));
    Image& ImageAt(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h, const vaults::Sprite* sprite,
                   Color color = Color::White());
    Label& LabelAt(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h, const std::string& text,
                   const TextStyle& style);
    // A button with a picture and, when text is given, a caption in bold white on a child label.
    Button& ButtonAt(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h, const vaults::Sprite* sprite,
                     const std::string& text = "", Extent fontSize = Extent(44));

    Scene& scene() const { return scene_; }
    // Whether the table is laid out in landscape now.
    bool wide() const { return wide_; }
    Arrangement& arrangement() const { return *arrangement_; }
    // Where an object was placed in an arrangement.
    Vec3 PlaceOf(const SceneObject& object, bool wide) const { return arrangement_->PlaceOf(object, wide); }

private:
    SceneObject& Made(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h, Extent font);

    Scene& scene_;
    Arrangement* arrangement_ = nullptr;
    bool wide_ = false;
};

}  // namespace vaults
