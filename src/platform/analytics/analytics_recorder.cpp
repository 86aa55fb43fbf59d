/*
 * Records analytics calls in lists and counters and sends nothing anywhere.
 */
#include "platform/analytics/analytics_recorder.h"

namespace Pelmora::Platform {

void AnalyticsRecorder::ReportEvent(const std::string& eventName, const AnalyticsParams& parameters) {
  _appEvents.push_back({eventName, parameters});
}

void AnalyticsRecorder::SendBufferedEvents() {
  ++_sendCalls;
  // Sent events stay in the list: after 3 reports and a send, bufferedCount is 0 and appEvents
  // still holds 3.
  _sentCount = _appEvents.size();
}

void AnalyticsRecorder::Init(const std::string& devKey, const std::string& appId) {
  ++_initCalls;
  _devKey = devKey;
  _appId = appId;
}

void AnalyticsRecorder::Start() { ++_startCalls; }

void AnalyticsRecorder::SendEvent(const std::string& eventName, const AttributionParams& parameters) {
  _attributionEvents.push_back({eventName, parameters});
}

}  // namespace Pelmora::Platform
