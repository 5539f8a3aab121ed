// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/traced_port_io.h"

#include <cerrno>
#include <cstring>

#include "shell/own_texts.h"
#include "shell/safe_file.h"

namespace tevarro {

// Passes register accesses through to the wrapped backend and records them in a stdio stream,
// which the object owns until its destructor closes it.
std::unique_ptr<TracedPortIo> TracedPortIo::Open(PortIo& inner, const std::string& path, Message& error) {
  std::FILE* file = std::fopen(path.c_str(), "ae");
  if (file == nullptr) {
    error = Message(OwnText::PortTraceNotOpened, {PrintablePath(path), std::strerror(errno)});
    return nullptr;
  }
  return std::unique_ptr<TracedPortIo>(new TracedPortIo(inner, file));
}

TracedPortIo::~TracedPortIo() { std::fclose(file_); }

std::uint8_t TracedPortIo::PortIn(std::uint16_t address) {
  // The read comes first because the line records the value it returned.
  const std::uint8_t value = inner_.PortIn(address);
  std::fprintf(file_, "R %04X %02X\n", address, value);
  return value;
}

void TracedPortIo::PortOut(std::uint16_t address, std::uint8_t value) {
  // Recorded before the backend acts, so the line precedes whatever the write sets off.
  std::fprintf(file_, "W %04X %02X\n", address, value);
  inner_.PortOut(address, value);
}

bool TracedPortIo::ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) {
  const bool closed = inner_.ClosePortAccess(base, extended_base);
  // Flushed whether or not closing succeeded; until then lines may sit in the stdio buffer.
  std::fflush(file_);
  return closed;
}

}  // namespace tevarro
