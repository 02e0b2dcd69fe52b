/*
 * Shows a plain video on request, or logs that none could be loaded. Awake reads the settings
 * first, since Start passes the game identifier and test mode from them to the ad client.
 */
#include "services/AdPlayer.h"

#include "platform/ads/AdClient.h"
#include "platform/ads/AdSettings.h"
#include "platform/core/Engine.h"

namespace vaults {

void AdPlayer::Awake() {
    videoAd = "video";
    const AdSettings settings = AdSettings::Load(engine().persistentDataPath(), console());
    playStoreID = settings.gameId;
    testModeSetting_ = settings.testMode;
}

void AdPlayer::Start() { InitMonetization(); }

void AdPlayer::InitMonetization() {
    testMode_ = testModeSetting_.value_or(isTestAd);
    AdClient(engine()).Initialize(playStoreID, testMode_);
}

void AdPlayer::PlayVideoAd() {
    AdClient ads(engine());
    if (ads.IsReady(videoAd)) {
        const PlacementContent content = ads.GetPlacementContent(videoAd);
        // Being ready is not enough: content that is not an ad also ends at the log line.
        if (content.IsShowAd()) {
            ads.Show(content);
            return;
        }
    }
    console().Log("Ad couldn't be loaded");
}

}  // namespace vaults
