// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decoder end of the parallel cable played by a fuzz input. The status register is the only
// thing a peripheral drives, so only its reads take input: a whole byte each (the boot-loader
// handshake lines), or one bit each as TDO (the JTAG cable). Data and control read back what was
// last written, as the port's own latches do. Once the input is used up a status read gives a
// fixed idle value, as a cable with a dead or absent decoder would, so every wait ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jtag/jtag_signals.h"
#include "parallel/port_io.h"
#include "parallel/port_registers.h"

// The cable itself is the harness, not code under test: it is neither instrumented nor checked,
// which keeps a JTAG clock cheap and the fuzzer's signal on the program.
#if defined(__clang__)
#define TEVARRO_HARNESS __attribute__((no_sanitize("coverage", "address", "undefined")))
#else
#define TEVARRO_HARNESS
#endif

namespace tevarro::fuzz {

// The input, read from the front by the port and by the target that delivers serial replies.
struct InputCursor {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  unsigned bit = 0;  // the next bit of data[at] when the port takes bits

  bool empty() const { return at >= size; }
  // The bytes up to the next 0xFF (or the end), with the 0xFF taken too.
  std::string_view TakeChunk() {
    const std::size_t from = at;
    while (at < size && data[at] != 0xFF) ++at;
    std::string_view chunk(reinterpret_cast<const char*>(data + from), at - from);
    if (at < size) ++at;
    bit = 0;
    return chunk;
  }
};

class InputPort final : public PortIo {
 public:
  enum class Unit { Byte, TdoBit };

  // Starts an input. needs_permission: the port asks for the permission step around each
  // operation; granted: whether that step succeeds.
  void Begin(InputCursor& input, Unit unit, std::uint8_t idle_status, bool needs_permission, bool granted) {
    input_ = &input;
    unit_ = unit;
    idle_ = idle_status;
    needs_permission_ = needs_permission;
    granted_ = granted;
    data_ = 0;
    control_ = 0x0C;
    extended_control_ = 0;
    status_reads = 0;
    held_ = 0;
  }

  TEVARRO_HARNESS std::uint8_t PortIn(std::uint16_t address) override {
    switch (static_cast<std::uint16_t>(address - base_)) {
      case lpt::kData: return data_;
      case lpt::kStatus: ++status_reads; return NextStatus();
      case lpt::kControl: return control_;
      case lpt::kExtendedControl: return extended_control_;
      default: return 0xFF;
    }
  }
  TEVARRO_HARNESS void PortOut(std::uint16_t address, std::uint8_t value) override {
    switch (static_cast<std::uint16_t>(address - base_)) {
      case lpt::kData: data_ = value; break;
      case lpt::kControl: control_ = value; break;
      case lpt::kExtendedControl: extended_control_ = value; break;
      default: break;
    }
  }
  bool OpenPortAccess(std::uint16_t, std::uint16_t, tevarro::Message& error) override {
    if (!granted_) {
      error = tevarro::Message::Raw("permission refused by the fuzz input");
      return false;
    }
    ++held_;
    return true;
  }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override {
    --held_;
    return true;
  }
  bool NeedsPermission() const override { return needs_permission_; }
  void SetBase(std::uint16_t base) override { base_ = base; }

  std::uint8_t control() const { return control_; }
  // Permission steps taken and not given back (0 between operations).
  int permissions_held() const { return held_; }
  std::uint64_t status_reads = 0;

 private:
  TEVARRO_HARNESS std::uint8_t NextStatus() {
    InputCursor& in = *input_;
    if (in.empty()) return idle_;
    if (unit_ == Unit::Byte) return in.data[in.at++];
    const bool tdo = ((in.data[in.at] >> in.bit) & 1u) != 0;
    if (++in.bit == 8) {
      in.bit = 0;
      ++in.at;
    }
    return static_cast<std::uint8_t>((idle_ & ~jtag::kTdo) | (tdo ? jtag::kTdo : 0));
  }

  InputCursor* input_ = nullptr;
  Unit unit_ = Unit::Byte;
  std::uint8_t idle_ = 0xFF;
  bool needs_permission_ = false;
  bool granted_ = true;
  int held_ = 0;
  std::uint16_t base_ = 0x378;
  std::uint8_t data_ = 0;
  std::uint8_t control_ = 0x0C;
  std::uint8_t extended_control_ = 0;
};

}  // namespace tevarro::fuzz
