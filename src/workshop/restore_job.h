// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Restaurar copia...": a decoder brought back to a backup set, writing only what differs.
//
//   1. The set is checked whole (backup_set.h); a damaged one is refused before the decoder is
//      touched.
//   2. The decoder's processor and the configured chip layout must be the set's (force: not).
//   3. Each memory is read and compared with the set: the flash blocks and EEPROM rows that differ
//      are the plan. A dry run ends here, having written nothing.
//   4. The plan is put to the user (Decisions::ConfirmRestore); then each differing flash block is
//      erased, programmed and verified, each run of differing EEPROM rows written, and every
//      memory written to is read back whole and compared with the set.
//
// Stopped or failed halfway, a second run compares again and writes what is still different. A
// run that reached the decoder is recorded in the set's restore.log, line by line as it goes.
#include <cstdint>
#include <string>
#include <vector>

#include "jtag/jtag_service.h"
#include "jtag/jtag_transfers.h"
#include "shell/decisions.h"
#include "shell/log_view.h"
#include "shell/observable.h"
#include "shell/operation.h"
#include "shell/settings.h"
#include "workshop/backup_job.h"
#include "workshop/backup_set.h"
#include "workshop/job_record.h"
#include "workshop/wall_clock.h"

namespace tevarro {

struct RestoreRequest {
  std::string dir;
  std::vector<SetPart> only;  // empty: every memory
  bool dry_run = false;
  bool force = false;  // a decoder with another processor or chip layout is written anyway
  EepromRoute eeprom_over = EepromRoute::Jtag;
};

// Counts in bytes of the plan: done written, total planned.
struct RestoreResult : Result {
  std::vector<PlannedWrite> plan;  // what differed from the set when compared
  int blocks_written = 0;          // flash blocks
  int rows_written = 0;            // EEPROM rows of 16 bytes
  bool set_sound = false;          // the set passed its check
  bool reached_decoder = false;    // the decoder was read (or written)
  bool declined = false;           // the user said no to the plan
  BackupManifest manifest;         // the set's, once it passed its check
};

struct RestoreJobDeps {
  JtagService& jtag;
  JtagTransfers& transfers;
  const Settings& settings;
  LogView& log;  // JtagLog
  WallClock& clock;
};

class RestoreJob {
 public:
  explicit RestoreJob(RestoreJobDeps deps) : d_(deps) {}

  // The whole restore over JTAG, to its end.
  RestoreResult Run(const RestoreRequest& request, OperationContext& ctx);

  // A restore that reached the decoder (a dry run and a declined plan write nothing and are not
  // reported): what it was asked and how it ended.
  Signal<const RestoreRequest&, const RestoreResult&> finished;

 private:
  RestoreJobDeps d_;
};

// The dry run's lines: "flash1<TAB>7FE10000<TAB>10000", "eeprom<TAB>040<TAB>10".
std::string PlanLine(const PlannedWrite& write);

// The workshop record's line for a restore.
JobLine RestoreJobLine(const RestoreRequest& request, const RestoreResult& result);

}  // namespace tevarro
