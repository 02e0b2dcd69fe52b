/*
 * Builds scene objects that know their layout in both arrangements of the table. The factories go
 * through Made, which creates the object, lays it out for the orientation read once in the
 * constructor, and records both variants with the scene's Arrangement. They then add the picture,
 * label or button to what Made returns.
 */
#include "platform/ui/SceneKit.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace vaults {

const Sprite* SceneKit::Art(const std::string& path) const { return scene_.engine().resources().Load(path); }

SceneKit::SceneKit(Scene& scene) : scene_(scene), wide_(scene.engine().landscape()) {
    // An Arrangement already in the scene is reused, so a second kit on the same scene records
    // into the same one.
    arrangement_ = scene.FindObjectOfType<Arrangement>();
    if (!arrangement_) arrangement_ = &scene.CreateObject("Arrangement", nullptr).AddComponent<Arrangement>();
}

SceneObject& SceneKit::Made(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h, Extent font) {
    SceneObject& o = scene_.CreateObject(name, parent);
    o.transform().SetPosition(pos[wide_]);
    o.transform().SetSize(w[wide_], h[wide_]);
    arrangement_->Record(o, pos, w, h, font);
    return o;
}

SceneObject& SceneKit::Object(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h) {
    return Made(name, parent, pos, w, h, Extent(0));
}

Image& SceneKit::ImageAt(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h, const vaults::Sprite* sprite,
                         Color color) {
    auto& img = Made(name, parent, pos, w, h, Extent(0)).AddComponent<Image>();
    img.sprite = sprite;
    img.color = color;
    return img;
}

Label& SceneKit::LabelAt(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h, const std::string& text,
                         const TextStyle& style) {
    // A wideSize of 0 or less means one text size for both arrangements: size 40 with wideSize 0
    // gives 40 and 40.
    const Extent font(style.size, style.wideSize > 0 ? style.wideSize : style.size);
    auto& label = Made(name, parent, pos, w, h, font).AddComponent<Label>();
    label.text = text;
    style.ApplyTo(label);
    // Set after ApplyTo, so the size for the arrangement in use has the last word over the style.
    label.fontSize = font[wide_];
    return label;
}

Button& SceneKit::ButtonAt(const std::string& name, SceneObject* parent, const Place& pos, Extent w, Extent h, const vaults::Sprite* sprite,
                           const std::string& text, Extent fontSize) {
    Image& img = ImageAt(name, parent, pos, w, h, sprite);
    auto& button = img.gameObject().AddComponent<Button>();
    // The caption is given the button's own place and size, not an offset from its parent.
    if (!text.empty())
        LabelAt(name + " Text", &img.gameObject(), pos, w, h, text,
                {.size = fontSize.portrait, .bold = true, .wideSize = fontSize.landscape});
    return button;
}

}  // namespace vaults
