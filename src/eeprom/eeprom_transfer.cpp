// SPDX-License-Identifier: GPL-3.0-or-later
#include "eeprom/eeprom_transfer.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "shell/catalogue_keys.h"
#include "shell/hex.h"

namespace tevarro {

namespace {

constexpr int kBytesPerRow = 16;

std::uint8_t KindOf(EepromDirection direction, EepromLength length) {
  using namespace OperationKind;
  static constexpr std::uint8_t kKinds[3][3] = {
      {EepromReadAll, EepromReadLow, EepromReadRow},
      {EepromWriteAll, EepromWriteLow, EepromWriteRow},
      {EepromVerifyAll, EepromVerifyLow, EepromVerifyRow},
  };
  return kKinds[static_cast<int>(direction)][static_cast<int>(length)];
}

bool IsErrorReply(const std::string& line) { return line.compare(0, 4, "$?C0") == 0; }

// Characters 5-36 of a reply: the row's 32 hex digits.
std::string RowDigits(const std::string& line) { return line.size() > 4 ? line.substr(4, 32) : std::string(); }

// A read or verify reply carries a row only when characters 5-36 are hexadecimal digits (either
// case: a verify still reports a row that differs only in case). Noise that happens to end in a
// carriage return does not, and is retried like an error reply instead of being stored.
bool CarriesRow(const std::string& line) {
  if (line.size() < 4 + 32) return false;
  for (std::size_t i = 4; i < 4 + 32; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
  }
  return true;
}

}  // namespace

std::string FormatTransferSpeed(double v) {
  char buffer[64];
  double magnitude = std::fabs(v);
  int integer_digits = magnitude >= 1.0 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
  if (integer_digits > 5) {
    std::snprintf(buffer, sizeof buffer, "%.4E", v);
  } else {
    // Rounded to five significant digits first, then shown with two decimals.
    int decimals = std::min(2, 5 - integer_digits);
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(v * scale) / scale;
    std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
  }
  return buffer;
}

EepromTransfer::EepromTransfer(EepromTransferDeps deps) : deps_(deps) {}

constexpr ReplyRoute kEepromRoutes[] = {ReplyRoute::EepromRead, ReplyRoute::EepromWrite, ReplyRoute::EepromVerify};

void EepromTransfer::ConnectToLink() {
  for (ReplyRoute route : kEepromRoutes) deps_.link.SetClient(route, this);
}

EepromTransfer::~EepromTransfer() {
  for (ReplyRoute route : kEepromRoutes) deps_.link.SetClient(route, nullptr);
}

void EepromTransfer::OnLine(const std::string& line) {
  switch (RouteOf(deps_.link.operation_kind())) {
    case ReplyRoute::EepromWrite: OnReply(EepromDirection::Write, line); break;
    case ReplyRoute::EepromVerify: OnReply(EepromDirection::Verify, line); break;
    default: OnReply(EepromDirection::Read, line); break;
  }
}

void EepromTransfer::Start(EepromDirection direction) {
  if (running_) return;
  if (direction != EepromDirection::Read && !deps_.image.CheckEepromGrid(deps_.dialogs, deps_.catalogue)) return;
  deps_.work_tabs.DisableWorkTabs();
  direction_ = direction;
  show_hex_editor.Emit();

  running_ = true;
  outcome_ = TransferOutcome::None;
  differing_rows_ = 0;
  current_row_ = 0;
  error_count_ = 0;
  static constexpr Key kTaskText[] = {Key::TaskRead, Key::TaskWrite, Key::TaskVerify};
  status_.task = deps_.catalogue.Text(kTaskText[static_cast<int>(direction)]);
  status_.address = "000";
  status_.errors = "0";
  status_.progress = 0;
  switch (length_) {
    case EepromLength::All:
      status_.progress_max = 127;
      start_row_ = 0;
      end_row_ = EepromImage::kRows;
      break;
    case EepromLength::Low:
      status_.progress_max = 10;
      start_row_ = 0;
      end_row_ = 11;
      break;
    case EepromLength::SelectedRow:
      // One row, retried like the others: an error reply repeats it until the retry limit,
      // instead of ending the transfer as if it had succeeded.
      start_row_ = deps_.image.SelectedRow() - 1;
      end_row_ = start_row_ + 1;
      current_row_ = static_cast<std::uint8_t>(start_row_);
      break;
  }
  status_changed.Emit();
  start_ticks_ = static_cast<std::uint32_t>(deps_.clock.NowMs());
  deps_.link.SetOperationKind(KindOf(direction, length_));
  SendCurrent();
}

void EepromTransfer::SendCurrent() {
  std::string command = (direction_ == EepromDirection::Write ? "%EE=" : "%EE?") + IntToHex(current_row_, 2) + "010";
  if (direction_ == EepromDirection::Write) command += deps_.image.RowText(current_row_);
  deps_.link.SendCommand(AppendCommandChecksum(command));
}

void EepromTransfer::OnBeforeSend(const std::string&) {
  status_.address = IntToHex(current_row_, 2) + "0";
  status_changed.Emit();
}

void EepromTransfer::OnReply(EepromDirection direction, const std::string& line) {
  // Logged as received, like every reply line; the views drop the carriage return.
  deps_.eeprom_log.Append(line);
  deps_.terminal_log.Append(line);
  // A line with no transfer waiting for it (a late reply after a time-out, noise on the line)
  // is only logged: treating it as a reply would start sending rows nobody asked for.
  if (!running_ || direction != direction_) return;

  if (IsErrorReply(line) || (direction != EepromDirection::Write && !CarriesRow(line))) {
    ++error_count_;
    status_.errors = std::to_string(error_count_);
    status_changed.Emit();
  } else {
    if (direction == EepromDirection::Read) {
      deps_.image.SetRowText(current_row_, RowDigits(line));
    } else if (direction == EepromDirection::Verify) {
      bool equal = RowDigits(line) == deps_.image.RowText(current_row_);
      if (!equal) ++differing_rows_;
      deps_.eeprom_log.Append(deps_.catalogue.Text(equal ? Key::LineVerified : Key::LineDiffers));
      if (!equal) verify_row_differs.Emit(current_row_, RowDigits(line));
    }
    ++current_row_;
    error_count_ = 0;
  }

  if (current_row_ < end_row_ && error_count_ < kRetryLimit) {
    UpdateSpeed();
    SendCurrent();
    status_.progress = std::min<int>(current_row_, status_.progress_max);
    status_changed.Emit();
  } else {
    Finish();
  }
}

void EepromTransfer::UpdateSpeed() {
  std::uint32_t now = static_cast<std::uint32_t>(deps_.clock.NowMs());
  std::uint32_t elapsed = now - start_ticks_;
  double done_bytes = static_cast<double>((current_row_ - start_row_) * kBytesPerRow);
  double speed = elapsed != 0 ? done_bytes / (elapsed / 1000.0) : 0.0;
  status_.speed = FormatTransferSpeed(speed) + deps_.catalogue.Text(Key::BytesPerSecond);
  if (speed != 0.0) {
    // One row more than those still to come, as the row under way is counted whole.
    double left_bytes = static_cast<double>((end_row_ - current_row_ + 1) * kBytesPerRow);
    status_.time_left = std::to_string(static_cast<long long>(std::nearbyint(left_bytes / speed))) + deps_.catalogue.Text(Key::Seconds);
  }
}

void EepromTransfer::ClearStatus() {
  status_.progress = 0;
  status_.task.clear();
  status_.address.clear();
  status_.errors.clear();
  status_.speed.clear();
  status_.time_left.clear();
  current_row_ = 0;
  running_ = false;
  status_changed.Emit();
}

void EepromTransfer::Finish() {
  bool limit = error_count_ >= kRetryLimit;
  ClearStatus();
  deps_.fields.DecodeEepromFields();
  deps_.work_tabs.EnableWorkTabs();
  outcome_ = limit ? TransferOutcome::RetryLimit : TransferOutcome::Success;
  const auto& t = deps_.catalogue;
  if (limit) {
    Key heading = direction_ == EepromDirection::Verify ? Key::VerifyRetryLimitReached : Key::RetryLimitReached;
    deps_.dialogs.ShowError(t.Text(heading) + "\n\r" + t.Text(Key::ContactTheAuthor));
  } else if (direction_ == EepromDirection::Read) {
    deps_.dialogs.ShowInformation(t.Text(Key::EepromRead));
  } else if (direction_ == EepromDirection::Write) {
    deps_.dialogs.ShowInformation(t.Text(Key::EepromWritten));
  } else {
    deps_.dialogs.ShowInformation(t.Text(Key::VerifyCompleted) + "\n\r" + t.Text(Key::ResultsInTheLog));
  }
  finished.Emit(outcome_);
}

void EepromTransfer::OnReplyTimeout() {
  bool was_running = running_;
  ClearStatus();
  if (was_running) {
    outcome_ = TransferOutcome::TimedOut;
    finished.Emit(outcome_);
  }
}

}  // namespace tevarro
