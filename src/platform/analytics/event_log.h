#pragma once
// The local, offline analytics services: both write to one JSON-lines event log
// (analytics.jsonl in the save folder), one line per event:
//   {"time":"2026-05-01T12:00:00.000Z","service":"app_analytics","event":"change_village_to",
//    "parameters":{"village_number":1}}
// Parameters keep their order; integers and booleans stay JSON numbers and booleans. Lines are
// buffered in memory and appended to the file when the app-analytics service is asked to send
// its buffered events (and when the writer goes). The attribution developer key is never
// written: attribution's start goes to the engine log with the app id only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/analytics.h"

namespace Pelmora::Platform {

class EventLogWriter {
 public:
  // Gives the time text of a line; the default is the UTC wall clock in ISO 8601 with
  // milliseconds.
  using Clock = std::function<std::string()>;

  explicit EventLogWriter(std::string path, Clock clock = {});
  // Appends what is still buffered.
  ~EventLogWriter();
  EventLogWriter(const EventLogWriter&) = delete;
  EventLogWriter& operator=(const EventLogWriter&) = delete;

  // Buffers one line for `service`; `parametersJson` is a JSON object text.
  void Append(const std::string& service, const std::string& eventName, const std::string& parametersJson);
  // Appends every buffered line to the file. On failure the lines stay buffered for the next
  // flush, a warning names the file, and the result is false.
  bool Flush();
  // Lines buffered and not yet in the file.
  size_t pendingCount() const { return _pending.size(); }
  const std::string& path() const { return _path; }

  // The UTC wall clock as "YYYY-MM-DDTHH:MM:SS.mmmZ".
  static std::string UtcNow();

 private:
  std::string _path;
  Clock _clock;
  std::vector<std::string> _pending;
};

class EventLogAppAnalytics : public AppAnalytics {
 public:
  explicit EventLogAppAnalytics(std::shared_ptr<EventLogWriter> writer) : _writer(std::move(writer)) {}
  void ReportEvent(const std::string& eventName, const AnalyticsParams& parameters) override;
  // Flushes the shared writer, attribution's lines included.
  void SendBufferedEvents() override;

 private:
  std::shared_ptr<EventLogWriter> _writer;
};

class EventLogAttribution : public Attribution {
 public:
  explicit EventLogAttribution(std::shared_ptr<EventLogWriter> writer) : _writer(std::move(writer)) {}
  // Keeps the app id only; the key has no use offline and is dropped at once.
  void Init(const std::string& devKey, const std::string& appId) override;
  // Writes "Attribution started (app id <id>)" to the engine log.
  void Start() override;
  void SendEvent(const std::string& eventName, const AttributionParams& parameters) override;

 private:
  std::shared_ptr<EventLogWriter> _writer;
  std::string _appId;
};

// Installs both event-log services writing to `path`; returns the shared writer.
std::shared_ptr<EventLogWriter> UseEventLog(const std::string& path);

// JSON text of a string, quoted and escaped.
std::string JsonQuote(const std::string& text);

}  // namespace Pelmora::Platform
