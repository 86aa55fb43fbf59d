#pragma once
// The one place that reports gameplay and advertising events: each operation sends one named
// event to the app-analytics service (typed parameters) and to the attribution service (text
// parameters), then has the app-analytics service send its buffer at once. The first analytics
// component created is registered and survives scene loads; later ones destroy themselves.

#include <string>

#include "analytics/ads_types.h"
#include "platform/engine/component.h"

namespace Ads {

class CustomAnalytics : public Pelmora::Platform::Component {
 public:
  // The registered analytics component; null until the first is created, and once its object
  // has been destroyed.
  static CustomAnalytics* Analytics();

  // The attribution service's developer key; designer-set. A secret: handed to the service and
  // never written to a log or a file.
  std::string attributionDevKey;
  // The attribution service's app id; designer-set.
  std::string attributionAppId;

  // "change_village_to" with "village_number".
  void ChangeVillageTo(int32_t village);
  // "video_ads_started" with "ad_type", "placement" and "result" = "start".
  void AdsStarted(AdsType type, PlacementType placementType);
  // "video_ads_available"; "result" is "success" or "not_available".
  void AdsAvailable(AdsType type, PlacementType placementType, bool IsSuccess);
  // "video_ads_watched"; "result" = "watched".
  void AdsWatched(AdsType type, PlacementType placementType);
  // "skin_unlock": the skin type goes as "level" to app analytics and as "skin_type" to
  // attribution.
  void SkinUnlock(const std::string& skinType, const std::string& skinName);
  // "quad_tap", "settings_tap", "library_tap" with "level".
  void DroneEvent(int32_t level);
  void SettingsEvent(int32_t level);
  void LibraryEvent(int32_t level);
  // "app_opened" with "app_opened" = true ("True" for attribution).
  void PushAppOpened();
  // "offline_earnings_claimed" with "seconds_away" and "amount" (whole money, floored).
  void OfflineEarningsClaimed(int64_t secondsAway, double amount);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Registers (or, as a duplicate, destroys its object), then initialises and starts the
  // attribution service and keeps its object across scene loads.
  void Awake() override;
};

}  // namespace Ads
