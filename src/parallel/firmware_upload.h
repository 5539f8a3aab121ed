// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Firmware (Paralelo+Serie)" upload: a loader command announces the image on the serial line
// (address, length, byte sum); on the decoder's acceptance the bytes go out over the parallel
// link inside the handling of that line; then the decoder reports the end of programming and
// answers the verification query, both on the serial line. Kind 4 of the serial link. The upload
// holds the decoder's links for its whole run; a stop request ends the data phase between two
// bytes, and the closing negotiation and termination still run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parallel/parallel_link.h"
#include "parallel/port_access.h"
#include "serial/serial_client.h"
#include "serial/serial_link.h"
#include "shell/file_dialogs.h"
#include "shell/log_view.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"
#include "shell/safe_file.h"
#include "shell/operation.h"
#include "shell/settings.h"

namespace tevarro {

// The channel list the "Tabla canales FLASH" source sends; the session answers from the tuning
// tables, so this subsystem needs no knowledge of their format.
class ChannelListSource {
 public:
  enum class State { FlashTable, RamTable, NothingLoaded };
  virtual ~ChannelListSource() = default;
  virtual State ChannelListState() const = 0;
  // Rebuilds the flash image from the tables; its bytes (MemoryImage's length of them).
  virtual std::vector<std::uint8_t> BuildFlashImageBytes() = 0;
};

enum class FirmwareCommand { DL, PL, FL };
enum class FirmwareSource { ChannelList, File };

// The upload command and verification query of a loader command ("%DL=", "%DL?").
std::string UploadCommandPrefix(FirmwareCommand command);
std::string VerificationQuery(FirmwareCommand command);

struct FirmwareUploadRequest {
  std::vector<std::uint8_t> bytes;
  FirmwareCommand command = FirmwareCommand::DL;
  // Where the loader puts the image. None: the command carries no address (a settings file whose
  // address index is outside the list), and the decoder refuses it.
  std::optional<std::uint32_t> target;
  bool two_phase = true;      // "Envío con fase 1 y 2": wait for the end of programming
  bool show_progress = true;  // "Mostrar Progreso"
  // The file the bytes were read from, for the confirmation; empty: the tuning page's channel list.
  std::string source_file;
  // The composed job this upload runs inside of, which holds the links already.
  BusyOwner within = BusyOwner::None;
};

// One item of the address list and what choosing it selects.
struct FirmwareAddressItem {
  std::uint32_t address;
  FirmwareCommand command;
  bool two_phase;
};
// The item at index of the list; null outside it.
const FirmwareAddressItem* FirmwareAddressItemAt(int index);
// The item whose address is address; null when the list has none.
const FirmwareAddressItem* FirmwareAddressItemFor(std::uint32_t address);

// The message for a firmware file that could not be read.
Message FirmwareFileError(const Message& error, ReadFailure failure);

// The request the page's choices (kept in the settings) make for bytes.
FirmwareUploadRequest UploadRequestFromSettings(const Settings& settings, std::vector<std::uint8_t> bytes);

// Why an upload ended, for the callers that need more than the outcome.
enum class UploadEnding {
  NotStarted,
  Succeeded,
  DecoderReportedFailure,
  Refused,    // the decoder did not accept the announcement
  PortFailed,  // the parallel port's permission was refused
  Abandoned,   // too many failed bytes, or a failed recovery
  TimedOut,
  Stopped,
};

// Counts in bytes: done the bytes the data phase sent, first_not_done the first byte not sent.
struct FirmwareUploadResult : Result {
  UploadEnding ending = UploadEnding::NotStarted;
};

// The values of the status group " Estado " and the progress bar; the page renders the texts.
struct FirmwareStatus {
  Message task;
  Message address;
  Message errors;
  Message speed;
  Message time_left;
  std::uint64_t progress = 0;
  std::uint64_t progress_max = 0;
};

struct FirmwareUploadDeps {
  SerialLink& link;
  PortAccess& port;
  Settings& settings;
  LogView& firmware_log;
  LogView& terminal_log;
  SharedFileDialogs& file_dialogs;
  const MessageCatalogue& catalogue;  // the file-type list of the open dialog
  ChannelListSource& channel_list;
};

class FirmwareUpload final : public SerialClient {
 public:
  static constexpr std::int32_t kErrorLimit = 100;
  static constexpr std::uint64_t kProgressStep = 12287;  // 0x2FFF bytes between label updates
  static constexpr int kEndOfProgrammingWaitMs = 75000;

  explicit FirmwareUpload(FirmwareUploadDeps deps);
  ~FirmwareUpload() override;
  FirmwareUpload(const FirmwareUpload&) = delete;
  FirmwareUpload& operator=(const FirmwareUpload&) = delete;

  // Becomes the client of the firmware-upload route.
  void ConnectToLink();

  // --- The page's choices (kept in the settings) ---
  FirmwareCommand command() const;
  void ChooseCommand(FirmwareCommand command);
  // An item of the address list: also selects its command and the two-phase option.
  void ChooseAddress(int index);
  FirmwareSource source() const;
  void ChooseSource(FirmwareSource source);

  // "Enviar": the data of the chosen source (the channel list rebuilt, or the file the open
  // dialog picks), sent with the page's choices. False when nothing started.
  bool Send(OperationContext& ctx);
  // Starts the upload; finished reports how it ended. False when it did not start (another
  // operation holds the links): said through ctx, nothing sent. A stop asked for before the
  // decoder's acceptance ends the data phase before its first byte.
  bool Start(FirmwareUploadRequest request, OperationContext& ctx);

  void OnLine(const std::string& line) override;
  // The firmware time-out branch: the message of the phase, then the upload ends.
  void OnReplyTimeout() override;
  bool ShowLinkError(const Message& reason) override;
  // "Tiempo rest." counts the wait for the decoder down (the end of programming may take more than
  // a minute), and shows the upload's time again after it.
  void OnReplyWait(int seconds_left) override;

  bool running() const { return running_; }
  int FirmwarePhase() const { return phase_; }
  std::int32_t ErrorCount() const { return error_count_; }
  const FirmwareStatus& status() const { return status_; }
  // The upload that ran or was refused last.
  const FirmwareUploadResult& last_result() const { return result_; }
  // The request of the upload that ran or was refused last (its bytes released once it ended).
  const FirmwareUploadRequest& last_request() const { return request_; }
  const ParallelLink& parallel_link() const { return link_; }

  // The status group or the progress bar changed (also at every refresh point of the data phase).
  Signal<> status_changed;
  Signal<const FirmwareUploadResult&> finished;

 private:
  class PhaseDialogs;

  void Log(const Message& line) { deps_.firmware_log.Append(line); }
  void HandleLine(const std::string& line);
  void RunDataPhase();
  void DataPhase();
  void SendVerificationQuery();
  void Refresh();
  void End(Outcome outcome, UploadEnding ending);
  Message AddressText(std::uint64_t offset) const;

  FirmwareUploadDeps deps_;
  std::unique_ptr<PhaseDialogs> phase_dialogs_;
  ParallelLink link_;
  std::optional<OperationContext> ctx_;
  FirmwareUploadRequest request_;  // its bytes are the TransferBuffer
  bool running_ = false;
  bool in_data_phase_ = false;
  std::vector<std::string> deferred_;  // lines that arrived during the data phase
  int phase_ = 0;
  std::int32_t error_count_ = 0;
  FirmwareUploadResult result_;
  FirmwareStatus status_;
  // The time left shown before a countdown took its place.
  std::optional<Message> time_left_before_wait_;
};

// "Velocidad" in KB/s, as every page shows it.
Message FormatUploadSpeed(double kib_per_second);
// "Tiempo rest.": whole seconds, rounded up.
Message FormatUploadTimeLeft(double seconds);

}  // namespace tevarro
