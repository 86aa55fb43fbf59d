/*
 * Routes log lines through one replaceable sink. Info, Warning and Error go to Write, which builds
 * an entry and passes it to the sink. LogCapture installs a sink of its own and puts the former
 * one back when destroyed, so nested captures must end in reverse order.
 */
#include "platform/log/log.h"

#include <cstdio>

#include "platform/engine/object.h"

namespace Pelmora::Platform {

namespace {
Log::Sink& CurrentSink() {
  // Created on first use, so logging works even during another file's static initialisation.
  static Log::Sink sink = &Log::WriteToStderr;
  return sink;
}
}  // namespace

void Log::Info(std::string_view message, const Object* context) { Write(LogLevel::Info, message, context); }
void Log::Warning(std::string_view message, const Object* context) { Write(LogLevel::Warning, message, context); }
void Log::Error(std::string_view message, const Object* context) { Write(LogLevel::Error, message, context); }

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
  Sink& sink = CurrentSink();
  // Calling an empty std::function would throw, so a silenced log returns here.
  if (!sink) return;
  LogEntry entry{level, std::string(message), context ? context->name() : std::string()};
  sink(entry);
}

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::WriteToStderr(const LogEntry& entry) {
  // Indexed by LogLevel, so the order must match the enum's.
  static const char* const kLevels[] = {"info", "warning", "error"};
  if (entry.context.empty()) {
    std::fprintf(stderr, "[%s] %s\n", kLevels[static_cast<int>(entry.level)], entry.message.c_str());
  } else {
    std::fprintf(stderr, "[%s] %s (%s)\n", kLevels[static_cast<int>(entry.level)], entry.message.c_str(),
                 entry.context.c_str());
  }
}

LogCapture::LogCapture() {
  // The sink holds this, so the capture must outlive its time as the sink.
  _previous = Log::SetSink([this](const LogEntry& e) { _entries.push_back(e); });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(_previous)); }

std::vector<std::string> LogCapture::messages() const {
  std::vector<std::string> out;
  out.reserve(_entries.size());
  for (const auto& e : _entries) out.push_back(e.message);
  return out;
}

int LogCapture::Count(std::string_view message) const {
  int n = 0;
  for (const auto& e : _entries) n += e.message == message ? 1 : 0;
  return n;
}

}  // namespace Pelmora::Platform
