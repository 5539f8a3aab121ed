// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the seeds of fuzz_firmware_upload and fuzz_jtag_link: each operation runs against the
// simulated decoder (boot loader or JTAG target) while the port records what the decoder put on
// the status lines; the recording, framed as the target reads its input, is then replayed on the
// fuzz target's own port and must take the program down the same path (same log, same outcome).
// Usage: peer_seeds CORPUS_DIR (writes CORPUS_DIR/firmware_upload/* and CORPUS_DIR/jtag_link/*).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "input_port.h"
#include "peer_rigs.h"
#include "shell/hex_text.h"
#include "sim/boot_loader.h"
#include "sim/decoder_memories.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: peer_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = true;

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
  return ok ? 0 : 1;
}
