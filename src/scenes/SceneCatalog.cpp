#include "scenes/SceneCatalog.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/SceneKit.h"
#include "profile/SaveBanner.h"
#include "scenes/EndScene.h"
#include "scenes/MatchScene.h"
#include "scenes/SplashScene.h"
#include "scenes/StartScene.h"

namespace vaults {

namespace {

// A strip in the warning red along the foot of the table, above whatever scene is shown; the
// foot, so the cash and gold of the menu's header stay in sight.
void SaveBannerOverEveryScene(Engine& engine) {
    SceneKit kit(engine.persistentScene());
    SceneObject& holder = kit.Object("SaveBanner", nullptr, {0, 0, 0});
    auto& banner = holder.AddComponent<SaveBanner>();
    const Place foot{Vec3{540, 1868, 0}, Vec3{960, 1028, 0}};
    Image& strip = kit.ImageAt("SaveBannerStrip", &holder, foot, Extent(1080, 1920), 104, nullptr, Color::FromBytes(231, 60, 75, 240));
    banner.message = &kit.LabelAt("SaveBannerText", &strip.gameObject(), foot, Extent(1040, 1880), 104, "",
                                  {.size = 38, .color = Color::White(), .bold = true});
    banner.banner = &strip.gameObject();
    strip.gameObject().SetActive(false);
}

}  // namespace

void SceneCatalog::RegisterAll(Engine& engine) {
    SaveBannerOverEveryScene(engine);
    engine.RegisterScene(kSplash, SplashScene::Build);
    engine.RegisterScene(kStart, StartScene::Build);
    engine.RegisterScene(kMatch, MatchScene::Build);
    engine.RegisterScene(kEnd, EndScene::Build);
}

}  // namespace vaults
