#include "platform/ui/SceneKit.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace vaults {

const Sprite* SceneKit::Art(const std::string& path) const { return scene_.engine().resources().Load(path); }

SceneObject& SceneKit::Object(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h) {
    SceneObject& o = scene_.CreateObject(name, parent);
    o.transform().SetPosition(pos);
    o.transform().SetSize(w, h);
    return o;
}

Image& SceneKit::ImageAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h,
                         const vaults::Sprite* sprite, Color color) {
    auto& img = Object(name, parent, pos, w, h).AddComponent<Image>();
    img.sprite = sprite;
    img.color = color;
    return img;
}

Label& SceneKit::LabelAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h, const std::string& text,
                         const TextStyle& style) {
    auto& label = Object(name, parent, pos, w, h).AddComponent<Label>();
    label.text = text;
    style.ApplyTo(label);
    return label;
}

Button& SceneKit::ButtonAt(const std::string& name, SceneObject* parent, Vec3 pos, float w, float h,
                           const vaults::Sprite* sprite, const std::string& text, float fontSize) {
    Image& img = ImageAt(name, parent, pos, w, h, sprite);
    auto& button = img.gameObject().AddComponent<Button>();
    if (!text.empty()) LabelAt(name + " Text", &img.gameObject(), pos, w, h, text, {.size = fontSize, .bold = true});
    return button;
}

}  // namespace vaults
