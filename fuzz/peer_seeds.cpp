// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the seeds of fuzz_firmware_upload and fuzz_jtag_link: each operation runs against the
// simulated decoder (boot loader or JTAG target) while the port records what the decoder put on
// the status lines; the recording, framed as the target reads its input, is then replayed on the
// fuzz target's own port and must take the program down the same path (same log, same outcome).
// And those of fuzz_jtag_flash, which runs the simulated decoder itself: cases written out as its
// input reads them, on the shipped chip layouts scaled down and on odd and refused chip files.
// And the chip files of fuzz_flash_chip_file.
// Usage: peer_seeds CORPUS_DIR (writes CORPUS_DIR/firmware_upload/*, CORPUS_DIR/jtag_link/*,
// CORPUS_DIR/jtag_flash/* and CORPUS_DIR/flash_chip_file/*, making the folders).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flash_case.h"
#include "input_port.h"
#include "peer_rigs.h"
#include "shell/hex_text.h"
#include "sim/boot_loader.h"
#include "sim/decoder_memories.h"
#include "sim/flash_chip.h"
#include "sim/jtag_target.h"
#include "sim/simulated_parallel_port.h"

namespace {

using namespace tevarro;
using fuzz::InputCursor;
using fuzz::InputPort;

// The simulated port, with every status read kept: as bytes, or as TDO bits packed from bit 0.
class RecordingPort final : public PortIo {
 public:
  RecordingPort(PortIo& inner, bool bits) : inner_(inner), bits_(bits) {}
  std::uint8_t PortIn(std::uint16_t address) override {
    const std::uint8_t value = inner_.PortIn(address);
    if (address == base_ + lpt::kStatus) {
      if (!bits_) {
        recorded.push_back(value);
      } else {
        if (bit_ == 0) recorded.push_back(0);
        if ((value & jtag::kTdo) != 0) recorded.back() = static_cast<std::uint8_t>(recorded.back() | (1u << bit_));
        bit_ = (bit_ + 1) % 8;
      }
    }
    return value;
  }
  void PortOut(std::uint16_t address, std::uint8_t value) override { inner_.PortOut(address, value); }
  bool OpenPortAccess(std::uint16_t b, std::uint16_t e, tevarro::Message& error) override {
    return inner_.OpenPortAccess(b, e, error);
  }
  bool ClosePortAccess(std::uint16_t b, std::uint16_t e) override { return inner_.ClosePortAccess(b, e); }
  bool NeedsPermission() const override { return inner_.NeedsPermission(); }
  void SetBase(std::uint16_t base) override {
    base_ = base;
    inner_.SetBase(base);
  }
  void Restart() {
    recorded.clear();
    bit_ = 0;
  }
  std::vector<std::uint8_t> recorded;

 private:
  PortIo& inner_;
  bool bits_;
  unsigned bit_ = 0;
  std::uint16_t base_ = 0x378;
};

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void Append(std::vector<std::uint8_t>& to, const std::string& line) {
  to.insert(to.end(), line.begin(), line.end());
  to.push_back(0xFF);
}

struct UploadSeed {
  const char* name;
  std::uint8_t options;
  sim::BootLoaderFaults faults;
};

// Records one upload against the boot loader; replays it; false when the replay strays.
bool MakeUploadSeed(const UploadSeed& seed, const std::string& folder) {
  sim::DecoderMemories memories = sim::DemoMemories();
  std::vector<std::string> loader_lines;
  sim::BootLoader loader(memories, [&](const std::string& line) { loader_lines.push_back(line); });
  loader.faults = seed.faults;
  sim::SimulatedParallelPort cable;
  cable.Attach(&loader);
  RecordingPort recorder(cable, false);
  fuzz::UploadRig rig(recorder);
  Session& session = *rig.fuzz.session;
  FirmwareUpload& upload = session.firmware_upload;

  rig.Start(seed.options, nullptr);
  // What the service monitor does on accepting the announcement.
  // The command's two letters, as the announcement "%PL=" carries them.
  const std::string prefix = UploadCommandPrefix(upload.command());
  const std::string code = prefix.substr(1, prefix.size() - 2);
  const auto& image = rig.images[seed.options >> 6];
  std::uint32_t sum = 0;
  for (std::uint8_t b : image) sum = (sum + b) & 0xFFFF;
  loader.Listen(sim::LoaderJob{code, FirmwareAddressItemAt(seed.options & 3)->address, image.size(),
                               static_cast<std::uint16_t>(sum)});
  std::vector<std::uint8_t> input = {seed.options};
  recorder.Restart();
  const std::string accept = "$." + code + "\r";
  session.serial_link.OnReceived(accept);
  Append(input, accept);
  input.insert(input.end(), recorder.recorded.begin(), recorder.recorded.end());
  for (const std::string& line : loader_lines) {
    if (!upload.running()) break;
    session.serial_link.OnReceived(line);
    Append(input, line);
  }
  if (upload.running()) {
    const std::string verified = (loader.Verified(code) ? "$." : "$!") + code + "\r";
    session.serial_link.OnReceived(verified);
    Append(input, verified);
  }
  const UploadEnding recorded = upload.last_result().ending;
  const auto recorded_log = session.firmware_log.Lines();

  InputPort port;
  fuzz::UploadRig replay(port);
  InputCursor cursor{input.data() + 1, input.size() - 1};
  port.Begin(cursor, InputPort::Unit::Byte, 0xFF, false, true);
  replay.Start(seed.options, &cursor);
  replay.Feed(cursor);
  const bool same = replay.fuzz.session->firmware_upload.last_result().ending == recorded &&
                    replay.fuzz.session->firmware_log.Lines() == recorded_log;
  std::printf("firmware_upload/%s: %zu bytes, outcome %d, %s\n", seed.name, input.size(), static_cast<int>(recorded),
              same ? "replays" : "REPLAY DIFFERS");
  return same && Write(folder + "/" + seed.name, input);
}

struct JtagSeed {
  const char* name;
  fuzz::JtagStep step;
  std::uint8_t p;
  sim::JtagTargetFaults faults;
  bool trap_loaded = false;
};

bool MakeJtagSeed(const JtagSeed& seed, const std::string& folder) {
  sim::DecoderMemories memories = sim::DemoMemories();
  sim::JtagTarget target(memories);
  target.faults = seed.faults;
  sim::SimulatedParallelPort cable;
  cable.Attach(&target);
  RecordingPort recorder(cable, true);
  fuzz::JtagRig rig(recorder);
  if (seed.trap_loaded) {
    // The operation once unrecorded, so that the simulated decoder runs its trap.
    rig.Run(seed.step, seed.p, false);
    recorder.Restart();
  }
  rig.Run(seed.step, seed.p, seed.trap_loaded);
  // Cable 0 or 16 (the trap loaded): the port needs no permission, TDO stays low after the input.
  const int cable_bits = seed.trap_loaded ? 16 : 0;
  const int first = static_cast<int>(seed.step) + fuzz::kJtagSteps * cable_bits;
  std::vector<std::uint8_t> input = {static_cast<std::uint8_t>(first), seed.p};
  input.insert(input.end(), recorder.recorded.begin(), recorder.recorded.end());
  const auto recorded_log = rig.fuzz.session->jtag_log.Lines();

  InputPort port;
  fuzz::JtagRig replay(port);
  InputCursor cursor{input.data() + 2, input.size() - 2};
  port.Begin(cursor, InputPort::Unit::TdoBit, 0x00, false, true);
  replay.Run(seed.step, seed.p, seed.trap_loaded);
  const bool same = replay.fuzz.session->jtag_log.Lines() == recorded_log;
  std::printf("jtag_link/%s: %zu bytes, %zu log lines, %s\n", seed.name, input.size(), recorded_log.size(),
              same ? "replays" : "REPLAY DIFFERS");
  return same && Write(folder + "/" + seed.name, input);
}

// A chip file's section body for a layout: NumBlocks, the erase mode, a key per offset.
std::string ChipFile(const sim::ChipLayout& layout, int erasure_mode = 48) {
  std::string body = "NumBlocks=" + std::to_string(layout.size() - 1) + "\r\nErasureMode=" + std::to_string(erasure_mode) + "\r\n";
  for (std::size_t i = 0; i < layout.size(); ++i) body += "block" + std::to_string(i) + "=" + IntToHex(layout[i], 1) + "\r\n";
  return body;
}

// A shipped layout with every offset divided by divisor: the same blocks in proportion, small
// enough for the fuzz target's chips.
sim::ChipLayout Scaled(const sim::ChipLayout& layout, std::uint32_t divisor) {
  sim::ChipLayout out;
  for (std::uint32_t o : layout) out.push_back(o / divisor);
  return out;
}

struct FlashSeed {
  const char* name;
  fuzz::FlashCaseBytes bytes;
};

bool MakeFlashSeeds(const std::string& folder) {
  using fuzz::FlashOp;
  // Byte 0: the operation, chip 2 (bit 2), verification (bit 3), force (bit 4), the answer to a
  // failing block (bits 5-6: asked, Abort, Retry, Ignore), past the top (bit 7).
  constexpr std::uint8_t kChip2 = 4, kVerify = 8, kForce = 16, kAbort = 1 << 5, kRetry = 2 << 5, kIgnore = 3 << 5,
                         kPastTop = 128;
  constexpr auto kProgram = static_cast<std::uint8_t>(FlashOp::Program);
  constexpr auto kErase = static_cast<std::uint8_t>(FlashOp::EraseChip);
  constexpr auto kEraseBlocks = static_cast<std::uint8_t>(FlashOp::EraseBlocks);
  constexpr auto kReceive = static_cast<std::uint8_t>(FlashOp::Receive);
  // Byte 3 bits 5-6 = 1: every other block read answered with 4 bytes, so that the word reads of
  // the trap's steps and polls cost a few bytes instead of a whole block.
  constexpr std::uint8_t kShortWords = 1 << 5;
  // Flash 2's AM29LV400BB in 2 KiB (0-40-60-80-100-200 ... 800), flash 1's AM29LV160DT in 4 KiB.
  const std::string bb = ChipFile(Scaled(sim::Am29lv400bbLayout(), 0x100));
  const std::string dt = ChipFile(Scaled(sim::Am29lv160dtLayout(), 0x200));
  // Odd but sound: the first block 20 bytes in, a one-byte block, a block longer than one link
  // request, and an erase mode the chip does not take (its erases leave the blocks as they were).
  const std::string odd = ChipFile({0x20, 0x60, 0x61, 0x200, 0x300});
  const std::string wrong_mode = ChipFile(Scaled(sim::Am29lv400bbLayout(), 0x100), 0x31);
  const std::string missing_key = "NumBlocks=4\r\nblock0=0\r\nblock1=40\r\nblock2=80\r\n";
  const std::string lower_case = "NumBlocks=2\r\nblock0=0\r\nblock1=4a\r\nblock2=80\r\n";
  const std::vector<std::uint8_t> changed = {0x01, 0x00, 0x00, 0x80};
  // Fields: op bits, faults 1-3, stop, answers, contents, start, length, chip file, data mask.
  const FlashSeed seeds[] = {
      // Two whole blocks of flash 2 (40-5F, 60-7F), programmed and verified.
      {"program_two_blocks_verified", {kProgram | kChip2 | kVerify, 0, 0, kShortWords, 0, 0, 0, 0x40, 0x40, bb, changed}},
      // From inside block 1 to inside block 4: the blocks' other bytes must survive.
      {"program_part_blocks", {kProgram | kChip2 | kVerify, 0, 0, kShortWords, 0, 0, 0, 0x50, 0x100, bb, changed}},
      {"program_unchanged_skipped", {kProgram | kChip2, 0, 0, kShortWords, 0, 0, 0, 0x40, 0x40, bb, {0}}},
      {"program_forced_onto_erased", {kProgram | kForce, 0, 0, kShortWords, 0, 0, 1, 0x80, 0x100, dt, changed}},
      // A failing erase is a thousand polls, seconds in the test script's unoptimised sanitized
      // build: one failing block a seed.
      {"program_failing_erase_retried", {kProgram | kChip2 | kVerify | kRetry, 2, 0, kShortWords, 0, 0, 0, 0x40, 0x20, bb, changed}},
      {"program_failing_erase_ignored", {kProgram | kChip2 | kIgnore, 2, 0, kShortWords, 0, 0, 0, 0x40, 0x40, bb, changed}},
      {"program_erase_mode_wrong_asked", {kProgram | kChip2 | kVerify, 0, 0, kShortWords, 0, 0x9, 0, 0x40, 0x40, wrong_mode, changed}},
      // Unverified, the erase the chip ignored goes unseen: the data lands over the old bytes.
      {"program_erase_mode_wrong_unverified", {kProgram | kChip2, 0, 0, kShortWords, 0, 0, 0, 0x40, 0x40, wrong_mode, changed}},
      // One bit flipped on reading back a block whose other bytes are kept: the target flips the
      // 128th byte of a read, here one of block 100-1FF that the range 110-11F leaves.
      {"program_bit_flip_in_kept_block", {kProgram | kChip2 | kVerify, 1 << 2, 0, 0, 0, 0, 0, 0x110, 0x10, bb, changed}},
      {"program_bit_flip_unverified", {kProgram | kChip2, 1 << 2, 0, 0, 0, 0, 0, 0x110, 0x10, bb, changed}},
      {"program_polls_unanswered", {kProgram | kChip2 | kVerify | kAbort, 1 << 4, 0, kShortWords, 0, 0, 0, 0x40, 0x20, bb, changed}},
      {"program_trap_slow", {kProgram | kChip2 | kVerify, 0, 0, kShortWords | (2 << 2), 0, 0, 0, 0x40, 0x20, bb, changed}},
      {"program_late_acknowledges", {kProgram | kChip2 | kVerify, 0, 3, kShortWords, 0, 0, 0, 0x40, 0x20, bb, changed}},
      {"program_keeps_sending", {kProgram | kChip2 | kVerify, 0, 4 << 5, 0, 0, 0, 0, 0x40, 0x20, bb, changed}},
      {"program_slow_reads", {kProgram | kChip2 | kVerify, 0, 0, kShortWords | 3, 0, 0, 0, 0x40, 0x20, bb, changed}},
      {"program_dropped_acknowledges", {kProgram | kChip2 | kVerify, 0, 1 << 3, kShortWords, 0, 0, 0, 0x40, 0x20, bb, changed}},
      {"program_stopped_at_second_block", {kProgram | kChip2 | kVerify, 0, 0, kShortWords, 2, 0, 0, 0x40, 0x40, bb, changed}},
      {"program_odd_chip", {kProgram | kVerify, 0, 0, kShortWords, 0, 0, 0, 0x30, 0x100, odd, changed}},
      // Refused before the target sees a clock: a start before the first block, a chip past the
      // top of the address space, a chip file without its last block key.
      {"program_before_first_block", {kProgram | kVerify, 0, 0, kShortWords, 0, 0, 0, -0x10, 0x20, odd, changed}},
      {"program_past_the_top", {kProgram | kChip2 | kPastTop, 0, 0, kShortWords, 0, 0, 0, 0x40, 0x20, bb, changed}},
      {"program_missing_block_key", {kProgram | kChip2, 0, 0, kShortWords, 0, 0, 0, 0, 0x20, missing_key, changed}},
      {"erase_chip1_single_command", {kErase, 0, 0, kShortWords, 0, 0, 0, 0, 0, dt, {}}},
      {"erase_chip2_by_blocks", {kEraseBlocks | kChip2, 0, 0, kShortWords, 0, 0, 0, 0, 0, bb, {}}},
      {"erase_by_blocks_erase_mode_wrong", {kEraseBlocks | kChip2, 0, 0, kShortWords, 0, 0, 0, 0, 0, wrong_mode, {}}},
      {"erase_by_blocks_one_failing", {kEraseBlocks | kChip2, 2, 0, kShortWords, 0, 0, 0, 0, 0, bb, {}}},
      {"erase_refused_lower_case", {kEraseBlocks | kChip2, 0, 0, kShortWords, 0, 0, 0, 0, 0, lower_case, {}}},
      {"receive_read_twice_one_flip", {kReceive | kChip2 | kVerify, 1 << 2, 0, 0, 0, 0, 0, 0x10, 0x300, bb, {}}},
      {"receive_keeps_sending", {kReceive, 0, 5 << 5, 0, 0, 0, 0, 0, 0x200, dt, {}}},
  };
  bool ok = true;
  for (const FlashSeed& seed : seeds) {
    const auto input = fuzz::EncodeFlashCase(seed.bytes);
    std::printf("jtag_flash/%s: %zu bytes\n", seed.name, input.size());
    ok = Write(folder + "/" + seed.name, input) && ok;
  }
  return ok;
}

// The seeds of fuzz_flash_chip_file: the shipped layouts whole, odd but sound files, and one file
// for each way a file is refused.
bool MakeChipFileSeeds(const std::string& folder) {
  struct ChipFileSeed {
    const char* name;
    std::string body;
  };
  const ChipFileSeed seeds[] = {
      {"am29lv400bb", ChipFile(sim::Am29lv400bbLayout())},
      {"am29lv160dt", ChipFile(sim::Am29lv160dtLayout())},
      {"no_keys", ""},
      {"defaults_but_one_block", "block1=20000\r\n"},
      {"first_block_inside_erase_mode_high_bits", "NumBlocks=3\r\nErasureMode=$130\r\nblock0=100\r\nblock1=101\r\n"
                                                "block2=8000\r\nblock3=28000\r\n"},
      {"chip_ending_at_the_top", "NumBlocks=2\r\nblock0=0\r\nblock1=FFFF0000\r\nblock2=FFFFFFFF\r\n"},
      {"no_blocks", "NumBlocks=0\r\n"},
      {"too_many_blocks", "NumBlocks=1025\r\n"},
      {"count_not_a_number", "NumBlocks=4a\r\nblock1=10\r\n"},
      {"more_blocks_than_keys", "NumBlocks=4\r\nblock0=0\r\nblock1=4000\r\n"},
      {"offset_with_prefix", "NumBlocks=1\r\nblock0=0\r\nblock1=0x10000\r\n"},
      {"offset_lower_case", "NumBlocks=1\r\nblock0=0\r\nblock1=1000a\r\n"},
      {"offset_past_32_bits", "NumBlocks=1\r\nblock0=0\r\nblock1=100000000\r\n"},
      {"offsets_falling", "NumBlocks=3\r\nblock0=0\r\nblock1=8000\r\nblock2=4000\r\nblock3=10000\r\n"},
      {"offsets_equal", "NumBlocks=2\r\nblock0=0\r\nblock1=0\r\nblock2=10000\r\n"},
      {"one_block_of_2_mib", "NumBlocks=1\r\nblock0=0\r\nblock1=200000\r\n"},
      {"erase_mode_not_a_number", "ErasureMode=x\r\nblock1=10\r\n"},
  };
  bool ok = true;
  for (const ChipFileSeed& seed : seeds) {
    const std::string text = "[CHIP]\r\n" + seed.body;
    std::printf("flash_chip_file/%s: %zu bytes\n", seed.name, text.size());
    ok = Write(folder + "/" + seed.name, std::vector<std::uint8_t>(text.begin(), text.end())) && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: peer_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = true;
  for (const char* target : {"firmware_upload", "jtag_link", "jtag_flash", "flash_chip_file"}) {
    std::error_code error;
    std::filesystem::create_directories(root + "/" + target, error);
  }

  sim::BootLoaderFaults clean, rough, data_available;
  rough.busy_reads = 2;
  rough.ack_low_at = {5, 9};
  data_available.report_data_available = true;
  // Options: bits 0-1 the address item (0 DL awaiting the end of programming, 1 FL, 3 PL), bit 2
  // progress, bits 6-7 the image size.
  const UploadSeed uploads[] = {
      {"dl_16_bytes", 0x40, clean},
      {"fl_3_bytes", 0x01 | 0x04, clean},
      {"pl_251_bytes_busy_and_retries", 0x03 | 0x80, rough},
      {"dl_3_bytes_data_available", 0x00, data_available},
  };
  for (const UploadSeed& seed : uploads) ok = MakeUploadSeed(seed, root + "/firmware_upload") && ok;

  using fuzz::JtagStep;
  sim::JtagTargetFaults sti5510, sti5512, dropped, short_blocks;
  sti5512.processor = sim::JtagProcessor::Sti5512;
  // Every other block read answered with 4 bytes: the word reads of the trap steps then cost a
  // few bytes of input instead of a whole block.
  short_blocks.short_block_length = 4;
  dropped.dropped_acknowledges = 2;
  // p: bits 0-2 the count (1, 3, 4, 7, 252, 253, 256, 261) and the operation's own bits above.
  const JtagSeed jtags[] = {
      {"identify_sti5510", JtagStep::IdentifyCpu, 0, sti5510},
      {"identify_sti5512", JtagStep::IdentifyCpu, 0, sti5512},
      {"read_261_bytes", JtagStep::ReadMemory, 7, sti5510},
      {"write_ram_253_bytes", JtagStep::WriteRam, 5, sti5510},
      {"write_ram_dropped_acks", JtagStep::WriteRam, 3, dropped},
      // Chip 2, 4 bytes inside its first block (read, erased, programmed whole).
      {"program_flash_part_block", JtagStep::ProgramFlash, 1 | 2, short_blocks},
      {"erase_chip2_by_blocks", JtagStep::EraseChip, 1 | 2, short_blocks},
      {"read_eeprom_7_bytes", JtagStep::ReadEeprom, 3, short_blocks},
      {"write_eeprom_7_bytes", JtagStep::WriteEeprom, 3, short_blocks},
      // The same steps as a later operation of the run, with the trap already loaded.
      {"program_flash_verified_trap_loaded", JtagStep::ProgramFlash, 1 | 2 | 0x40, short_blocks, true},
      {"erase_chip1_trap_loaded", JtagStep::EraseChip, 0, short_blocks, true},
      {"read_eeprom_7_bytes_trap_loaded", JtagStep::ReadEeprom, 3, short_blocks, true},
      {"write_eeprom_4_bytes_trap_loaded", JtagStep::WriteEeprom, 2, short_blocks, true},
  };
  for (const JtagSeed& seed : jtags) ok = MakeJtagSeed(seed, root + "/jtag_link") && ok;
  ok = MakeFlashSeeds(root + "/jtag_flash") && ok;
  ok = MakeChipFileSeeds(root + "/flash_chip_file") && ok;
  return ok ? 0 : 1;
}
