// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/flash_programming.h"

#include <algorithm>
#include <array>

#include "jtag/jtag_signals.h"
#include "shell/hex_text.h"

namespace tevarro {

namespace {

const std::string kSeparator(40, '-');

}  // namespace

std::uint32_t FlashStart(const FlashDefinition& chip) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(HexToInt64(chip.start_address)));
}

std::uint64_t FlashEnd(const FlashDefinition& chip) {
  return std::uint64_t{FlashStart(chip)} + chip.block_offsets[static_cast<std::size_t>(chip.NumBlocks)];
}

int FlashBlockOf(const FlashDefinition& chip, std::uint32_t address) {
  const std::uint64_t s = FlashStart(chip);
  for (int i = 0; i < chip.NumBlocks; ++i) {
    const std::uint64_t begin = s + chip.block_offsets[static_cast<std::size_t>(i)];
    const std::uint64_t end = s + chip.block_offsets[static_cast<std::size_t>(i) + 1];
    if (begin <= address && address < end) return i;
  }
  return -1;
}

bool FlashProgrammer::ReadBack(std::uint32_t address, std::uint64_t count, std::vector<std::uint8_t>& out) {
  out.assign(count, 0);
  std::uint64_t done = 0;
  while (done < count) {
    const int n = d_.link.ReadBlock(address + static_cast<std::uint32_t>(done),
                                    std::span<std::uint8_t>(out).subspan(static_cast<std::size_t>(done)));
    if (n == 0) return false;
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

std::string FlashProgrammer::FailureText(FlashVariant variant, bool verification_failed) const {
  if (variant == FlashVariant::File && verification_failed) return d_.catalogue.Text(Key::VerificationFailed);
  return d_.catalogue.Text(Key::JtagSendFailed) + "\n" + d_.catalogue.Text(Key::CheckJtagInterface) + "\n" +
         d_.catalogue.Text(Key::CheckTrapAndDestination);
}

std::uint64_t FlashProgrammer::ProgramFlashRange(int chip, std::uint32_t a, const std::uint8_t* data,
                                                 std::uint64_t count, FlashVariant variant) {
  const FlashDefinition& f = Chip(chip);
  const std::uint64_t s = FlashStart(f);
  const std::uint32_t trap_address = trap_.TrapAddress();
  const std::uint64_t range_end = std::uint64_t{a} + count;
  std::uint64_t done = 0;

  tap_.StartJtag(d_.log, d_.catalogue);
  d_.log.Append(d_.catalogue.Text(Key::SendingFile));
  std::uint32_t status = 0;
  const bool status_read = memory_.ReadWord(jtag::kDcuStatus, status);
  if (status_read && trap_.LoadTrap(trap_address)) {
    int i = FlashBlockOf(f, a);
    if (i < 0) {
      d_.dialogs.ShowError(d_.catalogue.Text(Key::OutsideFlashChip));
    } else {
      std::vector<std::uint8_t> block;
      std::vector<std::uint8_t> readback;
      while (i < f.NumBlocks && done < count) {
        const std::uint64_t block_start = s + f.block_offsets[static_cast<std::size_t>(i)];
        const std::uint64_t block_end = s + f.block_offsets[static_cast<std::size_t>(i) + 1];
        if (block_end < block_start) {
          // A chip file whose offsets stop growing (a block key missing, NumBlocks too large)
          // defines no chip past here: the rest of the range is outside it.
          d_.dialogs.ShowError(d_.catalogue.Text(Key::OutsideFlashChip));
          break;
        }
        const std::uint64_t block_size = block_end - block_start;
        // The part of this block the range covers, and where it sits in the data.
        const std::uint64_t from = std::max<std::uint64_t>(block_start, a);
        const std::uint64_t to = std::min(block_end, range_end);
        const std::uint64_t chunk = to - from;
        const std::uint64_t data_at = from - a;
        const bool whole = from == block_start && to == block_end;
        d_.log.Append(kSeparator);

        // The whole block as it must end up. A block covered in part is read first, so that the
        // bytes outside the range survive the erase.
        bool ok = true;
        bool skip = false;
        if (whole) {
          block.assign(data + data_at, data + data_at + chunk);
          if (!settings_.ForzarJtag) {
            d_.log.Append(d_.catalogue.Text(Key::CheckingAddress) + IntToHex(block_start, 8));
            skip = ReadBack(static_cast<std::uint32_t>(block_start), block_size, readback) && readback == block;
          }
        } else {
          d_.log.Append(d_.catalogue.Text(Key::CheckingAddress) + IntToHex(block_start, 8));
          ok = ReadBack(static_cast<std::uint32_t>(block_start), block_size, readback);
          block = readback;
          if (ok) {
            std::copy_n(data + data_at, chunk, block.begin() + static_cast<std::ptrdiff_t>(from - block_start));
            skip = !settings_.ForzarJtag && readback == block;
          }
        }
        if (skip) {
          d_.log.Append(d_.catalogue.Text(Key::FlashBlockUnchanged));
          done += chunk;
          d_.display.progress = static_cast<std::int64_t>(done);
          d_.display.Changed();
          ++i;
          continue;
        }

        bool programmed = false;
        if (ok && trap_.EraseBlock(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(block_start), f.ErasureMode) &&
            trap_.ProgramFlash(static_cast<std::uint32_t>(block_start), static_cast<std::uint32_t>(s), trap_address,
                               block.data(), block_size, done)) {
          done += chunk;
          programmed = true;
        }
        bool good = programmed;
        bool verification_failed = false;
        if (programmed && settings_.VerificarJtag) {
          d_.log.Append(d_.catalogue.Text(Key::VerifyingAddress) + IntToHex(block_start, 8));
          d_.repaint.ShowProgressNow();
          good = ReadBack(static_cast<std::uint32_t>(block_start), block_size, readback) && readback == block;
          verification_failed = !good;
          if (good)
            d_.log.Append(variant == FlashVariant::Table ? "Verificación correcta !"
                                                         : d_.catalogue.Text(Key::VerificationPassed));
        }
        if (good) {
          d_.display.progress = static_cast<std::int64_t>(done);
          d_.display.Changed();
          ++i;
          continue;
        }
        if (programmed) done -= chunk;
        const AbortRetryIgnore answer = d_.dialogs.AskAbortRetryIgnore(FailureText(variant, verification_failed));
        if (answer == AbortRetryIgnore::Abort) break;
        if (answer == AbortRetryIgnore::Ignore) {
          done += chunk;
          ++i;
        }
      }
    }
  }
  if (status_read) memory_.ReadWord(jtag::kDcuStatus, status);
  tap_.EndJtag(d_.log, d_.catalogue);
  return done;
}

bool FlashProgrammer::EraseChipAt(std::uint32_t chip_start, bool by_blocks, bool stop_at_failure) {
  tap_.StartJtag(d_.log, d_.catalogue);
  std::uint32_t status = 0;
  bool all = false;
  if (memory_.ReadWord(jtag::kDcuStatus, status) && trap_.LoadTrap(trap_.TrapAddress())) {
    all = true;
    if (by_blocks) {
      const FlashDefinition& f = chip_start == FlashStart(settings_.flash1) ? settings_.flash1 : settings_.flash2;
      for (int i = 0; i < f.NumBlocks; ++i) {
        const std::uint32_t block = chip_start + f.block_offsets[static_cast<std::size_t>(i)];
        if (trap_.EraseBlock(chip_start, block, f.ErasureMode)) continue;
        all = false;
        const std::string text = d_.catalogue.Text(Key::BlockEraseFailed) + IntToHex(block, 8);
        d_.log.Append(text);
        d_.dialogs.ShowError(text);
        if (stop_at_failure) break;
      }
    } else if (!trap_.EraseChip(chip_start)) {
      all = false;
      d_.dialogs.ShowError(d_.catalogue.Text(Key::ChipEraseFailed));
    }
  }
  memory_.ReadWord(jtag::kDcuStatus, status);
  tap_.EndJtag(d_.log, d_.catalogue);
  return all;
}

}  // namespace tevarro
