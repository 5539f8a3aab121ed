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

// What choosing each item of the address list selects, in the list's order.
constexpr FirmwareAddressItem kAddressItems[] = {
    {0x7FE00000u, FirmwareCommand::DL, true},
    {0x7FF80000u, FirmwareCommand::FL, false},
    {0xFFF90000u, FirmwareCommand::FL, false},
    {0xFFF82000u, FirmwareCommand::PL, false},
};
// The two sizes must agree before the check below, which uses one index for both lists.
static_assert(std::size(kAddressItems) == kFirmwareAddresses.size());

// Parses each text of the address list as hexadecimal at compile time and compares it with the
// item at the same index. "7F" gives 7 * 16 + 15 = 127. Only digits and capital letters are read
// correctly, so the list's texts must stay in capitals.
constexpr bool ItemsMatchTheList() {
  for (std::size_t i = 0; i < std::size(kAddressItems); ++i) {
    std::uint32_t value = 0;
    for (char c : kFirmwareAddresses[i]) value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    if (value != kAddressItems[i].address) return false;
  }
  return true;
}
// The page hands over a bare index, so a reordered list would otherwise send an image to another
// item's address.
static_assert(ItemsMatchTheList(), "the items' addresses are the list's texts");

// DL leaves the switch and shares the last return, so a value outside the enumeration yields "DL"
// too, never a null pointer.
const char* CommandCode(FirmwareCommand command) {
  switch (command) {
    case FirmwareCommand::PL: return "PL";
    case FirmwareCommand::FL: return "FL";
    case FirmwareCommand::DL: break;
  }
  return "DL";
}

// Only the second character decides. A line of one character or none counts as a refusal, and the
// size test keeps the index in range.
bool Accepts(const std::string& line) { return line.size() > 1 && line[1] == '.'; }

}  // namespace

// The dialogs of the parallel link during the data phase (its negotiation failures): shown through
// the upload's context, and so kept in its result.
class FirmwareUpload::PhaseDialogs final : public DialogHost {
 public:
  // Only the reference is stored: at this point the upload is still being constructed and its
  // context and result do not exist yet.
  explicit PhaseDialogs(FirmwareUpload& upload) : upload_(upload) {}
  using DialogHost::ShowError;
  using DialogHost::ShowInformation;
  void ShowError(const Message& text) override { ReportError(Ctx(), upload_.result_, text); }
  void ShowInformation(const Message& text) override { ReportInformation(Ctx(), upload_.result_, text); }
  void Beep() override { Ctx().dialogs.Beep(); }
  std::optional<FileChoice> ChooseOpenFile(const std::string& filter, const std::string& dir, int index) override {
    return Ctx().dialogs.ChooseOpenFile(filter, dir, index);
  }
  std::optional<FileChoice> ChooseSaveFile(const std::string& filter, const std::string& dir, const std::string& name,
                                           int index) override {
    return Ctx().dialogs.ChooseSaveFile(filter, dir, name, index);
  }
  std::string ClipboardText() override { return Ctx().dialogs.ClipboardText(); }
  void SetClipboardText(const std::string& text) override { Ctx().dialogs.SetClipboardText(text); }

 private:
  // The context is empty until the first Start, so these dialogs may be used only once an upload
  // has begun.
  OperationContext& Ctx() { return *upload_.ctx_; }
  FirmwareUpload& upload_;
};

std::string UploadCommandPrefix(FirmwareCommand command) { return std::string("%") + CommandCode(command) + "="; }
std::string VerificationQuery(FirmwareCommand command) { return std::string("%") + CommandCode(command) + "?"; }

const FirmwareAddressItem* FirmwareAddressItemAt(int index) {
  // The size is cast to int so that a negative index is compared as negative and refused, not
  // turned into a huge unsigned number.
  if (index < 0 || index >= static_cast<int>(std::size(kAddressItems))) return nullptr;
  return &kAddressItems[index];
}

const FirmwareAddressItem* FirmwareAddressItemFor(std::uint32_t address) {
  for (const auto& item : kAddressItems)
    if (item.address == address) return &item;
  return nullptr;
}

Message FirmwareFileError(const Message& error, ReadFailure failure) {
  // The page's words are for a file another program holds open; a file that is too large, a
  // folder or a failing read is said as what it is.
  return failure == ReadFailure::CannotOpen ? Message(Key::FileInUse) : error;
}

// Turns the saved choices into a request. The caller adds what the settings do not hold, such as
// the job it runs within.
FirmwareUploadRequest UploadRequestFromSettings(const Settings& s, std::vector<std::uint8_t> bytes) {
  FirmwareUploadRequest request;
  request.bytes = std::move(bytes);
  // PL is tested first, then FL, and DL is the fallback when neither flag is set. command() uses
  // the same precedence; the two must change together, or the page would show one command and send
  // another.
  request.command = s.FirmComando2 ? FirmwareCommand::PL : s.FirmComando3 ? FirmwareCommand::FL : FirmwareCommand::DL;
  // An index outside the list selects no item: the command then carries no address.
  if (const FirmwareAddressItem* item = FirmwareAddressItemAt(s.FirmDireccion)) request.target = item->address;
  request.two_phase = s.Fase1y2;
  request.show_progress = s.Progreso;
  return request;
}

// One decimal is kept: 11.999 is shown as 12.0.
Message FormatUploadSpeed(double kib_per_second) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", kib_per_second);
  return Message::Raw(text) + Key::KilobytesPerSecond;
}

// With that rounding 2.5 gives 2 and 3.5 gives 4.
Message FormatUploadTimeLeft(double seconds) {
  // nearbyint rounds in the current mode, which is to nearest with halves to even.
  return Message::Raw(std::to_string(static_cast<long long>(std::nearbyint(seconds)))) + Key::Seconds;
}

// The link is handed the dialogs by reference, so they must be built first. The order of the
// members in the class ensures that, not the order written here.
FirmwareUpload::FirmwareUpload(FirmwareUploadDeps deps)
    : deps_(deps),
      phase_dialogs_(std::make_unique<PhaseDialogs>(*this)),
      link_(deps.port, deps.settings, *phase_dialogs_, nullptr) {}

// The client is withdrawn first so that the link cannot call an object that is gone. An upload
// still under way gives back its hold on the links, but finished is not emitted for it.
FirmwareUpload::~FirmwareUpload() {
  deps_.link.SetClient(ReplyRoute::FirmwareUpload, nullptr);
  if (running_ && ctx_) ctx_->busy.Release(BusyOwner::FirmwareUpload);
}

void FirmwareUpload::ConnectToLink() { deps_.link.SetClient(ReplyRoute::FirmwareUpload, this); }

FirmwareCommand FirmwareUpload::command() const {
  if (deps_.settings.FirmComando2) return FirmwareCommand::PL;
  if (deps_.settings.FirmComando3) return FirmwareCommand::FL;
  return FirmwareCommand::DL;
}

// All three flags are written, so exactly one is set afterwards.
void FirmwareUpload::ChooseCommand(FirmwareCommand command) {
  deps_.settings.FirmComando1 = command == FirmwareCommand::DL;
  deps_.settings.FirmComando2 = command == FirmwareCommand::PL;
  deps_.settings.FirmComando3 = command == FirmwareCommand::FL;
}

// Index 0 selects 0x7FE00000 with DL and two phases; index 3 selects 0xFFF82000 with PL and one.
// An index outside the list changes nothing. The command can still be changed on its own
// afterwards.
void FirmwareUpload::ChooseAddress(int index) {
  const FirmwareAddressItem* item = FirmwareAddressItemAt(index);
  if (item == nullptr) return;
  deps_.settings.FirmDireccion = index;
  ChooseCommand(item->command);
  deps_.settings.Fase1y2 = item->two_phase;
}

FirmwareSource FirmwareUpload::source() const {
  return deps_.settings.UsarFirmPsFlash ? FirmwareSource::ChannelList : FirmwareSource::File;
}

// source() reads only the first flag; the second is kept as its opposite.
void FirmwareUpload::ChooseSource(FirmwareSource source) {
  deps_.settings.UsarFirmPsFlash = source == FirmwareSource::ChannelList;
  deps_.settings.UsarFirmPsArchivo = source == FirmwareSource::File;
}

bool FirmwareUpload::Send(OperationContext& ctx) {
  FirmwareUploadResult refused;
  // Tested before the list is rebuilt or a dialog opens. The refusal is shown but not stored,
  // because result_ belongs to the upload under way.
  if (running_) {
    ReportError(ctx, refused, BusyRefusal(ctx.busy.holder()));
    return false;
  }
  if (source() == FirmwareSource::ChannelList) {
    // Each state returns, so only the file source reaches the open dialog below.
    switch (deps_.channel_list.ChannelListState()) {
      case ChannelListSource::State::RamTable:
        ReportError(ctx, refused, Key::RamListHasNoTransponders);
        result_ = refused;
        return false;
      case ChannelListSource::State::NothingLoaded:
        ReportError(ctx, refused, Key::NoChannelListLoaded);
        result_ = refused;
        return false;
      case ChannelListSource::State::FlashTable:
        return Start(UploadRequestFromSettings(deps_.settings, deps_.channel_list.BuildFlashImageBytes()), ctx);
    }
  }
  const auto choice = deps_.file_dialogs.Open(deps_.catalogue.Text(Key::FirmwareFileFilter), 1);
  // Cancelling the dialog is no error: nothing is reported and the last result stays.
  if (!choice) return false;
  std::string bytes;
  Message error;
  ReadFailure failure = ReadFailure::None;
  if (!ReadWholeFile(choice->path, bytes, error, kDefaultMaxReadBytes, &failure)) {
    ReportError(ctx, refused, FirmwareFileError(error, failure));
    result_ = refused;
    return false;
  }
  return Start(UploadRequestFromSettings(deps_.settings, std::vector<std::uint8_t>(bytes.begin(), bytes.end())), ctx);
}

// The sum is cut to 32 bits, so it wraps past the top: target 0xFFF90000 with offset 0x70000 shows
// address zero. Without a target the text is empty.
Message FirmwareUpload::AddressText(std::uint64_t offset) const {
  if (!request_.target) return Message();
  return Message::Raw(IntToHex(static_cast<std::uint32_t>(*request_.target + offset), 8));
}

// Takes the links, resets the state and sends the announcement, then returns. The rest is driven
// by OnLine and OnReplyTimeout, and each path out of a started upload goes through End.
bool FirmwareUpload::Start(FirmwareUploadRequest request, OperationContext& ctx) {
  FirmwareUploadResult result;
  result.total = request.bytes.size();
  // Nothing has been sent yet, so a refused start reports byte 0 as the first one missing.
  result.first_not_done = 0;
  if (running_ || !ctx.busy.TryTake(BusyOwner::FirmwareUpload, request.within)) {
    ReportError(ctx, result, BusyRefusal(ctx.busy.holder()));
    // A second start must not overwrite the record of the upload that is running.
    if (!running_) result_ = result;
    return false;
  }
  if (!request.target) {
    // A hand-edited FirmDireccion outside the list selects no address; the loader command would
    // go out without one and the loader would take the image to wherever it defaults.
    ctx.busy.Release(BusyOwner::FirmwareUpload);
    ReportError(ctx, result, OwnText::UploadNoTarget);
    result_ = result;
    return false;
  }
  // The context is kept because replies and time-outs arrive after this call has returned and
  // report through it.
  ctx_.emplace(ctx);
  result_ = result;
  request_ = std::move(request);
  // The kind and the running flag are set before the command goes out, so that whatever the link
  // reports about it finds the upload ready.
  deps_.link.SetOperationKind(OperationKind::FirmwareUpload);
  running_ = true;
  phase_ = 0;
  error_count_ = 0;

  status_ = FirmwareStatus{};
  status_.task = Message(Key::TaskSending);
  status_.address = AddressText(0);
  status_.errors = Message::Raw("0");
  status_.progress_max = request_.bytes.size();
  Refresh();

  const std::string address = request_.target ? IntToHex(*request_.target, 8) : std::string();
  // The prefix is followed by address and length in eight digits each, so 4096 bytes at 0x7FE00000
  // give "%DL=", "7FE00000" and "00001000". The byte sum comes next, and the command checksum
  // last, over the finished text.
  std::string command = UploadCommandPrefix(request_.command) + address + IntToHex(request_.bytes.size(), 8);
  command = AppendByteSum(command, request_.bytes.data(), request_.bytes.size());
  deps_.link.SendCommand(AppendCommandChecksum(command));
  return true;
}

// Every line is logged first, whatever becomes of it afterwards.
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

// Phase 0 awaits the answer to the announcement, phase 1 the end of programming, and phase 2 the
// answer to the verification query.
void FirmwareUpload::HandleLine(const std::string& line) {
  switch (phase_) {
    case 0:
      if (Accepts(line)) {
        // The whole transfer runs inside this call. When it returns, the upload has ended or moved
        // on to a later phase.
        RunDataPhase();
        return;
      }
      ++error_count_;
      ReportError(*ctx_, result_, Key::UploadRefused);
      End(Outcome::Failed, UploadEnding::Refused);
      return;
    case 1:
      // Any line counts as the end of programming; its content is not examined. The phase moves on
      // before the query is sent, so the next line is judged as its answer.
      phase_ = 2;
      SendVerificationQuery();
      return;
    default:
      if (Accepts(line)) {
        ReportInformation(*ctx_, result_, Key::UploadSucceeded);
        End(Outcome::Done, UploadEnding::Succeeded);
      } else {
        ReportError(*ctx_, result_, Key::UploadFailed);
        End(Outcome::Failed, UploadEnding::DecoderReportedFailure);
      }
      return;
  }
}

// The phase selects the message. No query or byte is sent again: a time-out ends the upload.
void FirmwareUpload::OnReplyTimeout() {
  if (!running_) return;
  switch (phase_) {
    case 0:
      Log(Key::NoReply);
      ReportError(*ctx_, result_, deps_.link.NoReplyDialogText());
      break;
    case 1:
      Log(Key::NoReplySecondPhase);
      ReportError(*ctx_, result_, Key::NoReplySecondPhase);
      break;
    default:
      Log(Key::NoReplyVerifyPhase);
      ReportError(*ctx_, result_, Key::NoReplyVerifyPhase);
      break;
  }
  End(Outcome::Failed, UploadEnding::TimedOut);
}

// False means no upload was running and nothing was shown. The upload itself goes on after the
// report.
bool FirmwareUpload::ShowLinkError(const Message& reason) {
  if (!running_) return false;
  ReportError(*ctx_, result_, reason);
  return true;
}

// The wait comes before the query, from RetardoVerificacion. The command outlives the data phase,
// since End clears only the bytes.
void FirmwareUpload::SendVerificationQuery() {
  deps_.port.DelayMs(static_cast<std::uint32_t>(deps_.settings.RetardoVerificacion));
  deps_.link.SendCommand(AppendCommandChecksum(VerificationQuery(request_.command)));
}

// Listeners take over the new values first, then the repaint shows them.
void FirmwareUpload::Refresh() {
  status_changed.Emit();
  if (ctx_) ctx_->repaint.ShowProgressNow();
}

void FirmwareUpload::RunDataPhase() {
  in_data_phase_ = true;
  DataPhase();
  in_data_phase_ = false;
  // The held lines are replayed in order, once the phase is settled. In a two-phase upload the
  // first one triggers the query and a second would be taken as its answer. Lines left after the
  // upload has ended are dropped.
  std::vector<std::string> lines;
  lines.swap(deferred_);
  for (const auto& line : lines)
    if (running_) HandleLine(line);
}

void FirmwareUpload::DataPhase() {
  const Settings& s = deps_.settings;
  OperationContext& ctx = *ctx_;
  const std::vector<std::uint8_t>& buffer = request_.bytes;
  const std::uint64_t count = buffer.size();
  // Both the number of bytes sent and the index of the next one.
  std::uint64_t i = 0;
  bool recovery_failed = false;
  bool stopped = false;
  link_.ReportTo(*phase_dialogs_, &ctx.repaint);
  {
    // Permission lasts for this block only, so the port is given back before a closing error is
    // shown or the decoder's reply is awaited.
    PortOperation operation(deps_.port);
    if (!operation.ok()) {
      ReportError(ctx, result_, operation.error());
      End(Outcome::Failed, UploadEnding::PortFailed);
      return;
    }
    Log(Key::OpeningLpt);
    link_.OpenLink();
    Log(Message(Key::LinkStateAfterOpening) + link_.LinkState());
    // In either of these states the link is closed again before the transfer. A failed close is
    // only logged and the phase goes on.
    if (link_.LinkState() == "DNA" || link_.LinkState() == "DA") {
      if (!link_.CloseLink()) Log(Key::Termination1Failed);
    }
    Log(Message(Key::LinkStateNow) + link_.LinkState());
    link_.ReleaseInterfaceReset();
    Log(Key::SendingFile);
    deps_.port.DelayMs(static_cast<std::uint32_t>(s.RetardoComienzo));

    Clock& clock = deps_.port.clock();
    double speed = 0;  // KiB per second, kept from one refresh point to the next
    // Taken after the starting delay, so that the delay does not lower the speed shown.
    const std::uint64_t start = clock.NowMs();
    const bool show_progress = request_.show_progress;
    const auto gap = static_cast<std::uint32_t>(s.RetardoEntreBytes);
    // A stop is taken between two bytes only, so the loader never sees half a handshake.
    while (i < count && error_count_ < kErrorLimit && !recovery_failed && !(stopped = ctx.stop.Requested())) {
      // The byte is counted before its result is examined; a failure takes the count back below.
      const ByteResult result = link_.SendLinkByte(buffer[i]);
      ++i;
      if (show_progress && i % kProgressStep == 0) {
        const std::uint64_t elapsed = clock.NowMs() - start;
        // No time elapsed keeps the former speed and avoids dividing by zero. With 12287 bytes
        // after 1000 ms the speed is about 12.0, and another 12287 bytes would leave 1 second.
        if (elapsed != 0) speed = (static_cast<double>(i) / 1024.0) / (static_cast<double>(elapsed) / 1000.0);
        status_.speed = FormatUploadSpeed(speed);
        if (speed != 0) status_.time_left = FormatUploadTimeLeft(static_cast<double>(count - i) / (speed * 1024.0));
        status_.progress = i;
        status_.address = AddressText(i);
        Refresh();
      } else if (i % kProgressStep == 0) {
        // No labels change, but the window host still gets its chance to keep the window alive.
        ctx.repaint.ShowProgressNow();
      }
      // The pause follows a failed byte as well as a sent one.
      if (gap > 0) deps_.port.DelayCycles(gap);
      if (result != ByteResult::Sent) {
        --i;  // the same byte goes again
        // Failures add up over the whole upload and are not reset by a byte that succeeds, so the
        // limit is 100 in total, not 100 for one byte.
        ++error_count_;
        status_.address = AddressText(i);
        status_.errors = Message::Raw(std::to_string(error_count_));
        status_.time_left = Message::Raw("0 ") + Key::Seconds;
        Refresh();
        Log(Message(Key::ErrorAtPosition) + std::to_string(i) + Key::CorrectingTheError);
        // RecoverLink returns true when the recovery failed, which ends the loop.
        recovery_failed = link_.RecoverLink();
      }
    }
    result_.done = i;
    status_.progress = i;
    // Shows the address of the last byte sent: 4096 bytes from 0x7FE00000 end at 7FE00FFF. With
    // none sent, the start address is shown.
    status_.address = AddressText(i - (i > 0 ? 1 : 0));
    status_changed.Emit();
    if (recovery_failed) Log(Key::RecoveryFailed);
    // The loop's every exit passes through here, so the link is negotiated and closed after a stop
    // or a failure too.
    link_.Negotiate();
    Log(Key::ClosingLpt);
    if (!link_.CloseLink()) Log(Key::Termination2Failed);
  }  // the permission is given back here

  // Every way the data phase is given up says so: the log alone, with its failure positions,
  // does not tell a script (or a technician looking away) that the upload is over.
  if (recovery_failed) {
    ReportError(ctx, result_, Message(OwnText::UploadRecoveryAbandoned, {std::to_string(i), std::to_string(count)}));
    End(Outcome::Failed, UploadEnding::Abandoned);
    return;
  }
  // Tested after the failed recovery, so a last permitted failure whose recovery also fails is
  // reported as the latter. Each failure takes its byte back, so i is below count here.
  if (error_count_ >= kErrorLimit) {
    ReportError(ctx, result_,
                Message(OwnText::UploadAbandoned,
                        {std::to_string(error_count_), std::to_string(i), std::to_string(count)}));
    End(Outcome::Failed, UploadEnding::Abandoned);
    return;
  }
  // The loop asks for a stop only while bytes remain. A request made after the last byte is not
  // seen here, and the upload goes on to its verification.
  if (stopped) {
    ReportError(ctx, result_,
                Message(OwnText::UploadStopped, {std::to_string(i), std::to_string(count), AddressText(i)}));
    End(Outcome::Cancelled, UploadEnding::Stopped);
    return;
  }
  if (request_.two_phase) {
    Log(Key::AwaitingDecoder);
    phase_ = 1;
    // Nothing is sent in this phase, so the timer is restarted by hand, with 75 seconds for the
    // decoder to finish programming.
    deps_.link.RestartReplyTimer(kEndOfProgrammingWaitMs);
  } else {
    phase_ = 2;
    SendVerificationQuery();
  }
}

// The order matters: the size is read before the bytes are released, and the upload is no longer
// running and has given up the links before the signals go out, so a listener may start the next
// one.
void FirmwareUpload::End(Outcome outcome, UploadEnding ending) {
  status_ = FirmwareStatus{};
  status_.progress_max = request_.bytes.size();
  running_ = false;
  result_.outcome = outcome;
  result_.ending = ending;
  // If all bytes went out, no position is named, even when the verification failed: outcome and
  // ending carry that.
  if (result_.done < result_.total) {
    result_.first_not_done = result_.done;
  } else {
    result_.first_not_done.reset();
  }
  request_.bytes.clear();
  request_.bytes.shrink_to_fit();  // TransferBuffer is released
  ctx_->busy.Release(BusyOwner::FirmwareUpload);
  status_changed.Emit();
  // Listeners get a copy, because one that starts another upload overwrites result_ while the
  // signal is still being delivered.
  const FirmwareUploadResult result = result_;
  finished.Emit(result);
}

}  // namespace tevarro
