// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Enviar" of the "Eeprom" page and `eeprom write`, guarded: an image that holds nothing of the
// decoder's (never read, loaded or edited; all FF) is refused, the write is confirmed with what
// goes where, and the decoder's current EEPROM is read and kept as a file in the data directory
// before the first row is written, so that one bad write can be undone. A write whose backup
// could not be read or kept is not started. The job holds the decoder's links from the backup
// read to the end of the write.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "eeprom/eeprom_editor.h"
#include "eeprom/eeprom_image.h"
#include "eeprom/eeprom_transfer.h"
#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/observable.h"
#include "shell/operation.h"

namespace tevarro {

struct EepromWriteRequest {
  EepromLength range = EepromLength::All;
  int row = 0;  // the EEPROM row of a SelectedRow write
  // Write an image that is all FF, or was never filled, all the same.
  bool force = false;
  // Read the decoder's whole EEPROM first and keep it in the backups folder.
  bool backup = true;
  // The image came from this file (the command line loads it itself); empty: the page's editor
  // says where it came from.
  std::string source_file;
  // The refusal of an all-FF image adds how to force the write (the command line's --force).
  bool mention_force = false;
};

struct EepromGuardedWriteDeps {
  EepromTransfer& transfer;
  EepromImage& image;
  EepromEditor& editor;
  LogView& log;  // EepromLog: where the backup went
  // The folder the backups go to, ending with the separator; created when missing.
  std::string backups_dir;
  // Seconds since 1970-01-01T00:00:00Z, for the backup's name.
  std::function<std::int64_t()> utc_seconds;
};

class EepromGuardedWrite {
 public:
  explicit EepromGuardedWrite(EepromGuardedWriteDeps deps);
  ~EepromGuardedWrite();
  EepromGuardedWrite(const EepromGuardedWrite&) = delete;
  EepromGuardedWrite& operator=(const EepromGuardedWrite&) = delete;

  // Checks, confirms, then starts the backup read (or, without a backup, the write); finished
  // reports the end. False when nothing started: refused (the reason said through ctx and kept in
  // last_result()), or the confirmation declined (outcome Cancelled, nothing said).
  bool Start(const EepromWriteRequest& request, OperationContext& ctx);

  bool running() const { return phase_ != Phase::Idle; }
  // The backup file of the write running or run last; empty when none was kept.
  const std::string& backup_path() const { return backup_path_; }
  const std::string& backups_dir() const { return deps_.backups_dir; }
  const EepromTransferResult& last_result() const { return result_; }

  // Writes bytes (the decoder's whole EEPROM) as a new backup file; false with the reason. The
  // file's path is kept (backup_path()) either way.
  bool KeepBackup(std::span<const std::uint8_t> bytes, Message& error);

  // The write ended (or its backup failed, and it never started).
  Signal<const EepromTransferResult&> finished;

 private:
  enum class Phase : std::uint8_t { Idle, Backup, Write };

  // Keeps what the backup read says, to be told in one message if it fails.
  class Collector final : public DialogHost {
   public:
    using DialogHost::ShowError;
    using DialogHost::ShowInformation;
    void ShowError(const Message& text) override { errors.push_back(text); }
    void ShowInformation(const Message&) override {}
    void Beep() override {}
    std::optional<FileChoice> ChooseOpenFile(const std::string&, const std::string&, int) override { return {}; }
    std::optional<FileChoice> ChooseSaveFile(const std::string&, const std::string&, const std::string&,
                                             int) override {
      return {};
    }
    std::string ClipboardText() override { return {}; }
    void SetClipboardText(const std::string&) override {}
    std::vector<Message> errors;
  };

  void OnTransferFinished(const EepromTransferResult& result);
  void BackupRead(const EepromTransferResult& result);
  bool StartWrite();
  // Ends the job with result (which becomes last_result) and tells finished.
  void End(EepromTransferResult result);
  // Fails the job before any row was written.
  void Fail(const Message& text, Outcome outcome = Outcome::Failed);

  EepromGuardedWriteDeps deps_;
  Phase phase_ = Phase::Idle;
  EepromWriteRequest request_;
  std::optional<OperationContext> ctx_;
  std::optional<OperationContext> backup_ctx_;
  Collector collector_;
  EepromImage backup_image_;
  std::string backup_path_;
  EepromTransferResult result_;
  int finished_connection_ = 0;
};

// "20240517T093005Z": the UTC time of a backup's name.
std::string UtcFileStamp(std::int64_t seconds);

}  // namespace tevarro
