// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Copia de seguridad...": the whole decoder into a backup set in one run. The processor is
// identified, then the EEPROM (through the trap, or over the serial link) and both flash chips
// are read whole, each twice: blocks whose two reads differ are read again until two reads of
// them agree, and a memory that never reads the same twice fails the backup. Only a backup whose
// every memory was read is written, and then as a whole set (backup_set.h); a failed or stopped
// one writes nothing.
//
// A composed job: it holds the decoder's links as Backup for the whole run and reads through the
// JTAG page's operations (and the EEPROM page's, over serial), which run within it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jtag/jtag_service.h"
#include "jtag/jtag_transfers.h"
#include "shell/log_view.h"
#include "shell/observable.h"
#include "shell/operation.h"
#include "shell/settings.h"
#include "workshop/backup_set.h"
#include "workshop/wall_clock.h"

namespace tevarro {

// Which link the EEPROM is read and written over.
enum class EepromRoute : std::uint8_t { Jtag, Serial };

// The EEPROM over the serial link for a job that holds the links: the whole 2048 bytes read, or
// written from an image and verified. done is called once when the transfer ended, maybe before
// the call returns (the transfer is driven by the decoder's replies).
class SerialEeprom {
 public:
  using Done = std::function<void(const Result& result, std::vector<std::uint8_t> bytes)>;
  virtual ~SerialEeprom() = default;
  virtual void Read(BusyOwner within, OperationContext& ctx, Done done) = 0;
};

struct BackupRequest {
  std::string dir;  // new or empty; made when missing
  EepromRoute eeprom_over = EepromRoute::Jtag;
  bool read_twice = true;  // false: one read each (--single-read)
  std::string program_version;  // for backup.ini
};

// Counts in bytes of the three memories.
struct BackupResult : Result {
  std::uint32_t idcode = 0;
  BackupSet set;        // what was read (written only when outcome is Done)
  bool written = false;
};

struct BackupJobDeps {
  JtagService& jtag;
  JtagTransfers& transfers;
  const Settings& settings;
  LogView& log;  // JtagLog
  WallClock& clock;
};

class BackupJob {
 public:
  explicit BackupJob(BackupJobDeps deps);
  ~BackupJob();
  BackupJob(const BackupJob&) = delete;
  BackupJob& operator=(const BackupJob&) = delete;

  // The serial route; none: a backup over serial is refused.
  void SetSerialEeprom(SerialEeprom* serial) { serial_ = serial; }

  // Starts the backup; finished reports how it ended. Over JTAG the whole run happens inside this
  // call; over serial the EEPROM's replies drive it on. False when it did not start (the folder
  // not new or empty, a chip without its layout, the links busy): the reason is shown and kept in
  // last_result(), and the decoder is not touched.
  bool Start(const BackupRequest& request, OperationContext& ctx);
  // The JTAG route, run to its end.
  BackupResult Run(const BackupRequest& request, OperationContext& ctx);

  bool running() const { return run_ != nullptr; }
  const BackupResult& last_result() const { return result_; }
  Signal<const BackupResult&> finished;

 private:
  struct RunState;
  // Reads one memory whole over JTAG, twice (unless asked once) and again where the reads
  // differ; false when it could not (the run has then ended).
  bool ReadPart(SetPart part);
  // The EEPROM over serial, read again until two reads agree.
  void ReadSerialEeprom();
  void OnSerialEeprom(const Result& result, std::vector<std::uint8_t> bytes);
  // The flash chips, then the set written.
  void AfterEeprom();
  void Finish(Outcome outcome);
  void Fail(const Message& why);

  BackupJobDeps d_;
  SerialEeprom* serial_ = nullptr;
  std::unique_ptr<RunState> run_;
  BackupResult result_;
};

// The chip file name of a flash chip ("?" when its type is none).
std::string ChipName(const Settings& settings, int chip);
// The range a memory of the set has on the decoder as configured: start and size.
struct PartRange {
  std::uint32_t start = 0;
  std::uint32_t size = 0;
};
PartRange ConfiguredRange(const Settings& settings, SetPart part);
// The blocks a memory is compared in: the chip's blocks for flash (offsets from start, the last
// entry the end), the whole EEPROM as one.
std::vector<std::uint32_t> ComparedBlocks(const Settings& settings, SetPart part);

}  // namespace tevarro
