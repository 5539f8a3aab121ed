// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the JTAG operations are asked to do and what they answer: typed requests (addresses and
// lengths as numbers, the source, the options, what to do with a failing flash block) and results
// in the shape of every operation (shell/operation.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jtag/jtag_sources.h"
#include "shell/busy.h"
#include "shell/decisions.h"
#include "shell/operation.h"

namespace tevarro {

enum class EraseMethod : std::uint8_t { ByBlocks, SingleCommand };

// The answer to a failing flash block: asked (the window's box, the command line's options), or
// given by the request (a composed job's plan).
enum class BlockFailurePolicy : std::uint8_t { Ask, Abort, Retry, Ignore };

// A fixed Retry tries a failing block this many more times, then gives up on it as Abort would.
inline constexpr int kBlockRetryLimit = 3;
// The answer a fixed policy gives to a block's attempts-th failure.
AbortRetryIgnore AnswerBlockFailure(BlockFailurePolicy policy, int attempts);

enum class FlashVariant : std::uint8_t {
  Table,  // the channel-list flash table sent to flash 2
  File,   // a file sent to flash 1 or flash 2
};

// "Código de la CPU".
struct IdentifyRequest {
  BusyOwner within = BusyOwner::None;  // the composed job it runs inside of
};
struct IdentifyResult : Result {
  std::uint32_t idcode = 0;  // the code read (outcome Failed: unreadable or unrecognised)
  bool read = false;         // the code was read at all (the port was opened)
};

// "Recibir". Counts in bytes.
struct JtagReceiveRequest {
  JtagSource source = JtagSource::File;
  std::uint64_t address = 0;  // up to FFFFFFFF; a larger value is refused
  std::uint64_t length = 0;
  // "Archivo": where the bytes go (written only when all arrived); empty: kept in the result.
  std::string file;
  // Read the range twice and take it only when both reads agree.
  bool read_twice = false;
  BusyOwner within = BusyOwner::None;
  // False: the bytes stay in the result's data instead of going to their page (a composed job
  // reading the EEPROM for itself leaves the editor's image alone).
  bool hand_over = true;
};
struct JtagReceiveResult : Result {
  // "Archivo" without a file, or any source not handed over: the bytes taken.
  std::vector<std::uint8_t> data;
  // Read twice, every byte arrived both times but the two reads were not the same.
  bool reads_differ = false;
};

// "Enviar". Counts in bytes.
struct JtagSendRequest {
  JtagSource source = JtagSource::File;
  std::uint64_t address = 0;
  // "Eeprom": the bytes from address; the other sources send their data whole.
  std::uint64_t length = 0;
  // "Archivo": the file to send, or the bytes themselves; "Eeprom": the image instead of the
  // EEPROM page's (2048 bytes). The tables always come from the tuning page.
  std::string file;
  std::optional<std::vector<std::uint8_t>> data;
  // A firmware for flash 1 gets its checksum block.
  bool add_checksum = false;
  BlockFailurePolicy on_block_failure = BlockFailurePolicy::Ask;
  BusyOwner within = BusyOwner::None;
  // "Eeprom" from the page: send an image that is all FF all the same.
  bool force = false;
  // "Eeprom": read the decoder's EEPROM first and keep it (the host's backups folder).
  bool backup = true;
};
struct JtagSendResult : Result {
  std::vector<std::uint32_t> ignored_blocks;  // flash blocks left unwritten by an Ignore
};

// A data range programmed into one flash chip, block by block. Counts in bytes.
struct FlashProgramRequest {
  int chip = 1;  // 1 or 2
  std::uint64_t address = 0;
  const std::uint8_t* data = nullptr;
  std::uint64_t count = 0;
  FlashVariant variant = FlashVariant::File;
  BlockFailurePolicy on_block_failure = BlockFailurePolicy::Ask;
  // Offset of the page's progress bar (a range programmed as part of a larger send).
  std::uint64_t progress_offset = 0;
  BusyOwner within = BusyOwner::None;
};
struct FlashProgramResult : Result {
  std::vector<std::uint32_t> ignored_blocks;
};

// "Borrar Chip": the chip starting at address. Counts in blocks (one for the single command).
struct ChipEraseRequest {
  std::uint64_t address = 0;
  EraseMethod method = EraseMethod::SingleCommand;
  BusyOwner within = BusyOwner::None;
};

}  // namespace tevarro
