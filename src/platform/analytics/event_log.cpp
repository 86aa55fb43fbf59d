/*
 * Writes analytics events as lines of JSON to a local file. Both services turn their parameters
 * into a JSON object and append to one shared writer, which stamps the time and holds the lines in
 * memory until a flush adds them to the file. UseEventLog builds this arrangement and installs it.
 */
#include "platform/analytics/event_log.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/log/log.h"
#include "platform/time/wall_clock.h"

namespace Pelmora::Platform {

std::string JsonQuote(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  // Read as unsigned: where char is signed, bytes from 0x80 up would be negative, pass the test
  // below 0x20 and be escaped. As it is, UTF-8 text goes through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

namespace {
std::string ValueJson(const AnalyticsValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const int64_t* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  return JsonQuote(std::get<std::string>(v));
}

// Keeps the order of the parameters and does not merge repeated names. `value` must return
// finished JSON, since its result is inserted unquoted.
template <class Params, class F>
std::string ObjectJson(const Params& parameters, F value) {
  std::string out = "{";
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) out += ',';
    out += JsonQuote(parameters[i].first);
    out += ':';
    out += value(parameters[i].second);
  }
  out += '}';
  return out;
}
}  // namespace

std::string EventLogWriter::UtcNow() {
  double now = WallClock::Now();
  // Rounded down, so the fraction left for the milliseconds is not negative even before 1970:
  // -0.25 gives second -1 and 750 ms.
  auto seconds = static_cast<std::time_t>(std::floor(now));
  auto ms = static_cast<int64_t>((now - std::floor(now)) * 1000) % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

EventLogWriter::EventLogWriter(std::string path, Clock clock)
    : _path(std::move(path)), _clock(clock ? std::move(clock) : Clock(&EventLogWriter::UtcNow)) {}

EventLogWriter::~EventLogWriter() { Flush(); }

// The time is taken here, not at the flush, so a line keeps the moment of its event.
// parametersJson goes in as it is and must already be valid JSON.
void EventLogWriter::Append(const std::string& service, const std::string& eventName,
                            const std::string& parametersJson) {
  std::string line = "{\"time\":" + JsonQuote(_clock()) + ",\"service\":" + JsonQuote(service) +
                     ",\"event\":" + JsonQuote(eventName) + ",\"parameters\":" + parametersJson + "}\n";
  _pending.push_back(std::move(line));
}

// With nothing waiting it succeeds without opening the file. The lines are cleared only after a
// successful write, so a failed one leaves them for the next call.
bool EventLogWriter::Flush() {
  if (_pending.empty()) return true;
  std::ofstream out(_path, std::ios::app | std::ios::binary);
  if (out) {
    for (const std::string& line : _pending) out << line;
    // Flushed before the stream is tested, so that an error in writing out buffered data is seen
    // too.
    out.flush();
  }
  if (!out) {
    Log::Warning("analytics event log " + _path + ": cannot append; " + std::to_string(_pending.size()) +
                 " events kept for the next send");
    return false;
  }
  _pending.clear();
  return true;
}

void EventLogAppAnalytics::ReportEvent(const std::string& eventName, const AnalyticsParams& parameters) {
  _writer->Append("app_analytics", eventName, ObjectJson(parameters, ValueJson));
}

// The writer is shared, so this also writes the attribution events that are waiting.
void EventLogAppAnalytics::SendBufferedEvents() { _writer->Flush(); }

// The key is deliberately dropped; only the app id is kept, for the log message in Start.
void EventLogAttribution::Init(const std::string& devKey, const std::string& appId) {
  (void)devKey;
  _appId = appId;
}

void EventLogAttribution::Start() { Log::Info("Attribution started (app id " + _appId + ")"); }

// Only queues the event; it reaches the file with the next flush of the shared writer, at the
// latest when the writer is destroyed.
void EventLogAttribution::SendEvent(const std::string& eventName, const AttributionParams& parameters) {
  _writer->Append("attribution", eventName, ObjectJson(parameters, [](const std::string& s) { return JsonQuote(s); }));
}

std::shared_ptr<EventLogWriter> UseEventLog(const std::string& path) {
  auto writer = std::make_shared<EventLogWriter>(path);
  AnalyticsServices::Use(std::make_shared<EventLogAppAnalytics>(writer), std::make_shared<EventLogAttribution>(writer));
  return writer;
}

}  // namespace Pelmora::Platform
