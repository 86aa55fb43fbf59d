/*
 * Holds the process-wide pair of analytics services, created on first access and replaceable one
 * by one.
 */
#include "platform/analytics/analytics.h"

#include "platform/analytics/analytics_recorder.h"

namespace Pelmora::Platform {

namespace {
struct Installed {
  std::shared_ptr<AppAnalytics> app;
  std::shared_ptr<Attribution> attribution;
};
Installed& Current() {
  static Installed installed = [] {
    auto recorder = std::make_shared<AnalyticsRecorder>();
    // Both pointers share ownership of the one recorder, so replacing one service leaves the
    // recorder alive for the other.
    return Installed{recorder, recorder};
  }();
  return installed;
}
}  // namespace

AppAnalytics& AnalyticsServices::app() { return *Current().app; }
Attribution& AnalyticsServices::attribution() { return *Current().attribution; }

void AnalyticsServices::Use(std::shared_ptr<AppAnalytics> app, std::shared_ptr<Attribution> attribution) {
  if (app) Current().app = std::move(app);
  if (attribution) Current().attribution = std::move(attribution);
}

}  // namespace Pelmora::Platform
