// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Recibir", "Enviar" and "Verificar" of the "Eeprom" page: the EEPROM moves one 16-byte row per
// command through the serial link, each reply bringing the next command, with a retry limit per
// row, speed and time remaining in the status group " Estado ". A transfer holds the decoder's
// links from its start to its end, and a stop request ends it between two rows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_image.h"
#include "serial/serial_client.h"
#include "serial/serial_link.h"
#include "shell/log_view.h"
#include "shell/observable.h"
#include "shell/operation.h"
#include "shell/timer.h"

namespace tevarro {

// The " Longitud " choice: the whole EEPROM, rows 00 to 0A (0x000-0x0AF), or one row.
enum class EepromLength { All, Low, SelectedRow };
enum class EepromDirection { Read, Write, Verify };

struct EepromTransferRequest {
  EepromDirection direction = EepromDirection::Read;
  EepromLength range = EepromLength::All;
  int row = 0;  // the EEPROM row (0x00-0x7F) of a SelectedRow transfer
  // The composed job this transfer runs inside of, which holds the links already.
  BusyOwner within = BusyOwner::None;
};

// The request of a page button: the " Longitud " choice, and for one row the row under the cursor.
EepromTransferRequest EepromRequestFor(EepromDirection direction, EepromLength length, const EepromImage& image);

// How a transfer ended, for the callers that need the reason beside the outcome.
enum class EepromEnding { NotStarted, Completed, RetryLimit, TimedOut, Stopped };

// Counts in rows: done, total, and first_not_done the first row of the request not done.
struct EepromTransferResult : Result {
  EepromDirection direction = EepromDirection::Read;
  EepromEnding ending = EepromEnding::NotStarted;
  int first_row = 0;  // the rows of the request: first_row to end_row - 1
  int end_row = 0;
  // A verify's rows whose reply differed from the image, in order (outcome Short when any).
  std::vector<int> differing_rows;
};

// The values of the status group and the progress bar; the page renders the five texts.
struct EepromStatus {
  Message task;
  Message address;
  Message errors;
  Message speed;
  Message time_left;
  int progress = 0;
  int progress_max = 127;
};

struct EepromTransferDeps {
  SerialLink& link;
  EepromImage& image;
  EepromFields& fields;
  LogView& eeprom_log;
  LogView& terminal_log;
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

  // Starts the transfer; finished reports how it ended. False when it did not start (an image
  // cell that is not a byte before a write or verify, another operation holding the links): the
  // reason is said through ctx and kept in last_result(), and nothing is sent.
  bool Start(const EepromTransferRequest& request, OperationContext& ctx);

  // A reply of one of the EEPROM routes (carriage return included); the current kind's route
  // says whether it answers a read, a write or a verify.
  void OnLine(const std::string& line) override;
  // The status shows the address of the row whose command goes out.
  void OnBeforeSend(const std::string& command) override;
  // The EEPROM time-out branch: status and progress cleared, then (after the link's log line)
  // the no-reply dialog and the end of the transfer.
  void OnReplyTimeout() override;
  bool EndAfterTimeout(const Message* dialog) override;
  bool ShowLinkError(const Message& reason) override;

  bool running() const { return running_; }
  std::uint8_t CurrentRow() const { return current_row_; }
  std::int32_t ErrorCount() const { return error_count_; }
  const EepromStatus& status() const { return status_; }
  // The transfer that ran or was refused last.
  const EepromTransferResult& last_result() const { return result_; }
  // The direction of the transfer running or run last.
  EepromDirection direction() const { return result_.direction; }

  Signal<> status_changed;
  // A transfer started (the hex editor page comes to the front).
  Signal<const EepromTransferRequest&> started;
  // A started transfer ended: its last reply, the retry limit, the time-out or a stop.
  Signal<const EepromTransferResult&> finished;
  // A verify's reply for a row differed from the image: the row and the 32 digits received.
  Signal<int, std::string> verify_row_differs;

 private:
  void OnReply(EepromDirection direction, const std::string& line);
  void SendCurrent();
  void UpdateSpeed();
  void Finish();
  void Stop();
  void End(Outcome outcome, EepromEnding ending, int row);
  void ClearStatus();

  EepromTransferDeps deps_;
  std::optional<OperationContext> ctx_;
  bool running_ = false;
  // The time-out cleared the status; the transfer ends right after the link's log line.
  std::optional<int> timed_out_at_row_;
  std::uint8_t current_row_ = 0;
  std::int32_t error_count_ = 0;
  std::uint32_t start_ticks_ = 0;
  EepromTransferResult result_;
  EepromStatus status_;
};

// "Velocidad": fixed notation, two decimals, at most five significant digits, then "b/s".
std::string FormatTransferSpeed(double bytes_per_second);

// Rows first to last as the stop messages name them: "40", or "00–3F".
std::string EepromRowRange(int first, int last);

}  // namespace tevarro
