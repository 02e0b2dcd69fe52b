#pragma once
#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

namespace vaults {

class Button;
class Image;
struct Sprite;

// Small helpers the scene builders use to place pictures, labels and buttons on the table.
class SceneKit {
public:
    explicit SceneKit(Scene& scene) : scene_(scene) {}

    const vaults::Sprite* Art(const std::string& path) const;
    SceneObject& Object(const std::string& name, SceneObject* parent, Vec3 pos, float w = 0, float h = 0);
    Image& ImageAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h, const vaults::Sprite* sprite,
                   Color color = Color::White());
    Label& LabelAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h, const std::string& text,
                   float fontSize, Color color = Color::White(), bool bold = false, Label::Align align = Label::Align::Center);
    // A button with a picture and, when text is given, a caption on a child label.
    Button& ButtonAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h, const vaults::Sprite* sprite,
                     const std::string& text = "", float fontSize = 44);

    Scene& scene() const { return scene_; }

private:
    Scene& scene_;
};

}  // namespace vaults
