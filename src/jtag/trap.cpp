// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/trap.h"

#include <algorithm>
#include <array>

#include "jtag/jtag_signals.h"
#include "shell/hex_text.h"

namespace tevarro {

// Loads the trap routine into target RAM, starts it and hands it commands through a block of words
// there. LoadTrap must succeed first: it stores the block's address in the shared TrapState, and
// every command is written relative to that address. A command's parameters go out before its
// command word, and PollUntilDone then waits for the answer. Data for flash or EEPROM writes is
// staged in the trap's buffer beforehand, while EEPROM reads are fetched from it afterwards.
// TrapSession puts the status read and the load in front of an operation's work.
std::uint32_t Trap::TrapAddress() const {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(HexToInt64(settings_.TrapAdr)));
}

bool Trap::LoadTrap(std::uint32_t trap_address, Message* failure) {
  // Each operation starts here: a command that failed in an earlier one is not this one's reason.
  last_failure_ = Message();
  // Once loaded, trap_address is not looked at again: a different address in a later call does not
  // move the routine.
  if (state_.TrapLoaded) return true;
  Message why;
  std::optional<std::vector<std::uint8_t>> image;
  if (source_ != nullptr) image = source_->LoadTrapImage(why);
  if (!image || image->size() < jtag::kTrapSize) {
    if (why.empty()) why = Key::TrapFileNotFound;
    d_.log.Append(why);
    if (failure != nullptr) *failure = why;
    return false;
  }
  std::array<std::uint8_t, jtag::kTrapSize + 1> routine{};
  std::copy_n(image->begin(), std::min(image->size(), jtag::kTrapSize), routine.begin());
  DebugLink& link = d_.link;
  // 252 + 252 + 192 = 696 bytes. All three writes are attempted even if one falls short, and only
  // their sum is checked below.
  const int written = link.WriteBlock(trap_address, routine.data(), 252) +
                      link.WriteBlock(trap_address + 252, routine.data() + 252, 252) +
                      link.WriteBlock(trap_address + 504, routine.data() + 504, 192);
  if (written < static_cast<int>(jtag::kTrapSize)) {
    d_.log.Append(Key::TrapInitFailed);
    if (failure != nullptr) *failure = Key::TrapInitFailed;
    return false;
  }
  std::uint32_t block = 0;
  std::uint32_t vector = 0;
  // The chain stops at the first access that fails, so the vector is overwritten only after the
  // control word was cleared and the block pointer and old vector were read.
  bool ok = link.WriteWord(jtag::kDcuControl, 0) && link.ReadWord(jtag::kTrapBlockPointer, block) &&
            link.ReadWord(jtag::kTrapVector, vector) && link.WriteWord(jtag::kTrapVector, trap_address) &&
            link.ReadWord(jtag::kTrapVector, vector);
  std::uint32_t control = 0;
  bool arrived = false;
  if (ok) {
    ok = link.WriteWord(jtag::kDcuControl, jtag::kDcuControlStart) && link.ReadWord(jtag::kDcuControl, control);
    // At most 101 reads in all, the one above and 100 here; a failed read ends the wait at once.
    for (int rereads = 0; ok && control != jtag::kDcuControlTrapRunning && rereads < 100; ++rereads) {
      ok = link.ReadWord(jtag::kDcuControl, control);
    }
    arrived = ok && control == jtag::kDcuControlTrapRunning;
  }
  // The shared state changes only after the start was seen and the control word cleared again.
  // After a failure TrapLoaded stays false, and the next LoadTrap repeats the whole load.
  if (arrived && link.WriteWord(jtag::kDcuControl, 0)) {
    state_.command_block = block;
    state_.TrapLoaded = true;
    return true;
  }
  state_.TrapLoaded = false;
  return false;
}

void Trap::Fail(const Message& why) {
  last_failure_ = why;
  d_.log.Append(why);
}

bool Trap::RunTrapCommand(const CommandName& what, Words parameters, std::uint32_t command, int polls) {
  last_failure_ = Message();
  DebugLink& link = d_.link;
  const std::uint32_t t = state_.command_block;
  // The command word at offset 0 is what sets the routine to work, so the parameters must be in
  // place before it. A parameter that cannot be written returns with no command given.
  for (const auto& [offset, value] : parameters) {
    if (!link.WriteWord(t + offset, value)) {
      Fail(Message(OwnText::TrapCommandFailedAt, {Message(what.name), what.address}));
      return false;
    }
  }
  if (!link.WriteWord(t, command)) {
    Fail(Message(OwnText::TrapCommandFailedAt, {Message(what.name), what.address}));
    return false;
  }
  return PollUntilDone(what, t, polls);
}

bool Trap::PollUntilDone(const CommandName& what, std::uint32_t t, int polls) {
  // The command word has just gone out and the routine is at work: the first poll drains.
  d_.link.ForgetLinkState();
  std::uint32_t status = 0;
  // The bound is inclusive: polls of 1000 allows 1001 reads, the number the failure message gives
  // as polls + 1. There is no delay between them, so the wait lasts as long as the reads take.
  for (int i = 0; i <= polls; ++i) {
    // A poll that cannot be read is no answer yet, not a finished command: a routine busy with
    // the chip may leave the link unanswered, and nothing has been done until bit 0 says so.
    if (d_.link.ReadWord(t, status) && (status & 1u) != 0) return true;
  }
  // "Error at address 00000000" alone sends the technician after the wrong address: the routine
  // took the command and never said it was done, which points at the chip type or the routine.
  Fail(Message(OwnText::TrapCommandNotDone, {Message(what.name), what.address, std::to_string(polls + 1)}));
  return false;
}

bool Trap::EraseBlock(std::uint32_t chip_start, std::uint32_t block_address, std::uint8_t erasure_mode) {
  d_.log.Append(Message(Key::ErasingBlock) + IntToHex(block_address, 8));
  d_.repaint.ShowProgressNow();
  return RunTrapCommand({OwnText::TrapCommandEraseBlock, IntToHex(block_address, 8)},
                        {{4, block_address}, {16, chip_start}, {28, erasure_mode}}, jtag::kTrapEraseBlock, 1000);
}

bool Trap::EraseChip(std::uint32_t chip_start) {
  d_.log.Append(Message(Key::ErasingChip) + IntToHex(chip_start, 8));
  d_.repaint.ShowProgressNow();
  // Only offset 16 is written; the words at 4 and 28 keep what an earlier command put there.
  return RunTrapCommand({OwnText::TrapCommandEraseChip, IntToHex(chip_start, 8)}, {{16, chip_start}},
                        jtag::kTrapEraseChip, 1000);
}

bool Trap::ProgramFlash(std::uint32_t destination, std::uint32_t chip_start, std::uint32_t trap_address,
                        const std::uint8_t* source, std::uint64_t count, std::uint64_t progress_offset) {
  d_.log.Append(Message(Key::SendingDataTo) + IntToHex(destination, 8));
  // Cleared here because the staging can fail before RunTrapCommand gets to clear it;
  // last_failure() is then empty instead of naming an older command.
  last_failure_ = Message();
  const std::uint32_t buffer = trap_address + jtag::kTrapBufferOffset;
  // The bytes go to the buffer in RAM, but the display shows the flash destination. No stop is
  // passed, so staging ends early only when the link fails.
  if (memory_.WriteMemory(source, buffer, destination, progress_offset, count) < count) return false;
  return RunTrapCommand({OwnText::TrapCommandProgram, IntToHex(destination, 8)},
                        {{4, destination}, {8, buffer}, {12, static_cast<std::uint32_t>(count)}, {16, chip_start}},
                        jtag::kTrapProgram, 1000);
}

std::int64_t Trap::ReadEeprom(std::span<std::uint8_t> buffer, std::uint32_t offset, std::uint64_t count,
                              std::uint32_t trap_address, BlockStop* stop) {
  d_.log.Append(Key::ReadingEeprom);
  d_.repaint.ShowProgressNow();
  const std::uint32_t staged = trap_address + jtag::kTrapBufferOffset;
  // The routine first copies the EEPROM bytes into the buffer at staged, and only then can they be
  // read over the link. A short transfer after that returns its smaller count, not -1.
  if (!RunTrapCommand({OwnText::TrapCommandReadEeprom, IntToHex(offset, 3)},
                      {{12, jtag::kTrapEepromConstant},
                       {16, offset},
                       {20, static_cast<std::uint32_t>(count)},
                       {24, staged}},
                      jtag::kTrapEepromRead, 1000)) {
    return -1;
  }
  return static_cast<std::int64_t>(memory_.ReadMemory(buffer, staged, count, stop));
}

bool Trap::WriteEeprom(const std::uint8_t* source, std::uint32_t offset, std::uint64_t count,
                       std::uint32_t trap_address, BlockStop* stop) {
  d_.log.Append(Key::WritingEeprom);
  d_.repaint.ShowProgressNow();
  last_failure_ = Message();
  const std::uint32_t staged = trap_address + jtag::kTrapBufferOffset;
  // A stop or a failed block leaves the count short and returns before any command word is
  // written, so the EEPROM is untouched and last_failure() is empty.
  if (memory_.WriteMemory(source, staged, offset, 0, count, stop) < count) return false;
  DebugLink& link = d_.link;
  const std::uint32_t t = state_.command_block;
  const CommandName what{OwnText::TrapCommandWriteEeprom, IntToHex(offset, 3)};
  // The same order as RunTrapCommand, parameters before command, written out here so that the log
  // line about waiting can go between the command and the polling.
  for (const auto& [o, v] : {std::pair<std::uint32_t, std::uint32_t>{12, jtag::kTrapEepromConstant},
                             {16, offset},
                             {20, static_cast<std::uint32_t>(count)},
                             {24, staged}}) {
    if (!link.WriteWord(t + o, v)) {
      Fail(Message(OwnText::TrapCommandFailedAt, {Message(what.name), what.address}));
      return false;
    }
  }
  if (!link.WriteWord(t, jtag::kTrapEepromWrite)) {
    Fail(Message(OwnText::TrapCommandFailedAt, {Message(what.name), what.address}));
    return false;
  }
  d_.log.Append(Key::AwaitingWriteEnd);
  // Up to 7501 reads, against 1001 for the other commands.
  return PollUntilDone(what, t, 7500);
}

bool ReadDcuStatus(TargetMemory& memory, LogView& log, OperationContext& ctx, Result& result) {
  std::uint32_t status = 0;
  // Only whether the read works matters; the status value is dropped.
  if (memory.ReadWord(jtag::kDcuStatus, status)) return true;
  log.Append(Key::DcuStatusReadFailed);
  ReportError(ctx, result, Key::DcuStatusReadFailed);
  return false;
}

TrapSession::TrapSession(TargetMemory& memory, Trap& trap, LogView& log, OperationContext& ctx, Result& result)
    : memory_(memory) {
  status_read_ = ReadDcuStatus(memory, log, ctx, result);
  if (!status_read_) return;
  Message failure;
  // LoadTrap has already logged any reason it puts in failure, so only the empty case is logged
  // below; both are reported.
  ready_ = trap.LoadTrap(trap.TrapAddress(), &failure);
  if (ready_) return;
  if (failure.empty()) {
    // The routine was written but the DCU never said it runs: nothing was done on the target,
    // and the operation says so rather than end without a word.
    failure = OwnText::TrapNotStarted;
    log.Append(failure);
  }
  ReportError(ctx, result, failure);
}

// Runs even when the trap did not load, as long as the opening read worked. It needs the link, so
// declare the session after the JTAG frame: it is then destroyed first. A failure here is neither
// logged nor reported.
TrapSession::~TrapSession() {
  std::uint32_t status = 0;
  if (status_read_) memory_.ReadWord(jtag::kDcuStatus, status);
}

}  // namespace tevarro
