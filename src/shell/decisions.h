// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions an operation asks while it runs, each a typed value with the facts a host needs
// to answer it: the window shows a box with the question's text, the command line answers from
// its options (--yes, --on-block-failure, --tcs-position), a composed job from its plan.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/host.h"
#include "shell/message.h"
#include "shell/write_summary.h"

namespace tevarro {

// A flash block that failed to erase, program or verify.
struct BlockFailure {
  int chip = 0;  // 1 or 2
  std::uint32_t block_start = 0;
  std::uint32_t block_size = 0;
  bool verification_failed = false;  // programmed, but read back different
  int attempts = 1;                  // tries of this block so far, this one included
  Message text;                      // the question as the window asks it
};

// The warning before "Borrar Chip".
struct ChipErase {
  int chip = 0;
  std::string chip_name;
  std::uint32_t start = 0;
  std::uint64_t size = 0;
  bool by_blocks = false;
  Message text;
};

// One of several tables of one kind found in an image, as the section chooser lists it.
struct SectionChoice {
  std::string position_text;
  std::string signature;
};

// A file that the reader of the format chosen in the dialog refused, and that another format's
// reader takes whole.
struct FormatFallback {
  std::string path;
  Message text;  // the question as the window asks it: the file, both formats, the refusal
};

// The confirmation before anything is written to the decoder.
struct WriteConfirmation {
  WriteSummary summary;
  Message text;  // WriteConfirmationText(summary), as the window asks it
};

// A range a restore would write: a flash block, or a run of EEPROM rows.
struct PlannedWrite {
  std::string memory;  // "eeprom", "flash1", "flash2"
  std::uint32_t start = 0;
  std::uint32_t length = 0;
};

// The question before a restore writes: what differs from the set, range by range.
struct RestoreConfirmation {
  std::string set_dir;
  std::vector<PlannedWrite> writes;
  Message text;               // the heading the window shows above the list
  std::vector<Message> rows;  // each write as the list shows it, in the order of writes
};

class Decisions {
 public:
  virtual ~Decisions() = default;
  // Abort stops the operation, Retry tries the block again, Ignore leaves it and goes on.
  virtual AbortRetryIgnore OnBlockFailure(const BlockFailure& failure) = 0;
  // True to erase.
  virtual bool ConfirmChipErase(const ChipErase& erase) = 0;
  // Several tables of one kind were found: the index of the row to take (rows not empty).
  virtual std::size_t ChooseSection(const std::vector<SectionChoice>& rows) = 0;
  // True to open the file in the other format instead of reporting the refusal. A host that does
  // not ask keeps to the format chosen.
  virtual bool OpenAsOtherFormat(const FormatFallback& fallback) {
    (void)fallback;
    return false;
  }
  // True to write; a host that cannot ask writes nothing.
  virtual bool ConfirmWrite(const WriteConfirmation&) { return false; }
  // True to write what the restore found different; a host that cannot ask writes nothing.
  virtual bool ConfirmRestore(const RestoreConfirmation&) { return false; }
};

}  // namespace tevarro
