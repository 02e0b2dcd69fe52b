/*
 * Passes the game's ad calls on to the engine's one LocalAdService, which the constructor looks up
 * and keeps by reference. A content is a snapshot: its kind comes from IsReady at the moment of
 * asking, so Play checks the state again when the content is shown. Both Show overloads end in
 * Play or Fail, and the service posts the result to the callback if there is one.
 */
#include "platform/ads/AdClient.h"

#include "platform/ads/LocalAdService.h"

namespace vaults {

std::string_view ToString(ShowResult result) {
    switch (result) {
        case ShowResult::Failed: return "failed";
        case ShowResult::Skipped: return "skipped";
        case ShowResult::Finished: return "finished";
    }
    return "unknown";
}

AdClient::AdClient(Engine& engine) : service_(LocalAdService::Of(engine)) {}

void AdClient::Initialize(std::string_view gameId, bool testMode) { service_.Initialize(gameId, testMode); }

bool AdClient::IsReady(std::string_view placement) const { return service_.IsReady(placement); }

PlacementContent AdClient::GetPlacementContent(std::string_view placement) const {
    PlacementContent content;
    content.placement = std::string(placement);
    content.kind = service_.IsReady(placement) ? PlacementContent::Kind::ShowAd : PlacementContent::Kind::None;
    return content;
}

void AdClient::Show(const PlacementContent& content, ShowCallback onFinish) {
    // An empty callback becomes one that does nothing, so this overload hands the service
    // something it can call.
    if (!onFinish) onFinish = [](ShowResult) {};
    if (!content.IsShowAd()) {
        service_.Fail(content.placement, "it has no video to show", std::move(onFinish));
        return;
    }
    service_.Play(content.placement, std::move(onFinish));
}

void AdClient::Show(const PlacementContent& content) {
    if (!content.IsShowAd()) {
        service_.Fail(content.placement, "it has no video to show", {});
        return;
    }
    service_.Play(content.placement, {});
}

}  // namespace vaults
