// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test doubles of the host interfaces: they record what the core asked and answer as told.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/busy.h"
#include "shell/decisions.h"
#include "shell/host.h"
#include "shell/message_catalogue.h"
#include "shell/operation.h"
#include "shell/stop.h"
#include "shell/timer.h"

namespace tevarro::testing {

class FakeDialogs : public DialogHost {
 public:
  struct Shown {
    std::string kind;  // "error", "information"; FakeDecisions adds "warning", "abort-retry-ignore"
    std::string text;  // rendered with catalogue (the built-in Spanish without one)
    Message message;
  };
  std::vector<Shown> shown;
  int beeps = 0;
  // The answers FakeDecisions gives (kept here, beside the boxes, so a test scripts them in one place).
  bool warning_answer = true;
  std::deque<AbortRetryIgnore> abort_retry_ignore_answers;
  std::optional<FileChoice> next_open;  // answer of the next open dialog (then cleared)
  std::optional<FileChoice> next_save;
  std::string last_filter;
  std::string last_initial_dir;
  std::string clipboard;
  // The language messages are rendered in; null: the built-in Spanish.
  const MessageCatalogue* catalogue = nullptr;

  using DialogHost::ShowError;
  using DialogHost::ShowInformation;
  void ShowError(const Message& text) override { Record("error", text); }
  void ShowInformation(const Message& text) override { Record("information", text); }
  void Beep() override { ++beeps; }
  std::optional<FileChoice> ChooseOpenFile(const std::string& filter, const std::string& initial_dir,
                                           int) override {
    last_filter = filter;
    last_initial_dir = initial_dir;
    auto c = next_open;
    next_open.reset();
    return c;
  }
  std::optional<FileChoice> ChooseSaveFile(const std::string& filter, const std::string& initial_dir,
                                           const std::string&, int) override {
    last_filter = filter;
    last_initial_dir = initial_dir;
    auto c = next_save;
    next_save.reset();
    return c;
  }
  std::string ClipboardText() override { return clipboard; }
  void SetClipboardText(const std::string& text) override { clipboard = text; }

  std::string LastText() const { return shown.empty() ? std::string() : shown.back().text; }
  void Record(const char* kind, const Message& text) { shown.push_back({kind, Render(text, catalogue), text}); }
  AbortRetryIgnore NextAbortRetryIgnore() {
    if (abort_retry_ignore_answers.empty()) return AbortRetryIgnore::Abort;
    auto a = abort_retry_ignore_answers.front();
    abort_retry_ignore_answers.pop_front();
    return a;
  }
};

// Answers the operations' questions as a test scripts them, and records each question in the
// dialogs beside the boxes (as the window shows them), so tests see the order of both.
class FakeDecisions : public Decisions {
 public:
  explicit FakeDecisions(FakeDialogs& dialogs) : dialogs_(dialogs) {}
  AbortRetryIgnore OnBlockFailure(const BlockFailure& failure) override {
    block_failures.push_back(failure);
    dialogs_.Record("abort-retry-ignore", failure.text);
    return dialogs_.NextAbortRetryIgnore();
  }
  bool ConfirmChipErase(const ChipErase& erase) override {
    chip_erases.push_back(erase);
    ++dialogs_.beeps;
    dialogs_.Record("warning", erase.text);
    return dialogs_.warning_answer;
  }
  std::size_t ChooseSection(const std::vector<SectionChoice>& rows) override {
    sections_asked.push_back(rows);
    return section_answer < rows.size() ? section_answer : 0;
  }
  bool OpenAsOtherFormat(const FormatFallback& fallback) override {
    formats_offered.push_back(fallback);
    dialogs_.Record("question", fallback.text);
    return open_as_other_format;
  }

  // Kept apart from the boxes: tests that count the boxes of an operation see the same ones.
  bool ConfirmWrite(const WriteConfirmation& write) override {
    writes_confirmed.push_back(write);
    return write_answer;
  }

  std::vector<WriteConfirmation> writes_confirmed;
  bool write_answer = true;
  std::vector<BlockFailure> block_failures;
  std::vector<ChipErase> chip_erases;
  std::vector<std::vector<SectionChoice>> sections_asked;
  std::size_t section_answer = 0;
  std::vector<FormatFallback> formats_offered;
  bool open_as_other_format = true;
  bool ConfirmRestore(const RestoreConfirmation& plan) override {
    restores_asked.push_back(plan);
    return restore_answer;
  }
  std::vector<RestoreConfirmation> restores_asked;
  bool restore_answer = false;

 private:
  FakeDialogs& dialogs_;
};

// A timer that fires only when the test says so.
class FakeTimer : public OneShotTimer {
 public:
  void Start(int interval_ms) override {
    active = true;
    interval = interval_ms;
    ++starts;
  }
  void Stop() override { active = false; }
  bool IsActive() const override { return active; }
  void SetHandler(std::function<void()> h) override { handler = std::move(h); }
  // Expires the timer as if its interval had passed.
  void Fire() {
    active = false;
    if (handler) handler();
  }
  bool active = false;
  int interval = 0;
  int starts = 0;
  std::function<void()> handler;
};

class FakeTimerFactory : public TimerFactory {
 public:
  std::unique_ptr<OneShotTimer> CreateTimer() override {
    auto t = std::make_unique<FakeTimer>();
    created.push_back(t.get());
    return t;
  }
  std::vector<FakeTimer*> created;
};

// A clock that advances by step every time it is read, so busy waits end at once and alike.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(std::uint64_t step_ms = 1) : step(step_ms) {}
  std::uint64_t NowMs() override { return now += step; }
  std::uint64_t now = 0;
  std::uint64_t step;
};

// Counts the refresh points of synchronous operations; a test may act at one (a stop, a timer).
class FakeRepaint : public RepaintHost {
 public:
  void ShowProgressNow() override {
    ++calls;
    if (at_refresh) at_refresh();
  }
  int calls = 0;
  std::function<void()> at_refresh;
};

// What an operation runs with outside a session: the test's dialogs and clock, a busy token, a
// stop flag and refresh points of its own.
struct FakeOperationContext {
  FakeOperationContext(FakeDialogs& dialogs, Clock& clock, BusyToken& busy)
      : decisions(dialogs), ctx{dialogs, decisions, repaint, stop, clock, busy} {}
  FakeDecisions decisions;
  FakeRepaint repaint;
  StopFlag stop;
  OperationContext ctx;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& p);
void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes);
// The source tree, for fixtures under tests/ and the shipped data/INIs.
std::filesystem::path SourceDir();
// The shipped data directory copied into dir, with its Spanish language chosen as a user would on
// "Configuración": the tests that compare texts compare the Spanish ones, whatever locale
// they run in (a first start would take the locale's language).
void CopyShippedData(const std::filesystem::path& dir);
// A message as it reads with an English language file loaded (the catalogue's own texts stay
// Spanish; the program's own texts are English).
std::string English(const Message& message);

}  // namespace tevarro::testing
