// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/target_memory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "jtag/jtag_signals.h"
#include "shell/hex_text.h"

namespace tevarro {

namespace {

std::string Fixed2(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

bool TargetMemory::ReadWord(std::uint32_t address, std::uint32_t& value) {
  if (d_.link.ReadWord(address, value)) return true;
  if (address == jtag::kDcuStatus) {
    d_.log.Append(d_.catalogue.Text(Key::DcuStatusReadFailed));
    d_.dialogs.ShowError(d_.catalogue.Text(Key::DcuStatusReadFailed));
  }
  return false;
}

void TargetMemory::ShowSpeed(std::uint64_t start_ms, std::uint64_t done, std::uint64_t total, bool spaced) {
  const std::uint64_t elapsed = d_.clock.NowMs() - start_ms;
  if (elapsed == 0) return;
  const double speed = (static_cast<double>(done) / 1024.0) / (static_cast<double>(elapsed) / 1000.0);
  const std::string gap = spaced ? " " : "";
  d_.display.speed = Fixed2(speed) + gap + d_.catalogue.Text(Key::KilobytesPerSecond);
  if (speed != 0) {
    // A last block may pass the requested count; there is no time left to show then.
    if (done <= total) {
      const double left = static_cast<double>(total - done) / (speed * 1024.0);
      d_.display.time_left = std::to_string(static_cast<long long>(std::nearbyint(left))) + gap + d_.catalogue.Text(Key::Seconds);
    } else {
      d_.display.time_left.clear();
    }
  }
}

std::uint64_t TargetMemory::ReadMemory(std::span<std::uint8_t> buffer, std::uint32_t address, std::uint64_t count) {
  const std::uint64_t start = d_.clock.NowMs();
  std::uint64_t done = 0;
  int last = 1;
  while (done < count && last != 0) {
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(done, buffer.size()));
    last = d_.link.ReadBlock(address + static_cast<std::uint32_t>(done), buffer.subspan(at));
    done += static_cast<std::uint64_t>(last);
    if (last != 0 && done % 15 == 0) {
      ShowSpeed(start, done, count, false);
      d_.display.progress = static_cast<std::int64_t>(done);
      d_.display.address = IntToHex(address + done, 8);
      d_.display.Changed();
      d_.repaint.ShowProgressNow();
    }
  }
  return std::min<std::uint64_t>(done, buffer.size());
}

std::uint64_t TargetMemory::WriteMemory(const std::uint8_t* source, std::uint32_t address,
                                        std::uint32_t shown_address, std::uint64_t progress_offset,
                                        std::uint64_t count) {
  const std::uint64_t start = d_.clock.NowMs();
  const std::uint64_t body = count & ~std::uint64_t{3};
  const std::uint64_t tail = count - body;
  std::uint64_t done = 0;
  int last = 1;
  while (done < body && last != 0) {
    const int chunk = static_cast<int>(std::min<std::uint64_t>(body - done, 252));
    last = d_.link.WriteBlock(address + static_cast<std::uint32_t>(done), source + done, chunk);
    done += static_cast<std::uint64_t>(last);
    if (last != 0 && done % 15 == 0) {
      ShowSpeed(start, done, body, true);
      d_.display.progress = static_cast<std::int64_t>(progress_offset + done);
      d_.display.address = IntToHex(shown_address + done, 8);
      d_.display.Changed();
      d_.repaint.ShowProgressNow();
    }
  }
  if (tail != 0 && done == body) {
    // The last 1 to 3 bytes: the word they sit in is read, patched and written back whole.
    std::array<std::uint8_t, 256> scratch{};
    const std::uint32_t at = address + static_cast<std::uint32_t>(done);
    const bool read = d_.link.ReadBlock(at, scratch) != 0;
    std::copy_n(source + done, tail, scratch.begin());
    if (read && d_.link.WriteBlock(at, scratch.data(), 4) == 4) done += tail;
  }
  d_.display.progress = static_cast<std::int64_t>(progress_offset + body);
  d_.display.address = IntToHex(shown_address + body, 8);
  d_.display.Changed();
  d_.repaint.ShowProgressNow();
  return done;
}

std::uint64_t TargetMemory::WriteRam(const std::uint8_t* source, std::uint32_t address, std::uint64_t count) {
  TapDriver& tap = d_.link.tap();
  tap.StartJtag(d_.log, d_.catalogue);
  d_.log.Append(d_.catalogue.Text(Key::SendingFile));
  d_.repaint.ShowProgressNow();
  const std::uint64_t written = WriteMemory(source, address, address, 0, count);
  std::array<std::uint8_t, 256> scratch{};
  d_.link.ReadBlock(address, scratch);
  tap.EndJtag(d_.log, d_.catalogue);
  return written;
}

}  // namespace tevarro
