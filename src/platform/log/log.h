#pragma once
// The engine log: one process-wide sink for diagnostic lines, each with a level and an optional
// context object. Tests swap the sink for a capture.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Pelmora::Platform {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
  std::string context;  // name of the context object; empty when none was given
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Info(std::string_view message, const Object* context = nullptr);
  static void Warning(std::string_view message, const Object* context = nullptr);
  static void Error(std::string_view message, const Object* context = nullptr);
  static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

  // Replaces the sink and returns the previous one; an empty sink silences the log.
  static Sink SetSink(Sink sink);
  // The default sink: one line per entry on standard error.
  static void WriteToStderr(const LogEntry& entry);
};

// Collects every log entry written while it lives, instead of printing it.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return _entries; }
  // The messages in the order written.
  std::vector<std::string> messages() const;
  // How many entries have exactly this message.
  int Count(std::string_view message) const;
  void Clear() { _entries.clear(); }

 private:
  std::vector<LogEntry> _entries;
  Log::Sink _previous;
};

}  // namespace Pelmora::Platform
