// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the core asks of the program that hosts it: dialogs, the clipboard and repaints. The
// questions an operation asks while it runs are Decisions (shell/decisions.h).
// The windowed program answers with Qt, the command line with standard error and options,
// tests with fakes that record what was asked.
#include <optional>
#include <string>

#include "shell/message.h"

namespace tevarro {

enum class AbortRetryIgnore { Abort, Retry, Ignore };

struct FileChoice {
  std::string path;
  int filter_index = 1;  // 1-based, as the "description|pattern" pairs are counted
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Error box with an OK button; the host renders text in its language.
  virtual void ShowError(const Message& text) = 0;
  // Information box with an OK button.
  virtual void ShowInformation(const Message& text) = 0;
  // The system beep.
  virtual void Beep() = 0;
  // Open-file dialog; filter is "description|pattern|description|pattern...". Empty when cancelled.
  virtual std::optional<FileChoice> ChooseOpenFile(const std::string& filter, const std::string& initial_dir,
                                                   int filter_index) = 0;
  // Save-file dialog, same conventions; file_name is the name proposed.
  virtual std::optional<FileChoice> ChooseSaveFile(const std::string& filter, const std::string& initial_dir,
                                                   const std::string& file_name, int filter_index) = 0;
  // Text of the system clipboard (empty when it holds no text).
  virtual std::string ClipboardText() = 0;
  // Puts text on the system clipboard.
  virtual void SetClipboardText(const std::string& text) = 0;
};

class RepaintHost {
 public:
  virtual ~RepaintHost() = default;
  // Called at the repaint points of synchronous operations: draw changed views now, take no input.
  virtual void ShowProgressNow() = 0;
};

}  // namespace tevarro
