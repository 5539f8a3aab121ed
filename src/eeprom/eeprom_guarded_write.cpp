// SPDX-License-Identifier: GPL-3.0-or-later
#include "eeprom/eeprom_guarded_write.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "eeprom/eeprom_files.h"
#include "shell/catalogue_keys.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

// Carries out an EEPROM write behind checks, a confirmation and, if requested, a backup of the
// whole EEPROM to a file. Start refuses or asks, takes the busy flag and begins either the backup
// read or the write; OnTransferFinished moves on from there as each transfer ends. The phase goes
// from Idle to Backup (skipped without a backup), Write and back to Idle, and a failed backup ends
// the operation before the write. Once the busy flag is taken, every ending passes through End,
// which releases it and emits finished.
constexpr int kLowRows = 11;

// The rows a write of this request covers: first, and one past the last.
std::pair<int, int> RowsOf(const EepromWriteRequest& request) {
  switch (request.range) {
    case EepromLength::Low: return {0, kLowRows};
    case EepromLength::SelectedRow: {
      // The row is clamped so that the range stays within the image: with 128 rows, row 200 gives
      // {127, 128}.
      const int row = std::clamp(request.row, 0, EepromImage::kRows - 1);
      return {row, row + 1};
    }
    case EepromLength::All: break;
  }
  return {0, EepromImage::kRows};
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still counts as a taken name.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string UtcFileStamp(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  // The stamp is in UTC with fixed-width parts, so backup names sort by time and do not jump with
  // the local clock.
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
  return buffer;
}

EepromGuardedWrite::EepromGuardedWrite(EepromGuardedWriteDeps deps) : deps_(std::move(deps)) {
  // The handler captures this, so the connection must be cut before the object goes away; the
  // destructor does that first.
  finished_connection_ =
      deps_.transfer.finished.Connect([this](const EepromTransferResult& r) { OnTransferFinished(r); });
}

EepromGuardedWrite::~EepromGuardedWrite() {
  deps_.transfer.finished.Disconnect(finished_connection_);
  // ctx_ stays set after an operation has ended, so it is the phase that tells whether the busy
  // flag is still held for this object.
  if (phase_ != Phase::Idle && ctx_) ctx_->busy.Release(BusyOwner::EepromWrite);
}

// True means only that a transfer has begun; its outcome comes later through finished. A refusal
// or a declined confirmation returns false with the reason in last result and emits nothing, while
// a failure after the busy flag is taken also goes through End.
bool EepromGuardedWrite::Start(const EepromWriteRequest& request, OperationContext& ctx) {
  EepromTransferResult refused;
  refused.direction = EepromDirection::Write;
  const auto [first_row, end_row] = RowsOf(request);
  refused.first_row = first_row;
  refused.end_row = end_row;
  refused.total = static_cast<std::uint64_t>(end_row - first_row);
  refused.first_not_done = static_cast<std::uint64_t>(first_row);
  if (phase_ != Phase::Idle || deps_.transfer.running() || ctx.busy.Held()) {
    ReportError(ctx, refused, BusyRefusal(ctx.busy.holder()));
    // While an operation runs, result_ holds the row range that Fail builds on, so a second Start
    // must not overwrite it.
    if (phase_ == Phase::Idle) result_ = refused;
    return false;
  }
  // A bad cell is found before the backup read, which would otherwise be made for nothing.
  Message bad_cell;
  if (!deps_.image.CheckEepromGrid(bad_cell)) {
    ReportError(ctx, refused, bad_cell);
    result_ = refused;
    return false;
  }
  // force skips only these two refusals; the cell check above and the confirmation below still
  // apply. The never-filled test concerns the editor's contents, so it is left out when the data
  // came from a file.
  if (!request.force) {
    std::optional<Message> refusal;
    if (request.source_file.empty() && deps_.editor.NeverFilled()) {
      refusal = Message(OwnText::EepromNeverRead, {Key::ReceiveCaption, Key::ReadFileCaption});
    } else if (deps_.image.IsErased()) {
      refusal = Message(OwnText::EepromAllFF);
      if (request.mention_force) {
        *refusal += " ";
        *refusal += Message(OwnText::EepromForceHint);
      }
    }
    if (refusal) {
      ReportError(ctx, refused, *refusal);
      result_ = refused;
      return false;
    }
  }

  WriteSummary summary;
  summary.target = Message(OwnText::WriteTargetEepromSerial);
  // With 16 columns, selected row 5 gives first address 80 (hex 050) and 16 bytes. Three digits
  // are enough for the highest address, 7FF.
  summary.first_address = static_cast<std::uint64_t>(first_row) * EepromImage::kColumns;
  summary.byte_count = static_cast<std::uint64_t>(end_row - first_row) * EepromImage::kColumns;
  summary.address_digits = 3;
  if (request.source_file.empty()) {
    summary.source = deps_.editor.Source(summary.source_file);
  } else {
    summary.source = WriteSource::File;
    summary.source_file = request.source_file;
  }
  if (request.backup) summary.note = Message(OwnText::EepromBackupFirst, {PrintablePath(deps_.backups_dir)});
  if (!ConfirmWrite(ctx, summary)) {
    refused.outcome = Outcome::Cancelled;
    result_ = refused;
    return false;
  }

  // The test at the top only looked at the flag; this call claims it, and it can still fail if
  // another operation took it while the question was open.
  if (!ctx.busy.TryTake(BusyOwner::EepromWrite)) {
    ReportError(ctx, refused, BusyRefusal(ctx.busy.holder()));
    result_ = refused;
    return false;
  }
  request_ = request;
  ctx_.emplace(ctx);
  result_ = refused;
  backup_path_.clear();
  if (!request.backup) return StartWrite();

  phase_ = Phase::Backup;
  collector_.errors.clear();
  // The backup read reports into collector_ instead of the caller's context, so that BackupRead
  // can put its errors into one message about the backup.
  backup_ctx_.emplace(OperationContext{collector_, ctx.decisions, ctx.repaint, ctx.stop, ctx.clock, ctx.busy});
  backup_image_.ClearEepromGrid();
  EepromTransferRequest read;
  read.direction = EepromDirection::Read;
  // The backup covers the whole EEPROM even when the write is for a single row.
  read.range = EepromLength::All;
  read.within = BusyOwner::EepromWrite;
  // The separate image keeps the read from replacing the data about to be written. It also marks
  // the result, which OnTransferFinished uses to tell the two transfers apart.
  read.other_image = &backup_image_;
  if (!deps_.transfer.Start(read, *backup_ctx_)) {
    BackupRead(deps_.transfer.last_result());
    return false;
  }
  return true;
}

void EepromGuardedWrite::OnTransferFinished(const EepromTransferResult& result) {
  // Both phase and image must match, so transfers that others run while this object is idle are
  // ignored.
  if (phase_ == Phase::Backup && result.other_image) {
    BackupRead(result);
  } else if (phase_ == Phase::Write && !result.other_image) {
    End(result);
  }
}

void EepromGuardedWrite::BackupRead(const EepromTransferResult& result) {
  if (result.outcome == Outcome::Cancelled) {
    Fail(Message(OwnText::EepromBackupStopped), Outcome::Cancelled);
    return;
  }
  Message bad_cell;
  // A read that ended well but left a bad cell is no usable backup either. The cells are checked
  // only after a good read, so bad_cell stays empty when the read itself failed.
  if (!result.ok() || !backup_image_.CheckEepromGrid(bad_cell)) {
    Message reason;
    for (const Message& m : collector_.errors) {
      if (!reason.empty()) reason += " ";
      reason += m;
    }
    if (!bad_cell.empty()) reason += bad_cell;
    Fail(Message(OwnText::EepromBackupReadFailed, {reason}));
    return;
  }
  Message error;
  const auto bytes = backup_image_.EepromBytes();
  if (!KeepBackup(bytes, error)) {
    Fail(Message(OwnText::EepromBackupSaveFailed, {PrintablePath(backup_path_), error}));
    backup_path_.clear();
    return;
  }
  // The path is logged before the write starts, so it can be found there if the write then fails.
  deps_.log.Append(Message(OwnText::EepromBackupSaved, {PrintablePath(backup_path_)}));
  StartWrite();
}

bool EepromGuardedWrite::KeepBackup(std::span<const std::uint8_t> bytes, Message& error) {
  // The folder is made on the first backup; an existing one is used as it is.
  if (::mkdir(deps_.backups_dir.c_str(), 0755) != 0 && errno != EEXIST) {
    // The error text names backup_path_, so it is set to the folder, which is what could not be
    // made.
    backup_path_ = deps_.backups_dir;
    error = Message::Raw(std::strerror(errno));
    return false;
  }
  // Two writes within one second must not share a name: the second backup would replace the
  // first, which holds the EEPROM as it was before either.
  const std::string stem = deps_.backups_dir + "eeprom-" + UtcFileStamp(deps_.utc_seconds());
  backup_path_ = stem + ".bin";
  // The numbering starts at 2: a second backup in the same second ends in "-2.bin", a third in
  // "-3.bin". backups_dir must end with a slash, as the name is appended directly.
  for (int n = 2; Exists(backup_path_); ++n) backup_path_ = stem + "-" + std::to_string(n) + ".bin";
  return WriteFileSafely(backup_path_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         error);
}

bool EepromGuardedWrite::StartWrite() {
  // The phase is set before the transfer starts, so a finish signalled from within Start would
  // already be matched to the write.
  phase_ = Phase::Write;
  EepromTransferRequest write;
  write.direction = EepromDirection::Write;
  write.range = request_.range;
  write.row = request_.row;
  // This names the owner already holding the busy flag, under which the transfer is to run.
  write.within = BusyOwner::EepromWrite;
  if (deps_.transfer.Start(write, *ctx_)) return true;
  End(deps_.transfer.last_result());
  return false;
}

void EepromGuardedWrite::Fail(const Message& text, Outcome outcome) {
  // Starting from result_ keeps the row range that Start worked out. The ending is NotStarted
  // because Fail is used only before the write transfer begins.
  EepromTransferResult failed = result_;
  failed.outcome = outcome;
  failed.ending = EepromEnding::NotStarted;
  deps_.log.Append(text);
  ReportError(*ctx_, failed, text);
  End(failed);
}

void EepromGuardedWrite::End(EepromTransferResult result) {
  phase_ = Phase::Idle;
  result_ = std::move(result);
  ctx_->busy.Release(BusyOwner::EepromWrite);
  // Phase and busy flag are reset before the signal, so a listener may call Start again at once.
  // That call can overwrite result_, hence listeners get a copy.
  const EepromTransferResult copy = result_;
  finished.Emit(copy);
}

}  // namespace tevarro
