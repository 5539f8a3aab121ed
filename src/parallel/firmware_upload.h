// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Firmware (Paralelo+Serie)" upload: a loader command announces the image on the serial line
// (address, length, byte sum); on the decoder's acceptance the bytes go out over the parallel
// link inside the handling of that line; then the decoder reports the end of programming and
// answers the verification query, both on the serial line. Kind 4 of the serial link.
#include <cstdint>
#include <string>
#include <vector>

#include "parallel/parallel_link.h"
#include "parallel/port_access.h"
#include "serial/serial_client.h"
#include "serial/serial_link.h"
#include "shell/file_dialogs.h"
#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"
#include "shell/settings.h"
#include "shell/work_tabs.h"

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
enum class UploadOutcome { None, Succeeded, DecoderReportedFailure, Refused, PortFailed, Abandoned, TimedOut };

// The upload command and verification query of a loader command ("%DL=", "%DL?").
std::string UploadCommandPrefix(FirmwareCommand command);
std::string VerificationQuery(FirmwareCommand command);

// The values of the status group " Estado " and the progress bar.
struct FirmwareStatus {
  std::string task;
  std::string address;
  std::string errors;
  std::string speed;
  std::string time_left;
  std::uint64_t progress = 0;
  std::uint64_t progress_max = 0;
};

struct FirmwareUploadDeps {
  SerialLink& link;
  PortAccess& port;
  Settings& settings;
  LogView& firmware_log;
  LogView& terminal_log;
  DialogHost& dialogs;
  SharedFileDialogs& file_dialogs;
  const MessageCatalogue& catalogue;
  WorkTabs& work_tabs;
  ChannelListSource& channel_list;
  RepaintHost* repaint;  // may be null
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
  // The address the command carries: the list item, unless another was given (command line).
  std::string AddressText() const;
  void SetAddressOverride(std::string address_text) { address_override_ = std::move(address_text); }
  FirmwareSource source() const;
  void ChooseSource(FirmwareSource source);

  // "Enviar".
  void Send();
  // Starts with bytes already chosen (the file dialog's answer read, or the channel list built).
  void Start(std::vector<std::uint8_t> bytes);

  void OnLine(const std::string& line) override;
  // The firmware time-out branch: the message of the phase, then the upload ends.
  void OnReplyTimeout() override;

  bool running() const { return running_; }
  int FirmwarePhase() const { return phase_; }
  std::int32_t ErrorCount() const { return error_count_; }
  const FirmwareStatus& status() const { return status_; }
  UploadOutcome last_outcome() const { return outcome_; }
  // Bytes the last data phase sent (the loop index when it ended).
  std::uint64_t bytes_sent() const { return bytes_sent_; }
  const ParallelLink& parallel_link() const { return link_; }

  // The status group or the progress bar changed (also at every refresh point of the data phase).
  Signal<> status_changed;
  Signal<UploadOutcome> finished;

 private:
  void Log(const std::string& line) { deps_.firmware_log.Append(line); }
  void HandleLine(const std::string& line);
  void RunDataPhase();
  void DataPhase();
  void SendVerificationQuery();
  void Refresh();
  void End(UploadOutcome outcome);

  FirmwareUploadDeps deps_;
  ParallelLink link_;
  std::string address_override_;
  std::string address_;  // of the upload in progress
  std::uint32_t target_ = 0;
  std::vector<std::uint8_t> buffer_;  // TransferBuffer
  bool running_ = false;
  bool in_data_phase_ = false;
  std::vector<std::string> deferred_;  // lines that arrived during the data phase
  int phase_ = 0;
  std::int32_t error_count_ = 0;
  std::uint64_t bytes_sent_ = 0;
  FirmwareCommand command_in_use_ = FirmwareCommand::DL;
  UploadOutcome outcome_ = UploadOutcome::None;
  FirmwareStatus status_;
};

// "Velocidad": one decimal, then "Kb/seg" with no space.
std::string FormatUploadSpeed(double kib_per_second, const std::string& unit);
// "Tiempo rest.": whole seconds, halves to even, then "seg" with no space.
std::string FormatUploadTimeLeft(double seconds, const std::string& unit);

}  // namespace tevarro
