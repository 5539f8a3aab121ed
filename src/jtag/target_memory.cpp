// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/target_memory.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "jtag/jtag_frame.h"

namespace tevarro {

bool TargetMemory::ReadWord(std::uint32_t address, std::uint32_t& value) { return d_.link.ReadWord(address, value); }

void TargetMemory::ShowSpeed(std::uint64_t start_ms, std::uint64_t done, std::uint64_t total) {
  const std::uint64_t elapsed = d_.clock.NowMs() - start_ms;
  if (elapsed == 0) return;
  const double speed = (static_cast<double>(done) / 1024.0) / (static_cast<double>(elapsed) / 1000.0);
  d_.display.speed = speed;
  if (speed != 0) {
    // A last block may pass the requested count; there is no time left to show then.
    if (done <= total) {
      const double left = static_cast<double>(total - done) / (speed * 1024.0);
      d_.display.seconds_left = static_cast<std::int64_t>(std::nearbyint(left));
    } else {
      d_.display.seconds_left.reset();
    }
  }
}

std::uint64_t TargetMemory::ReadMemory(std::span<std::uint8_t> buffer, std::uint32_t address, std::uint64_t count,
                                       BlockStop* stop) {
  const std::uint64_t start = d_.clock.NowMs();
  std::uint64_t done = 0;
  int last = 1;
  d_.display.spaced_units = false;
  while (done < count && last != 0) {
    if (done != 0 && stop != nullptr && stop->Now()) break;
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(done, buffer.size()));
    last = d_.link.ReadBlock(address + static_cast<std::uint32_t>(done), buffer.subspan(at));
    done += static_cast<std::uint64_t>(last);
    if (last != 0 && done % 15 == 0) {
      ShowSpeed(start, done, count);
      d_.display.progress = static_cast<std::int64_t>(done);
      d_.display.address = static_cast<std::uint32_t>(address + done);
      d_.display.Changed();
      d_.repaint.ShowProgressNow();
    }
  }
  return std::min<std::uint64_t>(done, buffer.size());
}

std::uint64_t TargetMemory::WriteMemory(const std::uint8_t* source, std::uint32_t address,
                                        std::uint32_t shown_address, std::uint64_t progress_offset,
                                        std::uint64_t count, BlockStop* stop) {
  const std::uint64_t start = d_.clock.NowMs();
  const std::uint64_t body = count & ~std::uint64_t{3};
  const std::uint64_t tail = count - body;
  std::uint64_t done = 0;
  int last = 1;
  d_.display.spaced_units = true;
  while (done < body && last != 0) {
    if (done != 0 && stop != nullptr && stop->Now()) break;
    const int chunk = static_cast<int>(std::min<std::uint64_t>(body - done, 252));
    last = d_.link.WriteBlock(address + static_cast<std::uint32_t>(done), source + done, chunk);
    done += static_cast<std::uint64_t>(last);
    if (last != 0 && done % 15 == 0) {
      ShowSpeed(start, done, body);
      d_.display.progress = static_cast<std::int64_t>(progress_offset + done);
      d_.display.address = static_cast<std::uint32_t>(shown_address + done);
      d_.display.Changed();
      d_.repaint.ShowProgressNow();
    }
  }
  const bool stopped = stop != nullptr && stop->stopped;
  if (tail != 0 && done == body && !stopped) {
    // The last 1 to 3 bytes: the word they sit in is read, patched and written back whole.
    std::array<std::uint8_t, 256> scratch{};
    const std::uint32_t at = address + static_cast<std::uint32_t>(done);
    const bool read = d_.link.ReadBlock(at, scratch) != 0;
    std::copy_n(source + done, tail, scratch.begin());
    if (read && d_.link.WriteBlock(at, scratch.data(), 4) == 4) done += tail;
  }
  d_.display.progress = static_cast<std::int64_t>(progress_offset + (stopped ? done : body));
  d_.display.address = static_cast<std::uint32_t>(shown_address + (stopped ? done : body));
  d_.display.Changed();
  d_.repaint.ShowProgressNow();
  return done;
}

std::uint64_t TargetMemory::WriteRam(const std::uint8_t* source, std::uint32_t address, std::uint64_t count,
                                     BlockStop* stop) {
  JtagFrame frame(d_.link.tap(), d_.log);
  d_.log.Append(Key::SendingFile);
  d_.repaint.ShowProgressNow();
  const std::uint64_t written = WriteMemory(source, address, address, 0, count, stop);
  std::array<std::uint8_t, 256> scratch{};
  d_.link.ReadBlock(address, scratch);
  return written;
}

}  // namespace tevarro
