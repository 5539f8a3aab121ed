// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/target_memory.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "jtag/jtag_frame.h"
#include "shell/progress_rate.h"

namespace tevarro {

// Moves memory blocks over the debug link and keeps the display in step. ReadMemory and
// WriteMemory advance by the byte count the link returns for each block, and a count of zero ends
// the loop. Both pass their start time and running total to ShowSpeed for the rate and the time
// left. WriteRam opens a JtagFrame around WriteMemory; the other methods open none and rely on the
// caller's.
bool TargetMemory::ReadWord(std::uint32_t address, std::uint32_t& value) { return d_.link.ReadWord(address, value); }

void TargetMemory::ShowSpeed(std::uint64_t start_ms, std::uint64_t done, std::uint64_t total) {
  JtagDisplay& display = d_.display;
  // Inside an operation that counts its own progress (display.progress, set before this), over the
  // whole operation; otherwise over this one transfer.
  const bool whole = display.started_ms && display.progress_max > 0;
  const std::uint64_t from = whole ? *display.started_ms : start_ms;
  const std::uint64_t now = d_.clock.NowMs();
  // A clock that reads no later than the start gives 0 here, where the unsigned subtraction would
  // wrap to a huge time.
  const std::uint64_t elapsed = now > from ? now - from : 0;
  const ProgressEstimate e = whole ? EstimateProgress(static_cast<std::uint64_t>(std::max<std::int64_t>(0, display.progress)),
                                                      static_cast<std::uint64_t>(display.progress_max), elapsed)
                                   : EstimateProgress(done, total, elapsed);
  // Without a rate the display keeps the speed and time left it already had.
  if (!e.bytes_per_second) return;
  display.speed = *e.bytes_per_second / 1024.0;
  if (e.seconds_left) display.seconds_left = *e.seconds_left;
}

std::uint64_t TargetMemory::ReadMemory(std::span<std::uint8_t> buffer, std::uint32_t address, std::uint64_t count,
                                       BlockStop* stop) {
  const std::uint64_t start = d_.clock.NowMs();
  std::uint64_t done = 0;
  int last = 1;
  while (done < count && last != 0) {
    if (done != 0 && stop != nullptr && stop->Now()) break;
    // Held at the buffer's size so that subspan stays in range: with a 300-byte buffer and done at
    // 512, at is 300 and the span is empty.
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(done, buffer.size()));
    last = d_.link.ReadBlock(address + static_cast<std::uint32_t>(done), buffer.subspan(at));
    done += static_cast<std::uint64_t>(last);
    if (last != 0 && done % 15 == 0) {
      d_.display.progress = static_cast<std::int64_t>(done);
      ShowSpeed(start, done, count);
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
  // The part that goes out as whole words: a count of 1001 gives a body of 1000 and a tail of 1.
  // As 252 is a multiple of 4, each chunk is too: 252, 252, 252, 244.
  const std::uint64_t body = count & ~std::uint64_t{3};
  const std::uint64_t tail = count - body;
  std::uint64_t done = 0;
  int last = 1;
  while (done < body && last != 0) {
    if (done != 0 && stop != nullptr && stop->Now()) break;
    const int chunk = static_cast<int>(std::min<std::uint64_t>(body - done, 252));
    last = d_.link.WriteBlock(address + static_cast<std::uint32_t>(done), source + done, chunk);
    done += static_cast<std::uint64_t>(last);
    // With chunks of 252 this holds after each fifth one (1260 bytes), so the display is not
    // redrawn for every block.
    if (last != 0 && done % 15 == 0) {
      d_.display.progress = static_cast<std::int64_t>(progress_offset + done);
      ShowSpeed(start, done, body);
      d_.display.address = static_cast<std::uint32_t>(shown_address + done);
      d_.display.Changed();
      d_.repaint.ShowProgressNow();
    }
  }
  // Takes the flag as the loop left it and does not poll again, so a request that arrives after
  // the last body block does not cut off the tail.
  const bool stopped = stop != nullptr && stop->stopped;
  if (tail != 0 && done == body && !stopped) {
    // The last 1 to 3 bytes: the word they sit in is read, patched and written back whole.
    std::array<std::uint8_t, 256> scratch{};
    const std::uint32_t at = address + static_cast<std::uint32_t>(done);
    const bool read = d_.link.ReadBlock(at, scratch) != 0;
    // With a tail of 1, byte 0 comes from source and bytes 1 to 3 stay as the target held them. If
    // the read failed, scratch does not hold those neighbours, so nothing is written back.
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
  // The outcome of this read is not examined; the returned count rests on the writes alone.
  d_.link.ReadBlock(address, scratch);
  return written;
}

}  // namespace tevarro
