// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/direct_port_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

#include "shell/own_texts.h"


namespace tevarro {

namespace {

constexpr unsigned long kRangeLength = 3;  // base..base+2 and extended..extended+2

std::string Hex(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%03X", value);
  return text;
}

#if defined(__x86_64__) || defined(__i386__)
class LinuxIoPorts final : public IoPortSystem {
 public:
  int IoPerm(unsigned long from, unsigned long count, bool on) override {
    return ::ioperm(from, count, on ? 1 : 0) == 0 ? 0 : errno;
  }
  bool KernelLockedDown() override {
    // "none [integrity] confidentiality": the bracketed word is the mode in force.
    std::ifstream in("/sys/kernel/security/lockdown");
    std::string text;
    std::getline(in, text);
    return !text.empty() && text.find("[none]") == std::string::npos;
  }
  std::uint8_t In(std::uint16_t address) override { return ::inb(address); }
  void Out(std::uint16_t address, std::uint8_t value) override { ::outb(value, address); }
};
#endif

}  // namespace

std::unique_ptr<IoPortSystem> CreateSystemIoPorts() {
#if defined(__x86_64__) || defined(__i386__)
  return std::make_unique<LinuxIoPorts>();
#else
  return nullptr;
#endif
}

Message DirectPortIo::Description() const { return Message(OwnText::DirectServesPort, {Hex(base_)}); }

Message DirectPortIo::Reason(int error_number, std::uint16_t base) {
  const std::string at = Hex(base);
  switch (error_number) {
    case EPERM:
      // Root is refused too when the kernel is locked down: say which of the two it is.
      return Message(system_.KernelLockedDown() ? OwnText::DirectLockedDown : OwnText::DirectNeedsPrivilege, {at});
    case ENOSYS:
      return Message(OwnText::DirectNoIoPorts, {at});
    default:
      return Message(OwnText::DirectFailed, {at, std::strerror(error_number)});
  }
}

bool DirectPortIo::OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) {
  // Both ranges are asked for even when the first is refused, as the permission step always does.
  const int first = system_.IoPerm(base, kRangeLength, true);
  const int second = system_.IoPerm(extended_base, kRangeLength, true);
  if (first == 0 && second == 0) {
    granted_ = true;
    return true;
  }
  // A half-granted permission is given back: the caller does not close after a failure.
  if (first == 0) system_.IoPerm(base, kRangeLength, false);
  if (second == 0) system_.IoPerm(extended_base, kRangeLength, false);
  error = Reason(first != 0 ? first : second, base);
  return false;
}

bool DirectPortIo::ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) {
  granted_ = false;
  const int second = system_.IoPerm(extended_base, kRangeLength, false);
  const int first = system_.IoPerm(base, kRangeLength, false);
  return first == 0 && second == 0;
}

}  // namespace tevarro
