// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program side of the two port-level fuzz targets, shared with the seed maker (which runs the
// same steps against the simulated decoder and records what it answers): a session over a given
// port backend, the upload's choices and images, and the JTAG operations as the input picks them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_host.h"
#include "input_port.h"
#include "jtag/jtag_frame.h"
#include "jtag/jtag_signals.h"
#include "sim/jtag_target.h"
#include "sim/simulated_trap.h"

namespace tevarro::fuzz {

// ---- Firmware upload

// Byte 0 of an upload input: bits 0-1 the address item (and with it the command and whether the
// end of programming is awaited), bit 2 progress labels, bits 6-7 the image size. Bits 3-5 belong
// to the cable (see fuzz_firmware_upload.cpp).
inline constexpr std::array<std::size_t, 4> kImageSizes = {3, 16, 251, 12289};

// A window host may deliver serial data at a refresh point of the upload (its event dispatcher
// runs there): where the next input byte at such a point is 0xFD, the reply after it, up to the
// next 0xFF, arrives right there.
class RefreshPointReplies final : public RepaintHost {
 public:
  void ShowProgressNow() override {
    if (input == nullptr || link == nullptr || input->empty() || input->data[input->at] != 0xFD) return;
    ++input->at;
    link->OnReceived(input->TakeChunk());
  }
  InputCursor* input = nullptr;
  SerialLink* link = nullptr;
};

struct UploadRig {
  explicit UploadRig(PortIo& port) : fuzz(&refresh) {
    fuzz.session->parallel_port.SetIo(port);
    refresh.link = &fuzz.session->serial_link;
    for (std::size_t size : kImageSizes) {
      std::vector<std::uint8_t> image(size);
      for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 11);
      images.push_back(std::move(image));
    }
  }
  // Makes the choices of the options byte and sends the announcement; input (may be null) is
  // where replies at refresh points come from.
  void Start(std::uint8_t options, InputCursor* input) {
    fuzz.Rest();
    refresh.input = input;
    FirmwareUpload& upload = fuzz.session->firmware_upload;
    upload.ChooseAddress(options & 3);
    fuzz.session->settings.Progreso = (options & 0x04) != 0;
    OperationContext ctx = fuzz.session->Context();
    upload.Start(UploadRequestFromSettings(fuzz.session->settings, images[options >> 6]), ctx);
  }
  // Delivers the replies of the rest of the input, each up to the next 0xFF, a 0xFE where a
  // reply would start being the reply time-out; whatever the parallel part reads meanwhile comes
  // from the same input. Then the decoder says nothing more: the reply time-out fires.
  void Feed(InputCursor& input) {
    SerialLink& link = fuzz.session->serial_link;
    while (!input.empty()) {
      if (input.data[input.at] == 0xFE) {
        ++input.at;
        link.OnReplyTimeout();
        continue;
      }
      link.OnReceived(input.TakeChunk());
    }
    if (fuzz.session->firmware_upload.running()) link.OnReplyTimeout();
    refresh.input = nullptr;  // the input ends with this call
  }
  RefreshPointReplies refresh;  // before fuzz: the session holds it
  FuzzSession fuzz;
  std::vector<std::vector<std::uint8_t>> images;
};

// ---- JTAG

// Small chips, so that a block fits in an input.
inline void SmallChip(FlashDefinition& chip, const char* start, std::uint32_t block, int blocks) {
  chip.start_address = start;
  chip.NumBlocks = blocks;
  chip.block_offsets.fill(0);
  for (int i = 0; i <= blocks; ++i)
    chip.block_offsets[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i) * block;
}

enum class JtagStep { IdentifyCpu, ReadMemory, WriteRam, ProgramFlash, EraseChip, ReadEeprom, WriteEeprom };
inline constexpr int kJtagSteps = 7;

// Questions answered yes: the chip erase goes ahead, a failing flash block is aborted.
class YesDecisions final : public Decisions {
 public:
  AbortRetryIgnore OnBlockFailure(const BlockFailure&) override { return AbortRetryIgnore::Abort; }
  bool ConfirmChipErase(const ChipErase&) override { return true; }
  std::size_t ChooseSection(const std::vector<SectionChoice>&) override { return 0; }
};

// A stop that comes at the polls-th safe point the operation reaches (never when 0).
class StopAtPoll final : public StopRequest {
 public:
  bool Requested() const override { return polls_ != 0 && ++seen_ >= polls_; }
  void Arm(int polls) {
    polls_ = polls;
    seen_ = 0;
  }

 private:
  int polls_ = 0;
  mutable int seen_ = 0;
};

struct JtagRig {
  explicit JtagRig(PortIo& port) {
    Session& s = *fuzz.session;
    s.parallel_port.SetIo(port);
    s.jtag.SetTrapSource(&trap_source);
    // A short start search, as for a target that answers at once: the waits stay bounded by the
    // input and an input stays cheap.
    s.settings.WStartBits = 64;
    s.settings.DuracionTCK = 0;
    SmallChip(s.settings.flash1, "7FE00000", 256, 4);
    SmallChip(s.settings.flash2, "60000000", 128, 2);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 53 + 7);
  }

  // Runs one operation as the page would, with the parameters of p; false when it reported more
  // than it was asked for or stored more than its buffer holds. trap_loaded: an earlier operation
  // of the run loaded the trap (at the command block the simulated decoder's trap reports), so
  // this one goes straight to its commands.
  bool Run(JtagStep step, std::uint8_t p, bool trap_loaded) {
    Session& session = *fuzz.session;
    JtagService& jtag = session.jtag;
    // Nothing here touches the serial link or the EEPROM image: the JTAG log is all that grows.
    session.jtag_log.Clear();
    jtag.trap_state = trap_loaded ? TrapState{true, sim::kSimCommandBlock} : TrapState{};
    stop.Arm(0);
    const OperationContext base = session.Context();
    OperationContext ctx{base.dialogs, decisions, base.repaint, stop, base.clock, base.busy};
    Result result;
    constexpr std::array<std::uint64_t, 8> kCounts = {1, 3, 4, 7, 252, 253, 256, 261};
    const std::uint64_t count = kCounts[p & 7];
    const std::uint32_t trap_address = jtag.trap.TrapAddress();
    bool sane = true;
    // The operations the page runs inside a port operation and a JTAG frame of their own making.
    auto framed = [&](auto work) {
      PortOperation operation(session.parallel_port);
      if (!operation.ok()) return;
      JtagFrame frame(jtag.tap, session.jtag_log);
      work();
    };
    auto with_trap = [&](auto work) {
      framed([&] {
        TrapSession trap(jtag.memory, jtag.trap, session.jtag_log, ctx, result);
        if (trap.ready()) work();
      });
    };
    // Bit 3: a buffer shorter than the count.
    auto size_buffer = [&] { buffer.assign((p & 8) != 0 ? count / 2 : count, 0); };

    switch (step) {
      case JtagStep::IdentifyCpu: jtag.IdentifyCpu({}, ctx); break;
      case JtagStep::ReadMemory:
        framed([&] {
          size_buffer();
          // Bit 4: an address where the blocks wrap around the top of the address space.
          const std::uint32_t address = (p & 16) != 0 ? 0xFFFFFF80u : 0x40000000u;
          sane = jtag.memory.ReadMemory(buffer, address, count) <= buffer.size();
        });
        break;
      case JtagStep::WriteRam: {
        PortOperation operation(session.parallel_port);
        if (operation.ok()) sane = jtag.memory.WriteRam(source.data(), 0x40000000u, count) <= count;
        break;
      }
      case JtagStep::ProgramFlash: {
        // Bit 0 the chip; bits 1-2 where the range starts (a block start, inside a block, across
        // blocks, before the chip); bits 3-4 its length; bit 5 the table variant; bits 6-7 verify
        // and force.
        const int chip = 1 + (p & 1);
        const FlashDefinition& f = chip == 1 ? session.settings.flash1 : session.settings.flash2;
        constexpr std::array<std::int64_t, 4> kStarts = {0, 100, 250, -4};
        constexpr std::array<std::uint64_t, 4> kLengths = {4, 100, 256, 300};
        FlashProgramRequest request;
        request.chip = chip;
        request.address = static_cast<std::uint32_t>(FlashStart(f) + kStarts[(p >> 1) & 3]);
        request.data = source.data();
        request.count = kLengths[(p >> 3) & 3];
        request.variant = (p & 0x20) != 0 ? FlashVariant::Table : FlashVariant::File;
        session.settings.VerificarJtag = (p & 0x40) != 0;
        session.settings.ForzarJtag = (p & 0x80) != 0;
        PortOperation operation(session.parallel_port);
        if (operation.ok()) sane = jtag.flash.ProgramFlashRange(request, ctx).done <= request.count;
        break;
      }
      case JtagStep::EraseChip: {
        // Bit 0 the chip, bit 1 block by block, bit 2 a stop at the second block.
        const FlashDefinition& f = (p & 1) != 0 ? session.settings.flash2 : session.settings.flash1;
        ChipEraseRequest request;
        request.address = FlashStart(f);
        request.method = (p & 2) != 0 ? EraseMethod::ByBlocks : EraseMethod::SingleCommand;
        if ((p & 4) != 0) stop.Arm(2);
        const Result erased = jtag.EraseChip(request, ctx);
        sane = erased.done <= erased.total;
        break;
      }
      case JtagStep::ReadEeprom:
        with_trap([&] {
          size_buffer();
          sane = jtag.trap.ReadEeprom(buffer, 0, count, trap_address) <= static_cast<std::int64_t>(buffer.size());
        });
        break;
      case JtagStep::WriteEeprom:
        with_trap([&] { jtag.trap.WriteEeprom(source.data(), 0, count, trap_address); });
        break;
    }
    return sane && !session.busy.Held();
  }

  FuzzSession fuzz;
  sim::SimulatedTrapSource trap_source;
  YesDecisions decisions;
  StopAtPoll stop;
  std::array<std::uint8_t, 1100> source{};
  std::vector<std::uint8_t> buffer;
};

}  // namespace tevarro::fuzz
