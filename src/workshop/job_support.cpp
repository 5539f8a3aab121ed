// SPDX-License-Identifier: GPL-3.0-or-later
#include "workshop/job_support.h"

#include "shell/safe_file.h"

namespace tevarro {

Message ReasonOf(const Result& result, const Message& fallback) {
  for (const Report& report : result.messages) {
    if (report.severity == Severity::Error) return report.text;
  }
  return fallback;
}

RunLog::RunLog(LogView& log, WallClock& clock) : log_(log), clock_(clock) {
  connection_ = log_.appended.Connect([this](const LogEntry& entry) {
    // Rendered as the log view shows it; bytes that came over the wire become printable.
    const std::string line =
        IsoUtc(clock_.UtcSeconds()) + '\t' + PrintablePath(LogLineText(Render(entry.text, log_.catalogue()))) + '\n';
    text_ += line;
    if (sink_) sink_(line);
  });
}

RunLog::~RunLog() { log_.appended.Disconnect(connection_); }

}  // namespace tevarro
