// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever comes down the serial line (noise, a wrong baud rate, another device) must leave the
// link and the EEPROM transfers in a sane state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "shell/silent_dialogs.h"
#include "session/session.h"

namespace {

class ManualTimer final : public tevarro::OneShotTimer {
 public:
  void Start(int) override { active = true; }
  void Stop() override { active = false; }
  bool IsActive() const override { return active; }
  void SetHandler(std::function<void()> h) override { handler = std::move(h); }
  bool active = false;
  std::function<void()> handler;
};

class Timers final : public tevarro::TimerFactory {
 public:
  std::unique_ptr<tevarro::OneShotTimer> CreateTimer() override {
    auto t = std::make_unique<ManualTimer>();
    last = t.get();
    return t;
  }
  ManualTimer* last = nullptr;
};

class CountingClock final : public tevarro::Clock {
 public:
  std::uint64_t NowMs() override { return now += 7; }
  std::uint64_t now = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tevarro::SilentDialogs dialogs;
  Timers timers;
  CountingClock clock;
  tevarro::HostServices host;
  host.dialogs = &dialogs;
  host.timers = &timers;
  host.clock = &clock;
  tevarro::Session session(host, "/nonexistent/");
  if (size == 0) return 0;
  // The first byte picks the transfer; the rest arrives in chunks cut at every 0xFF byte.
  auto direction = static_cast<tevarro::EepromDirection>(data[0] % 3);
  session.eeprom_transfer.SetLength(static_cast<tevarro::EepromLength>((data[0] / 3) % 3));
  session.eeprom_transfer.Start(direction);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    std::size_t cut = rest.find('\xFF');
    std::string_view chunk = rest.substr(0, cut);
    session.serial_link.OnReceived(chunk);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
    if (!rest.empty() && rest[0] == '\xFE') session.serial_link.OnReplyTimeout();
  }
  return 0;
}
