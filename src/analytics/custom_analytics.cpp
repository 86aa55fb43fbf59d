/*
 * Turns gameplay and advertising moments into named analytics events and sends each one to two
 * services. The public methods choose the event name and build its parameters, directly or through
 * ReportAd and ReportLevel, and all of them end in Report. The parameters are built twice because
 * app analytics takes typed values while attribution takes text. One component is held in a
 * file-wide reference, which Awake fills and an engine reset clears.
 */
#include "analytics/custom_analytics.h"

#include <algorithm>
#include <cmath>

#include "platform/analytics/analytics.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_manager.h"

namespace Ads {

using namespace Pelmora::Platform;

std::string ToString(AdsType type) {
  switch (type) {
    case AdsType::Rewarded: return "Rewarded";
    case AdsType::Interstitial: return "Interstitial";
  }
  return std::to_string(static_cast<int32_t>(type));
}

// The names end up in the "placement" parameter of the ad events, so changing a spelling here
// changes the reported data. With no default case, a compiler that checks enum switches can point
// out a new enumerator left without a name.
std::string ToString(PlacementType type) {
  switch (type) {
    case PlacementType::AFK: return "AFK";
    case PlacementType::Lose: return "Lose";
    case PlacementType::Win: return "Win";
    case PlacementType::Strenghtmeter: return "Strenghtmeter";
    case PlacementType::OfflineBonus: return "OfflineBonus";
    case PlacementType::Drone: return "Drone";
    case PlacementType::BonusUnit: return "BonusUnit";
    case PlacementType::Helicopter: return "Helicopter";
    case PlacementType::None: return "None";
  }
  // A number cast to the type without an enumerator, such as 9, matches no case and comes out as
  // "9".
  return std::to_string(static_cast<int32_t>(type));
}

namespace {
Ref<CustomAnalytics> g_registered;
// The constant exists for its initialiser, which adds the hook during static initialisation; the
// hook drops the registration so that a component created after a reset can register.
const bool kRegistrationResets = Engine::AddResetHook([] { g_registered.Reset(); });

Ref<CustomAnalytics>& Registered() { return g_registered; }

void Report(const std::string& eventName, const AnalyticsParams& appParameters,
            const AttributionParams& attributionParameters) {
  AnalyticsServices::app().ReportEvent(eventName, appParameters);
  AnalyticsServices::attribution().SendEvent(eventName, attributionParameters);
  AnalyticsServices::app().SendBufferedEvents();
}

void ReportAd(const std::string& eventName, AdsType type, PlacementType placementType, const std::string& result) {
  std::string adType = ToString(type);
  std::string placement = ToString(placementType);
  Report(eventName, {{"ad_type", adType}, {"placement", placement}, {"result", result}},
         {{"ad_type", adType}, {"placement", placement}, {"result", result}});
}

// The level is widened to a 64-bit integer for app analytics and written in decimal for
// attribution: 12 goes out as 12 and as "12".
void ReportLevel(const std::string& eventName, int32_t level) {
  Report(eventName, {{"level", int64_t{level}}}, {{"level", std::to_string(level)}});
}
}  // namespace

CustomAnalytics* CustomAnalytics::Analytics() { return Registered().Get(); }

void CustomAnalytics::Awake() {
  if (!Registered()) {
    Registered() = this;
  } else {
    Destroy(gameObject());
  }
  AnalyticsServices::attribution().Init(attributionDevKey, attributionAppId);
  AnalyticsServices::attribution().Start();
  // Only an object without a parent is marked to outlive scene loads; a component on a child
  // object is not marked here.
  if (!transform()->parent()) SceneManager::DontDestroyOnLoad(gameObject());
}

void CustomAnalytics::ChangeVillageTo(int32_t village) {
  Report("change_village_to", {{"village_number", int64_t{village}}}, {{"village_number", std::to_string(village)}});
}

void CustomAnalytics::OfflineEarningsClaimed(int64_t secondsAway, double amount) {
  // The clamp comes before the cast because converting a double beyond the int64_t range, which
  // ends near 9.22e18, is undefined. So 1234.9 gives 1234, -5 gives 0 and 1e20 gives
  // 9000000000000000000.
  auto whole = static_cast<int64_t>(std::floor(std::clamp(amount, 0.0, 9.0e18)));
  Report("offline_earnings_claimed", {{"seconds_away", secondsAway}, {"amount", whole}},
         {{"seconds_away", std::to_string(secondsAway)}, {"amount", std::to_string(whole)}});
}

void CustomAnalytics::AdsStarted(AdsType type, PlacementType placementType) {
  ReportAd("video_ads_started", type, placementType, "start");
}

void CustomAnalytics::AdsAvailable(AdsType type, PlacementType placementType, bool IsSuccess) {
  ReportAd("video_ads_available", type, placementType, IsSuccess ? "success" : "not_available");
}

void CustomAnalytics::AdsWatched(AdsType type, PlacementType placementType) {
  ReportAd("video_ads_watched", type, placementType, "watched");
}

void CustomAnalytics::SkinUnlock(const std::string& skinType, const std::string& skinName) {
  Report("skin_unlock", {{"level", skinType}, {"skin_name", skinName}},
         {{"skin_type", skinType}, {"skin_name", skinName}});
}

void CustomAnalytics::DroneEvent(int32_t level) { ReportLevel("quad_tap", level); }
void CustomAnalytics::SettingsEvent(int32_t level) { ReportLevel("settings_tap", level); }
void CustomAnalytics::LibraryEvent(int32_t level) { ReportLevel("library_tap", level); }

void CustomAnalytics::PushAppOpened() { Report("app_opened", {{"app_opened", true}}, {{"app_opened", "True"}}); }

void CustomAnalytics::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("attributionDevKey", attributionDevKey);
  fields("attributionAppId", attributionAppId);
}

}  // namespace Ads
