#pragma once
// Both analytics services in memory, for tests and for runs without a save folder: every call
// is kept for inspection.

#include <string_view>

#include "platform/analytics/analytics.h"

namespace Pelmora::Platform {

class AnalyticsRecorder : public AppAnalytics, public Attribution {
 public:
  struct AppEvent {
    std::string name;
    AnalyticsParams parameters;
  };
  struct AttributionEvent {
    std::string name;
    AttributionParams parameters;
  };

  void ReportEvent(const std::string& eventName, const AnalyticsParams& parameters) override;
  void SendBufferedEvents() override;
  void Init(const std::string& devKey, const std::string& appId) override;
  void Start() override;
  void SendEvent(const std::string& eventName, const AttributionParams& parameters) override;

  // App-analytics events in the order reported.
  const std::vector<AppEvent>& appEvents() const { return _appEvents; }
  // Attribution events in the order sent.
  const std::vector<AttributionEvent>& attributionEvents() const { return _attributionEvents; }
  // App-analytics events not yet sent.
  size_t bufferedCount() const { return _appEvents.size() - _sentCount; }
  // Calls of SendBufferedEvents; 0.
  int sendCalls() const { return _sendCalls; }
  // Calls of Init and Start; 0.
  int initCalls() const { return _initCalls; }
  int startCalls() const { return _startCalls; }
  // The app id of the last Init; empty before.
  const std::string& appId() const { return _appId; }
  // Whether the last Init was given this key. The key itself is never handed out.
  bool IsDevKey(std::string_view key) const { return _initCalls > 0 && key == _devKey; }

 private:
  std::vector<AppEvent> _appEvents;
  std::vector<AttributionEvent> _attributionEvents;
  size_t _sentCount = 0;
  int _sendCalls = 0;
  int _initCalls = 0;
  int _startCalls = 0;
  std::string _appId;
  std::string _devKey;
};

}  // namespace Pelmora::Platform
