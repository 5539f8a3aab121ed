// SPDX-License-Identifier: GPL-3.0-or-later
#include "eeprom/eeprom_transfer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "shell/catalogue_keys.h"
#include "shell/hex.h"

namespace tevarro {

namespace {

constexpr int kBytesPerRow = 16;
constexpr int kLowRows = 11;  // 0x000 to 0x0AF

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

Message RowAddress(int row) { return Message::Raw(IntToHex(static_cast<std::uint64_t>(row), 2) + "0"); }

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

std::string EepromRowRange(int first, int last) {
  const std::string a = IntToHex(static_cast<std::uint64_t>(first), 2);
  if (last <= first) return a;
  return a + "\u2013" + IntToHex(static_cast<std::uint64_t>(last), 2);
}

EepromTransferRequest EepromRequestFor(EepromDirection direction, EepromLength length, const EepromImage& image) {
  EepromTransferRequest request;
  request.direction = direction;
  request.range = length;
  // The grid counts its rows from 1.
  if (length == EepromLength::SelectedRow) request.row = image.SelectedRow() - 1;
  return request;
}

EepromTransfer::EepromTransfer(EepromTransferDeps deps) : deps_(deps) {}

constexpr ReplyRoute kEepromRoutes[] = {ReplyRoute::EepromRead, ReplyRoute::EepromWrite, ReplyRoute::EepromVerify};

void EepromTransfer::ConnectToLink() {
  for (ReplyRoute route : kEepromRoutes) deps_.link.SetClient(route, this);
}

EepromTransfer::~EepromTransfer() {
  for (ReplyRoute route : kEepromRoutes) deps_.link.SetClient(route, nullptr);
  if (running_ && ctx_) ctx_->busy.Release(BusyOwner::EepromTransfer);
}

void EepromTransfer::OnLine(const std::string& line) {
  switch (RouteOf(deps_.link.operation_kind())) {
    case ReplyRoute::EepromWrite: OnReply(EepromDirection::Write, line); break;
    case ReplyRoute::EepromVerify: OnReply(EepromDirection::Verify, line); break;
    default: OnReply(EepromDirection::Read, line); break;
  }
}

bool EepromTransfer::Start(const EepromTransferRequest& request, OperationContext& ctx) {
  EepromTransferResult result;
  result.direction = request.direction;
  switch (request.range) {
    case EepromLength::All:
      result.first_row = 0;
      result.end_row = EepromImage::kRows;
      break;
    case EepromLength::Low:
      result.first_row = 0;
      result.end_row = kLowRows;
      break;
    case EepromLength::SelectedRow:
      // One row, retried like the others: an error reply repeats it until the retry limit,
      // instead of ending the transfer as if it had succeeded.
      result.first_row = std::clamp(request.row, 0, EepromImage::kRows - 1);
      result.end_row = result.first_row + 1;
      break;
  }
  result.total = static_cast<std::uint64_t>(result.end_row - result.first_row);
  result.first_not_done = static_cast<std::uint64_t>(result.first_row);
  if (running_ || !ctx.busy.TryTake(BusyOwner::EepromTransfer, request.within)) {
    ReportError(ctx, result, BusyRefusal(ctx.busy.holder()));
    if (!running_) result_ = result;
    return false;
  }
  Message bad_cell;
  if (request.direction != EepromDirection::Read && !deps_.image.CheckEepromGrid(bad_cell)) {
    ctx.busy.Release(BusyOwner::EepromTransfer);
    ReportError(ctx, result, bad_cell);
    result_ = result;
    return false;
  }
  ctx_.emplace(ctx);
  result_ = result;
  running_ = true;
  timed_out_at_row_.reset();
  started.Emit(request);

  current_row_ = static_cast<std::uint8_t>(result_.first_row);
  error_count_ = 0;
  static constexpr Key kTaskText[] = {Key::TaskRead, Key::TaskWrite, Key::TaskVerify};
  status_.task = Message(kTaskText[static_cast<int>(request.direction)]);
  status_.address = Message::Raw("000");
  status_.errors = Message::Raw("0");
  status_.progress = 0;
  // A one-row transfer leaves the bar's maximum as it was.
  if (request.range == EepromLength::All) status_.progress_max = EepromImage::kRows - 1;
  if (request.range == EepromLength::Low) status_.progress_max = kLowRows - 1;
  status_changed.Emit();
  start_ticks_ = static_cast<std::uint32_t>(deps_.clock.NowMs());
  deps_.link.SetOperationKind(KindOf(request.direction, request.range));
  if (ctx.stop.Requested()) {
    Stop();
    return true;
  }
  SendCurrent();
  return true;
}

void EepromTransfer::SendCurrent() {
  const bool write = result_.direction == EepromDirection::Write;
  std::string command = (write ? "%EE=" : "%EE?") + IntToHex(current_row_, 2) + "010";
  if (write) command += deps_.image.RowText(current_row_);
  deps_.link.SendCommand(AppendCommandChecksum(command));
}

void EepromTransfer::OnBeforeSend(const std::string&) {
  status_.address = RowAddress(current_row_);
  status_changed.Emit();
}

void EepromTransfer::OnReply(EepromDirection direction, const std::string& line) {
  // Logged as received, like every reply line; the views drop the carriage return.
  deps_.eeprom_log.Append(line);
  deps_.terminal_log.Append(line);
  // A line with no transfer waiting for it (a late reply after a time-out, noise on the line)
  // is only logged: treating it as a reply would start sending rows nobody asked for.
  if (!running_ || direction != result_.direction) return;

  if (IsErrorReply(line) || (direction != EepromDirection::Write && !CarriesRow(line))) {
    ++error_count_;
    status_.errors = Message::Raw(std::to_string(error_count_));
    status_changed.Emit();
  } else {
    if (direction == EepromDirection::Read) {
      deps_.image.SetRowText(current_row_, RowDigits(line));
    } else if (direction == EepromDirection::Verify) {
      const bool equal = RowDigits(line) == deps_.image.RowText(current_row_);
      deps_.eeprom_log.Append(equal ? Key::LineVerified : Key::LineDiffers);
      if (!equal) {
        result_.differing_rows.push_back(current_row_);
        verify_row_differs.Emit(current_row_, RowDigits(line));
      }
    }
    ++current_row_;
    error_count_ = 0;
  }

  if (current_row_ < result_.end_row && error_count_ < kRetryLimit) {
    // Between two rows: the one place a stop is honoured, so no row is ever left half-sent.
    if (ctx_->stop.Requested()) {
      Stop();
      return;
    }
    UpdateSpeed();
    SendCurrent();
    status_.progress = std::min<int>(current_row_, status_.progress_max);
    status_changed.Emit();
  } else {
    Finish();
  }
}

void EepromTransfer::UpdateSpeed() {
  const auto now = static_cast<std::uint32_t>(deps_.clock.NowMs());
  const std::uint32_t elapsed = now - start_ticks_;
  const double done_bytes = static_cast<double>((current_row_ - result_.first_row) * kBytesPerRow);
  const double speed = elapsed != 0 ? done_bytes / (elapsed / 1000.0) : 0.0;
  status_.speed = Message::Raw(FormatTransferSpeed(speed)) + Key::BytesPerSecond;
  if (speed != 0.0) {
    // One row more than those still to come, as the row under way is counted whole.
    const double left_bytes = static_cast<double>((result_.end_row - current_row_ + 1) * kBytesPerRow);
    status_.time_left =
        Message::Raw(std::to_string(static_cast<long long>(std::nearbyint(left_bytes / speed)))) + Key::Seconds;
  }
}

void EepromTransfer::ClearStatus() {
  status_.progress = 0;
  status_.task = Message();
  status_.address = Message();
  status_.errors = Message();
  status_.speed = Message();
  status_.time_left = Message();
  current_row_ = 0;
  running_ = false;
  status_changed.Emit();
}

void EepromTransfer::End(Outcome outcome, EepromEnding ending, int row) {
  result_.outcome = outcome;
  result_.ending = ending;
  result_.done = static_cast<std::uint64_t>(std::max(0, row - result_.first_row));
  if (row < result_.end_row) {
    result_.first_not_done = static_cast<std::uint64_t>(row);
  } else {
    result_.first_not_done.reset();
  }
  running_ = false;
  ctx_->busy.Release(BusyOwner::EepromTransfer);
}

void EepromTransfer::Finish() {
  const bool limit = error_count_ >= kRetryLimit;
  const int row = current_row_;
  ClearStatus();
  deps_.fields.DecodeEepromFields();
  const EepromDirection direction = result_.direction;
  if (limit) {
    End(Outcome::Failed, EepromEnding::RetryLimit, row);
  } else {
    End(result_.differing_rows.empty() ? Outcome::Done : Outcome::Short, EepromEnding::Completed, row);
  }
  OperationContext& ctx = *ctx_;
  if (limit) {
    const Key heading = direction == EepromDirection::Verify ? Key::VerifyRetryLimitReached : Key::RetryLimitReached;
    ReportError(ctx, result_, Message(heading) + "\n\r" + Key::ContactTheAuthor);
  } else if (direction == EepromDirection::Read) {
    ReportInformation(ctx, result_, Key::EepromRead);
  } else if (direction == EepromDirection::Write) {
    ReportInformation(ctx, result_, Key::EepromWritten);
  } else {
    ReportInformation(ctx, result_, Message(Key::VerifyCompleted) + "\n\r" + Key::ResultsInTheLog);
  }
  const EepromTransferResult result = result_;
  finished.Emit(result);
}

void EepromTransfer::Stop() {
  const int row = current_row_;
  ClearStatus();
  // A stopped read has changed the rows it got: the fields show them like after a full read.
  deps_.fields.DecodeEepromFields();
  End(Outcome::Cancelled, EepromEnding::Stopped, row);
  const int first = result_.first_row;
  const int end = result_.end_row;
  const Message left = Message::Raw(EepromRowRange(row, end - 1));
  Message text;
  switch (result_.direction) {
    case EepromDirection::Read:
      text = row > first ? Message(OwnText::EepromStoppedRead, {EepromRowRange(first, row - 1), left})
                         : Message(OwnText::EepromStoppedNoneRead, {left});
      break;
    case EepromDirection::Write:
      text = row > first ? Message(OwnText::EepromStoppedWritten, {EepromRowRange(first, row - 1), left})
                         : Message(OwnText::EepromStoppedNoneWritten, {left});
      break;
    case EepromDirection::Verify:
      text = row > first ? Message(OwnText::EepromStoppedVerified, {EepromRowRange(first, row - 1), left})
                         : Message(OwnText::EepromStoppedNoneVerified, {left});
      break;
  }
  // A write stopped part-way leaves the decoder with old and new rows: that is worth an error box.
  if (result_.direction == EepromDirection::Write && row > first) {
    ReportError(*ctx_, result_, text);
  } else {
    ReportInformation(*ctx_, result_, text);
  }
  const EepromTransferResult result = result_;
  finished.Emit(result);
}

void EepromTransfer::OnReplyTimeout() {
  if (!running_) return;
  timed_out_at_row_ = current_row_;
  ClearStatus();
}

bool EepromTransfer::EndAfterTimeout(const Message* dialog) {
  if (!timed_out_at_row_) return false;
  const int row = *timed_out_at_row_;
  timed_out_at_row_.reset();
  End(Outcome::Failed, EepromEnding::TimedOut, row);
  if (dialog != nullptr) ReportError(*ctx_, result_, *dialog);
  const EepromTransferResult result = result_;
  finished.Emit(result);
  return true;
}

bool EepromTransfer::ShowLinkError(const Message& reason) {
  if (!running_) return false;
  ReportError(*ctx_, result_, reason);
  return true;
}

}  // namespace tevarro
