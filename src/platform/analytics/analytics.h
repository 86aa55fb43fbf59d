#pragma once
// The two analytics services the game reports to: app analytics (events with typed parameters,
// buffered until sent) and attribution (set up with a developer key and an app id, then events
// with text parameters). The game reaches the installed ones through AnalyticsServices.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Pelmora::Platform {

// A parameter value that keeps its type: a boolean, an integer or a text.
using AnalyticsValue = std::variant<bool, int64_t, std::string>;
// Parameters in the order they were added.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;
using AttributionParams = std::vector<std::pair<std::string, std::string>>;

class AppAnalytics {
 public:
  virtual ~AppAnalytics() = default;
  // Buffers one event with its parameters.
  virtual void ReportEvent(const std::string& eventName, const AnalyticsParams& parameters) = 0;
  // Sends every buffered event now.
  virtual void SendBufferedEvents() = 0;
};

class Attribution {
 public:
  virtual ~Attribution() = default;
  // Sets the service up. The developer key is a secret: no implementation writes it anywhere.
  virtual void Init(const std::string& devKey, const std::string& appId) = 0;
  virtual void Start() = 0;
  virtual void SendEvent(const std::string& eventName, const AttributionParams& parameters) = 0;
};

// The installed services. Until others are installed both are one in-memory recorder.
class AnalyticsServices {
 public:
  AnalyticsServices() = delete;
  static AppAnalytics& app();
  static Attribution& attribution();
  // Installs the two services (an absent one keeps the current one).
  static void Use(std::shared_ptr<AppAnalytics> app, std::shared_ptr<Attribution> attribution);
};

}  // namespace Pelmora::Platform
