// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --trace-port: a backend wrapped so that every register access is appended to a file, one line
// each, "W 0378 05" for a write and "R 0379 7F" for a read.
#include <cstdio>
#include <memory>
#include <string>

#include "parallel/port_io.h"

namespace tevarro {

class TracedPortIo final : public PortIo {
 public:
  // Opens path for appending; nullptr with the reason in error.
  static std::unique_ptr<TracedPortIo> Open(PortIo& inner, const std::string& path, Message& error);
  ~TracedPortIo() override;

  std::uint8_t PortIn(std::uint16_t address) override;
  void PortOut(std::uint16_t address, std::uint8_t value) override;
  bool OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) override {
    return inner_.OpenPortAccess(base, extended_base, error);
  }
  // The trace reaches the file at the end of each operation.
  bool ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) override;
  bool NeedsPermission() const override { return inner_.NeedsPermission(); }
  void SetBase(std::uint16_t base) override { inner_.SetBase(base); }
  Message Description() const override { return inner_.Description(); }

 private:
  TracedPortIo(PortIo& inner, std::FILE* file) : inner_(inner), file_(file) {}

  PortIo& inner_;
  std::FILE* file_;
};

}  // namespace tevarro
