// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Recibir", "Enviar" and "Verificar" of the "Eeprom" page: the EEPROM moves one 16-byte row per
// command through the serial link, each reply bringing the next command, with a retry limit per
// row, speed and time remaining in the status group " Estado ".
#include <cstdint>
#include <string>

#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_image.h"
#include "serial/serial_client.h"
#include "serial/serial_link.h"
#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"
#include "shell/timer.h"
#include "shell/work_tabs.h"

namespace tevarro {

// The " Longitud " choice.
enum class EepromLength { All, Low, SelectedRow };
enum class EepromDirection { Read, Write, Verify };
enum class TransferOutcome { None, Success, RetryLimit, TimedOut };

// The values of the status group and the progress bar.
struct EepromStatus {
  std::string task;
  std::string address;
  std::string errors;
  std::string speed;
  std::string time_left;
  int progress = 0;
  int progress_max = 127;
};

struct EepromTransferDeps {
  SerialLink& link;
  EepromImage& image;
  EepromFields& fields;
  LogView& eeprom_log;
  LogView& terminal_log;
  DialogHost& dialogs;
  const MessageCatalogue& catalogue;
  WorkTabs& work_tabs;
  Clock& clock;
};

class EepromTransfer final : public SerialClient {
 public:
  static constexpr int kRetryLimit = 10;

  explicit EepromTransfer(EepromTransferDeps deps);

  // Becomes the client of the three EEPROM routes.
  void ConnectToLink();
  ~EepromTransfer() override;
  EepromTransfer(const EepromTransfer&) = delete;
  EepromTransfer& operator=(const EepromTransfer&) = delete;

  EepromLength length() const { return length_; }
  void SetLength(EepromLength length) { length_ = length; }

  // "Recibir": no image check, a read fills the image.
  void StartRead() { Start(EepromDirection::Read); }
  // "Enviar": the image must be valid first.
  void StartWrite() { Start(EepromDirection::Write); }
  // "Verificar": the image must be valid first; results go to EepromLog.
  void StartVerify() { Start(EepromDirection::Verify); }
  void Start(EepromDirection direction);

  // A reply of one of the EEPROM routes (carriage return included); the current kind's route
  // says whether it answers a read, a write or a verify.
  void OnLine(const std::string& line) override;
  // The status shows the address of the row whose command goes out.
  void OnBeforeSend(const std::string& command) override;
  // The EEPROM time-out branch: status and progress cleared, the transfer abandoned; the link
  // logs the no-reply text and shows its dialog.
  void OnReplyTimeout() override;

  bool running() const { return running_; }
  std::uint8_t CurrentRow() const { return current_row_; }
  std::int32_t ErrorCount() const { return error_count_; }
  const EepromStatus& status() const { return status_; }
  TransferOutcome last_outcome() const { return outcome_; }
  // Rows of the last verify whose reply differed from the image.
  int differing_rows() const { return differing_rows_; }
  // The direction of the transfer running or run last.
  EepromDirection direction() const { return direction_; }

  Signal<> status_changed;
  // A transfer started: the hex editor page comes to the front.
  Signal<> show_hex_editor;
  // A transfer ended, by its last reply, the retry limit or the time-out.
  Signal<TransferOutcome> finished;
  // A verify's reply for a row differed from the image: the row and the 32 digits received.
  Signal<int, std::string> verify_row_differs;

 private:
  void OnReply(EepromDirection direction, const std::string& line);
  void SendCurrent();
  void UpdateSpeed();
  void Finish();
  void ClearStatus();

  EepromTransferDeps deps_;
  EepromLength length_ = EepromLength::All;
  EepromDirection direction_ = EepromDirection::Read;
  bool running_ = false;
  std::uint8_t current_row_ = 0;
  int start_row_ = 0;
  int end_row_ = 0;  // one past the last row of the transfer
  std::int32_t error_count_ = 0;
  std::uint32_t start_ticks_ = 0;
  int differing_rows_ = 0;
  TransferOutcome outcome_ = TransferOutcome::None;
  EepromStatus status_;
};

// "Velocidad": fixed notation, two decimals, at most five significant digits, then "b/s".
std::string FormatTransferSpeed(double bytes_per_second);

}  // namespace tevarro
