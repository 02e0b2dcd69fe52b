#pragma once
#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextStyle.h"

namespace vaults {

class Button;
class Image;
struct Sprite;

// Places pictures, labels and buttons in a scene: for the scene builders and the ad video alike.
class SceneKit {
public:
    explicit SceneKit(Scene& scene) : scene_(scene) {}

    const vaults::Sprite* Art(const std::string& path) const;
    SceneObject& Object(const std::string& name, SceneObject* parent, Vec3 pos, float w = 0, float h = 0);
    Image& ImageAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h, const vaults::Sprite* sprite,
                   Color color = Color::White());
    Label& LabelAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h, const std::string& text,
                   const TextStyle& style);
    // A button with a picture and, when text is given, a caption in bold white on a child label.
    Button& ButtonAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h, const vaults::Sprite* sprite,
                     const std::string& text = "", float fontSize = 44);

    Scene& scene() const { return scene_; }

private:
    Scene& scene_;
};

}  // namespace vaults
