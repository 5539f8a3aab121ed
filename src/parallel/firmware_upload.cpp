// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/firmware_upload.h"

#include <cmath>
#include <cstdio>

#include "shell/catalogue_keys.h"
#include "shell/configuration_lists.h"
#include "shell/hex.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

struct AddressItem {
  FirmwareCommand command;
  bool two_phase;
};
// What choosing each item of the address list selects, in the list's order.
constexpr AddressItem kAddressItems[] = {
    {FirmwareCommand::DL, true},   // "7FE00000"
    {FirmwareCommand::FL, false},  // "7FF80000"
    {FirmwareCommand::FL, false},  // "FFF90000"
    {FirmwareCommand::PL, false},  // "FFF82000"
};
static_assert(std::size(kAddressItems) == kFirmwareAddresses.size());

const char* CommandCode(FirmwareCommand command) {
  switch (command) {
    case FirmwareCommand::PL: return "PL";
    case FirmwareCommand::FL: return "FL";
    case FirmwareCommand::DL: break;
  }
  return "DL";
}

bool Accepts(const std::string& line) { return line.size() > 1 && line[1] == '.'; }

}  // namespace

std::string UploadCommandPrefix(FirmwareCommand command) { return std::string("%") + CommandCode(command) + "="; }
std::string VerificationQuery(FirmwareCommand command) { return std::string("%") + CommandCode(command) + "?"; }

std::string FormatUploadSpeed(double kib_per_second, const std::string& unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", kib_per_second);
  return text + unit;
}

std::string FormatUploadTimeLeft(double seconds, const std::string& unit) {
  // nearbyint rounds in the current mode, which is to nearest with halves to even.
  return std::to_string(static_cast<long long>(std::nearbyint(seconds))) + unit;
}

FirmwareUpload::FirmwareUpload(FirmwareUploadDeps deps)
    : deps_(deps), link_(deps.port, deps.settings, deps.dialogs, deps.catalogue, deps.repaint) {}

FirmwareUpload::~FirmwareUpload() { deps_.link.SetClient(ReplyRoute::FirmwareUpload, nullptr); }

void FirmwareUpload::ConnectToLink() { deps_.link.SetClient(ReplyRoute::FirmwareUpload, this); }

FirmwareCommand FirmwareUpload::command() const {
  if (deps_.settings.FirmComando2) return FirmwareCommand::PL;
  if (deps_.settings.FirmComando3) return FirmwareCommand::FL;
  return FirmwareCommand::DL;
}

void FirmwareUpload::ChooseCommand(FirmwareCommand command) {
  deps_.settings.FirmComando1 = command == FirmwareCommand::DL;
  deps_.settings.FirmComando2 = command == FirmwareCommand::PL;
  deps_.settings.FirmComando3 = command == FirmwareCommand::FL;
}

void FirmwareUpload::ChooseAddress(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kAddressItems))) return;
  deps_.settings.FirmDireccion = index;
  ChooseCommand(kAddressItems[index].command);
  deps_.settings.Fase1y2 = kAddressItems[index].two_phase;
}

std::string FirmwareUpload::AddressText() const {
  if (!address_override_.empty()) return address_override_;
  const int index = deps_.settings.FirmDireccion;
  // An index outside the list selects no item: the command then carries no address, and the
  // decoder refuses it.
  if (index < 0 || index >= static_cast<int>(kFirmwareAddresses.size())) return std::string();
  return std::string(kFirmwareAddresses[static_cast<std::size_t>(index)]);
}

FirmwareSource FirmwareUpload::source() const {
  return deps_.settings.UsarFirmPsFlash ? FirmwareSource::ChannelList : FirmwareSource::File;
}

void FirmwareUpload::ChooseSource(FirmwareSource source) {
  deps_.settings.UsarFirmPsFlash = source == FirmwareSource::ChannelList;
  deps_.settings.UsarFirmPsArchivo = source == FirmwareSource::File;
}

void FirmwareUpload::Send() {
  if (running_) return;
  if (source() == FirmwareSource::ChannelList) {
    switch (deps_.channel_list.ChannelListState()) {
      case ChannelListSource::State::RamTable:
        deps_.dialogs.ShowError(deps_.catalogue.Text(Key::RamListHasNoTransponders));
        return;
      case ChannelListSource::State::NothingLoaded:
        deps_.dialogs.ShowError(deps_.catalogue.Text(Key::NoChannelListLoaded));
        return;
      case ChannelListSource::State::FlashTable:
        Start(deps_.channel_list.BuildFlashImageBytes());
        return;
    }
  }
  const auto choice = deps_.file_dialogs.Open(deps_.catalogue.Text(Key::FirmwareFileFilter), 1);
  if (!choice) return;
  std::string bytes;
  Message error;
  if (!ReadWholeFile(choice->path, bytes, error)) {
    deps_.dialogs.ShowError(deps_.catalogue.Text(Key::FileInUse));
    return;
  }
  Start(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void FirmwareUpload::Start(std::vector<std::uint8_t> bytes) {
  if (running_) return;
  buffer_ = std::move(bytes);
  deps_.work_tabs.DisableWorkTabs();
  deps_.link.SetOperationKind(OperationKind::FirmwareUpload);
  running_ = true;
  phase_ = 0;
  error_count_ = 0;
  bytes_sent_ = 0;
  outcome_ = UploadOutcome::None;
  command_in_use_ = command();
  address_ = AddressText();
  target_ = static_cast<std::uint32_t>(HexToInt64(address_));

  status_ = FirmwareStatus{};
  status_.task = deps_.catalogue.Text(Key::TaskSending);
  status_.address = address_;
  status_.errors = "0";
  status_.progress_max = buffer_.size();
  Refresh();

  std::string command = UploadCommandPrefix(command_in_use_) + address_ + IntToHex(buffer_.size(), 8);
  command = AppendByteSum(command, buffer_.data(), buffer_.size());
  deps_.link.SendCommand(AppendCommandChecksum(command));
}

void FirmwareUpload::OnLine(const std::string& line) {
  deps_.firmware_log.Append(line);
  deps_.terminal_log.Append(line);
  // A line after the upload ended (the loader's own report when the query was answered first)
  // is only logged: it must not end, or show the result of, an upload that is over.
  if (!running_) return;
  // The window host may deliver serial data at a refresh point of the data phase (not every
  // event dispatcher can hold it back): the line waits until the phase it belongs to.
  if (in_data_phase_) {
    deferred_.push_back(line);
    return;
  }
  HandleLine(line);
}

void FirmwareUpload::HandleLine(const std::string& line) {
  switch (phase_) {
    case 0:
      if (Accepts(line)) {
        RunDataPhase();
        return;
      }
      ++error_count_;
      deps_.dialogs.ShowError(deps_.catalogue.Text(Key::UploadRefused));
      End(UploadOutcome::Refused);
      return;
    case 1:
      phase_ = 2;
      SendVerificationQuery();
      return;
    default:
      if (Accepts(line)) {
        deps_.dialogs.ShowInformation(deps_.catalogue.Text(Key::UploadSucceeded));
        End(UploadOutcome::Succeeded);
      } else {
        deps_.dialogs.ShowError(deps_.catalogue.Text(Key::UploadFailed));
        End(UploadOutcome::DecoderReportedFailure);
      }
      return;
  }
}

void FirmwareUpload::OnReplyTimeout() {
  if (!running_) return;
  switch (phase_) {
    case 0:
      Log(deps_.catalogue.Text(Key::NoReply));
      deps_.dialogs.ShowError(deps_.link.NoReplyDialogText());
      break;
    case 1:
      Log(deps_.catalogue.Text(Key::NoReplySecondPhase));
      deps_.dialogs.ShowError(deps_.catalogue.Text(Key::NoReplySecondPhase));
      break;
    default:
      Log(deps_.catalogue.Text(Key::NoReplyVerifyPhase));
      deps_.dialogs.ShowError(deps_.catalogue.Text(Key::NoReplyVerifyPhase));
      break;
  }
  End(UploadOutcome::TimedOut);
}

void FirmwareUpload::SendVerificationQuery() {
  deps_.port.DelayMs(static_cast<std::uint32_t>(deps_.settings.RetardoVerificacion));
  deps_.link.SendCommand(AppendCommandChecksum(VerificationQuery(command_in_use_)));
}

void FirmwareUpload::Refresh() {
  status_changed.Emit();
  if (deps_.repaint != nullptr) deps_.repaint->ShowProgressNow();
}

void FirmwareUpload::RunDataPhase() {
  in_data_phase_ = true;
  DataPhase();
  in_data_phase_ = false;
  std::vector<std::string> lines;
  lines.swap(deferred_);
  for (const auto& line : lines)
    if (running_) HandleLine(line);
}

void FirmwareUpload::DataPhase() {
  const Settings& s = deps_.settings;
  const MessageCatalogue& text = deps_.catalogue;
  const std::uint64_t count = buffer_.size();
  std::uint64_t i = 0;
  bool recovery_failed = false;
  {
    PortOperation operation(deps_.port);
    if (!operation.ok()) {
      deps_.dialogs.ShowError(operation.error());
      End(UploadOutcome::PortFailed);
      return;
    }
    Log(text.Text(Key::OpeningLpt));
    link_.OpenLink();
    Log(text.Text(Key::LinkStateAfterOpening) + link_.LinkState());
    if (link_.LinkState() == "DNA" || link_.LinkState() == "DA") {
      if (!link_.CloseLink()) Log(text.Text(Key::Termination1Failed));
    }
    Log(text.Text(Key::LinkStateNow) + link_.LinkState());
    Log(text.Text(Key::SendingFile));
    deps_.port.DelayMs(static_cast<std::uint32_t>(s.RetardoComienzo));

    Clock& clock = deps_.port.clock();
    double speed = 0;  // KiB per second, kept from one refresh point to the next
    const std::uint64_t start = clock.NowMs();
    const bool show_progress = s.Progreso;
    const auto gap = static_cast<std::uint32_t>(s.RetardoEntreBytes);
    while (i < count && error_count_ < kErrorLimit && !recovery_failed) {
      const ByteResult result = link_.SendLinkByte(buffer_[i]);
      ++i;
      if (show_progress && i % kProgressStep == 0) {
        const std::uint64_t elapsed = clock.NowMs() - start;
        if (elapsed != 0) speed = (static_cast<double>(i) / 1024.0) / (static_cast<double>(elapsed) / 1000.0);
        status_.speed = FormatUploadSpeed(speed, text.Text(Key::KilobytesPerSecond));
        if (speed != 0)
          status_.time_left =
              FormatUploadTimeLeft(static_cast<double>(count - i) / (speed * 1024.0), text.Text(Key::Seconds));
        status_.progress = i;
        status_.address = IntToHex(static_cast<std::uint32_t>(target_ + i), 8);
        Refresh();
      } else if (i % kProgressStep == 0 && deps_.repaint != nullptr) {
        // No labels change, but the window host still gets its chance to keep the window alive.
        deps_.repaint->ShowProgressNow();
      }
      if (gap > 0) deps_.port.DelayCycles(gap);
      if (result != ByteResult::Sent) {
        --i;  // the same byte goes again
        ++error_count_;
        status_.address = IntToHex(static_cast<std::uint32_t>(target_ + i), 8);
        status_.errors = std::to_string(error_count_);
        status_.time_left = "0 " + text.Text(Key::Seconds);
        Refresh();
        Log(text.Text(Key::ErrorAtPosition) + std::to_string(i) + text.Text(Key::CorrectingTheError));
        recovery_failed = link_.RecoverLink();
      }
    }
    bytes_sent_ = i;
    status_.progress = i;
    status_.address = IntToHex(static_cast<std::uint32_t>(target_ + i - (i > 0 ? 1 : 0)), 8);
    status_changed.Emit();
    if (recovery_failed) Log(text.Text(Key::RecoveryFailed));
    link_.Negotiate();
    Log(text.Text(Key::ClosingLpt));
    if (!link_.CloseLink()) Log(text.Text(Key::Termination2Failed));
  }  // the permission is given back here

  if (error_count_ >= kErrorLimit || recovery_failed) {
    End(UploadOutcome::Abandoned);
    return;
  }
  if (s.Fase1y2) {
    Log(text.Text(Key::AwaitingDecoder));
    phase_ = 1;
    deps_.link.RestartReplyTimer(kEndOfProgrammingWaitMs);
  } else {
    phase_ = 2;
    SendVerificationQuery();
  }
}

void FirmwareUpload::End(UploadOutcome outcome) {
  status_ = FirmwareStatus{};
  status_.progress_max = buffer_.size();
  running_ = false;
  outcome_ = outcome;
  buffer_.clear();
  buffer_.shrink_to_fit();  // TransferBuffer is released
  deps_.work_tabs.EnableWorkTabs();
  status_changed.Emit();
  finished.Emit(outcome);
}

}  // namespace tevarro
