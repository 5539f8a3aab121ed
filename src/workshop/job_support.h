// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the composed jobs share: the context their operations run in (their boxes kept, not shown:
// the job says in its own words what came of them), and the run's log with the time of each line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/operation.h"
#include "workshop/wall_clock.h"

namespace tevarro {

// The dialogs of an operation inside a job: messages are kept for the job; file dialogs, the
// clipboard and the beep still reach the host.
class CollectingDialogs final : public DialogHost {
 public:
  explicit CollectingDialogs(DialogHost& host) : host_(host) {}
  using DialogHost::ShowError;
  using DialogHost::ShowInformation;
  void ShowError(const Message& text) override { errors.push_back(text); }
  void ShowInformation(const Message&) override {}
  void Beep() override { host_.Beep(); }
  std::optional<FileChoice> ChooseOpenFile(const std::string& filter, const std::string& initial_dir,
                                           int filter_index) override {
    return host_.ChooseOpenFile(filter, initial_dir, filter_index);
  }
  std::optional<FileChoice> ChooseSaveFile(const std::string& filter, const std::string& initial_dir,
                                           const std::string& file_name, int filter_index) override {
    return host_.ChooseSaveFile(filter, initial_dir, file_name, filter_index);
  }
  std::string ClipboardText() override { return host_.ClipboardText(); }
  void SetClipboardText(const std::string& text) override { host_.SetClipboardText(text); }

  std::vector<Message> errors;

 private:
  DialogHost& host_;
};

// The context of an operation run by a job: the job's, with the boxes collected.
inline OperationContext InnerContext(OperationContext& ctx, CollectingDialogs& dialogs) {
  return OperationContext{dialogs, ctx.decisions, ctx.repaint, ctx.stop, ctx.clock, ctx.busy};
}

// Why an operation run by a job failed, in its own words (the first error it reported), or
// fallback when it said nothing.
Message ReasonOf(const Result& result, const Message& fallback);

// The lines a log view receives while a job runs, each with the UTC time it came, as the set's
// backup.log and restore.log keep them: "2024-05-17T09:30:05Z<TAB>text".
class RunLog {
 public:
  RunLog(LogView& log, WallClock& clock);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Each line, as it comes, is also given to sink (ending in a line feed).
  void SetSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  // Every line so far.
  const std::string& Text() const { return text_; }

 private:
  LogView& log_;
  WallClock& clock_;
  int connection_ = 0;
  std::string text_;
  std::function<void(const std::string&)> sink_;
};

}  // namespace tevarro
