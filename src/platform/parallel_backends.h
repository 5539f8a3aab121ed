// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Choosing the parallel-port backend: direct register access at a base, a ppdev device, or the
// simulated decoder's cable; "automatic" takes the ppdev device serving the configured base when
// there is one, else direct access. The configuration page and --lpt both end up here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "parallel/port_io.h"
#include "platform/direct_port_io.h"
#include "platform/ppdev_port_io.h"

namespace tevarro {

enum class LptBackendKind { Automatic, Direct, Ppdev, Simulated };

struct LptChoice {
  LptBackendKind kind = LptBackendKind::Automatic;
  std::optional<std::uint16_t> base;  // "direct:378": the base given with the choice
  std::string device;                 // "ppdev:/dev/parport0": the device given
};

// Parses "auto", "direct", "direct:378", "ppdev", "ppdev:/dev/parport0" or "sim"; false with
// the reason.
bool ParseLptChoice(std::string_view text, LptChoice& choice, std::string& error);

// The notice that "automatic" took direct register access at base.
Message AutomaticTookDirectNotice(std::uint16_t base);

// The operating-system backends, made on request over substitutable system calls.
class PortBackends {
 public:
  // The real system calls, /proc and /dev.
  PortBackends();
  // Substituted calls and roots (tests); either system may be null (not available).
  PortBackends(IoPortSystem* io, PpdevSystem* ppdev, std::string proc_root, std::string dev_root);
  ~PortBackends();

  // The backend for a choice other than Simulated at base; nullptr with the reason.
  // took_direct, when given, tells whether "automatic" found no ppdev device serving base and
  // settled on direct register access, which the host then says (OwnText::AutomaticTookDirect).
  std::unique_ptr<PortIo> Create(const LptChoice& choice, std::uint16_t base, Message& error,
                                 bool* took_direct = nullptr);
  // What "automatic" takes at base: the ppdev device serving it, when there is one.
  std::optional<std::string> PpdevDeviceFor(std::uint16_t base) const;

 private:
  std::unique_ptr<IoPortSystem> own_io_;
  std::unique_ptr<PpdevSystem> own_ppdev_;
  IoPortSystem* io_;
  PpdevSystem* ppdev_;
  std::string proc_root_;
  std::string dev_root_;
};

}  // namespace tevarro
