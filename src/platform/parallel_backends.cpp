// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/parallel_backends.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "shell/own_texts.h"

namespace tevarro {

namespace {

// Turns the text of a parallel-port choice into a PortIo that can then be opened. ParseLptChoice
// splits the text at its first colon to fill an LptChoice, and ParseHexBase refuses a base where
// base + 0x402 would not fit in 16 bits (0xFBFD is the highest accepted). PortBackends::Create
// then settles Automatic on ppdev or direct access, builds that backend and gives it its base. A
// ppdev backend keeps a reference to the system calls it was built with, so these must outlive it.
bool ParseHexBase(std::string_view text, std::uint16_t& base) {
  unsigned value = 0;
  const auto* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value, 16);
  if (text.empty() || ec != std::errc() || p != end || value > 0xFFFF - 0x402) return false;
  base = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

bool ParseLptChoice(std::string_view text, LptChoice& choice, std::string& error) {
  // Clears whatever an earlier parse left. A failed parse can still leave the kind set, as
  // "direct:xyz" does.
  choice = LptChoice{};
  const auto colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  // Without a colon, colon + 1 wraps to 0 and substr would return the whole text as the rest.
  const std::string_view rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  const bool has_rest = colon != std::string_view::npos;
  if (kind == "auto" && !has_rest) return true;
  if (kind == "sim" && !has_rest) {
    choice.kind = LptBackendKind::Simulated;
    return true;
  }
  if (kind == "direct") {
    choice.kind = LptBackendKind::Direct;
    if (!has_rest) return true;
    std::uint16_t base = 0;
    if (ParseHexBase(rest, base)) {
      choice.base = base;
      return true;
    }
    error = "\"" + std::string(rest) + "\" is not a port base in hexadecimal (such as 378)";
    return false;
  }
  if (kind == "ppdev") {
    choice.kind = LptBackendKind::Ppdev;
    if (!has_rest) return true;
    if (!rest.empty()) {
      choice.device = std::string(rest);
      return true;
    }
    error = "ppdev: needs a device such as /dev/parport0";
    return false;
  }
  error = "\"" + std::string(text) + "\" is not a parallel backend (direct:378, ppdev:/dev/parport0, sim)";
  return false;
}

Message AutomaticTookDirectNotice(std::uint16_t base) {
  // Four hex digits at most and the terminator fit in 8 characters; 0x78 gives "078".
  char text[8];
  std::snprintf(text, sizeof text, "%03X", base);
  return Message(OwnText::AutomaticTookDirect, {std::string(text)});
}

// The raw pointers are taken from the owning ones, so own_io_ and own_ppdev_ must stay declared
// before io_ and ppdev_ in the class.
PortBackends::PortBackends()
    : own_io_(CreateSystemIoPorts()),
      own_ppdev_(CreateSystemPpdev()),
      io_(own_io_.get()),
      ppdev_(own_ppdev_.get()),
      proc_root_("/proc"),
      dev_root_("/dev") {}

PortBackends::PortBackends(IoPortSystem* io, PpdevSystem* ppdev, std::string proc_root, std::string dev_root)
    : io_(io), ppdev_(ppdev), proc_root_(std::move(proc_root)), dev_root_(std::move(dev_root)) {}

PortBackends::~PortBackends() = default;

std::optional<std::string> PortBackends::PpdevDeviceFor(std::uint16_t base) const {
  auto device = FindPpdevDevice(proc_root_, dev_root_, base);
  std::error_code ec;
  if (device && !std::filesystem::exists(*device, ec)) return std::nullopt;  // ppdev not loaded
  return device;
}

std::unique_ptr<PortIo> PortBackends::Create(const LptChoice& choice, std::uint16_t base, Message& error,
                                             bool* took_direct) {
  LptBackendKind kind = choice.kind;
  std::string device = choice.device;
  if (took_direct != nullptr) *took_direct = false;
  if (kind == LptBackendKind::Automatic) {
    if (auto found = PpdevDeviceFor(base)) {
      kind = LptBackendKind::Ppdev;
      device = *found;
    } else {
      kind = LptBackendKind::Direct;
      // Stays false without I/O port calls, because Create then fails below and there is no direct
      // access to announce.
      if (took_direct != nullptr) *took_direct = io_ != nullptr;
    }
  }
  if (kind == LptBackendKind::Ppdev) {
    if (device.empty()) {
      // Unlike PpdevDeviceFor, this does not ask whether the device node exists; a missing one
      // shows up when the port is opened.
      auto found = FindPpdevDevice(proc_root_, dev_root_, base);
      if (!found) {
        char text[8];
        std::snprintf(text, sizeof text, "%03X", base);
        error = Message(OwnText::PpdevNoPortAtBase, {std::string(text)});
        return nullptr;
      }
      device = *found;
    }
    if (ppdev_ == nullptr) {
      error = Message(OwnText::PpdevUnavailable);
      return nullptr;
    }
    auto io = std::make_unique<PpdevPortIo>(*ppdev_, device);
    io->SetBase(base);
    return io;
  }
  if (kind == LptBackendKind::Direct) {
    if (io_ == nullptr) {
      error = Message(OwnText::DirectNotOnThisProcessor);
      return nullptr;
    }
    auto io = std::make_unique<DirectPortIo>(*io_);
    // A base given with the choice wins: "direct:278" uses 0x278 even when the configured base is
    // 0x378.
    io->SetBase(choice.base.value_or(base));
    return io;
  }
  error = Message(OwnText::SimulatedPortOnly);
  return nullptr;
}

}  // namespace tevarro
