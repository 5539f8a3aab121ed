// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/boot_loader.h"

#include <algorithm>

#include "sim/loader_memory_map.h"

namespace tevarro::sim {

BootLoader::BootLoader(DecoderMemories& memories, std::function<void(const std::string&)> send_line)
    : memories_(memories), send_line_(std::move(send_line)) {}

void BootLoader::Listen(const LoaderJob& job) {
  listening_ = true;
  job_ = job;
  received_.clear();
  verified_loader_.clear();
  finished_ = false;
  stats_.bytes_taken = 0;
  stats_.bytes_refused = 0;
  ack_low_position_ = ~std::uint64_t{0};
  Reset();
}

void BootLoader::StopListening() { listening_ = false; }

bool BootLoader::Verified(std::string_view loader) const { return !verified_loader_.empty() && verified_loader_ == loader; }

void BootLoader::Reset() {
  mode_ = Mode::Compatibility;
  nack_ = false;
  busy_left_ = 0;
}

void BootLoader::OnHostLines(const HostLines& lines) {
  const HostLines before = last_;
  last_ = lines;
  if (!listening_) return;
  // nInit falling resets the interface to compatibility mode; the bytes taken so far stay (the
  // host's recovery pulse after a refused byte relies on it).
  if (before.init_n && !lines.init_n) {
    Reset();
    return;
  }
  const bool strobe_fell = before.strobe_n && !lines.strobe_n;
  switch (mode_) {
    case Mode::Compatibility: {
      // Negotiation request: nSelectIn high with nAutoFd low.
      const bool request = lines.selectin_n && !lines.autofd_n;
      if (request) {
        if (!(before.selectin_n && !before.autofd_n) && !faults.ignore_negotiation) mode_ = Mode::RequestAnswered;
        return;
      }
      // Held in reset (nInit low), the interface takes no byte: a strobe then goes unanswered.
      if (strobe_fell && lines.init_n) TakeByte(lines.data);
      return;
    }
    case Mode::RequestAnswered:
      if (strobe_fell) {
        request_ = lines.data;
        mode_ = Mode::RequestLatched;
      } else if (!lines.selectin_n) {
        mode_ = Mode::Compatibility;  // the host withdrew the request
      }
      return;
    case Mode::RequestLatched:
      if (lines.strobe_n && lines.autofd_n) {
        mode_ = Mode::Negotiated;
        ++stats_.negotiations;
      }
      return;
    case Mode::Negotiated:
      if (!lines.selectin_n && lines.autofd_n) mode_ = Mode::Terminating;
      return;
    case Mode::Terminating:
      if (!lines.autofd_n) mode_ = Mode::TerminatingEnd;
      return;
    case Mode::TerminatingEnd:
      if (lines.autofd_n) {
        mode_ = Mode::Compatibility;
        ++stats_.terminations;
        // The termination after the data ends the loader's receive mode.
        if (stats_.bytes_taken + stats_.bytes_refused > 0) listening_ = false;
      }
      return;
  }
}

void BootLoader::DriveStatus(PeripheralLines& lines) {
  if (!listening_) return;
  lines.fault_n = true;
  lines.select = true;
  lines.paper_error = faults.paper_error_stuck;
  lines.ack_n = true;
  lines.busy = false;
  switch (mode_) {
    case Mode::Compatibility:
      lines.ack_n = !nack_;
      lines.busy = faults.stuck_busy || !last_.strobe_n || busy_left_ > 0;
      if (busy_left_ > 0) --busy_left_;
      return;
    case Mode::RequestAnswered:
    case Mode::RequestLatched:
      // Phase 2: nAck low, PError high, nFault high, Select high; held until the host's strobe ends.
      lines.ack_n = false;
      lines.paper_error = true;
      return;
    case Mode::Negotiated:
    case Mode::Terminating:
    case Mode::TerminatingEnd:
      // Request 0x00 is accepted with Select low; nFault high: no data for the host.
      lines.select = faults.select_high_at_phase6 || request_ != 0;
      lines.fault_n = !faults.report_data_available;
      lines.ack_n = mode_ != Mode::Terminating;
      return;
  }
}

void BootLoader::TakeByte(std::uint8_t value) {
  const std::uint64_t position = received_.size();
  if (faults.ack_low_at.count(position) != 0) {
    if (ack_low_position_ != position) {
      ack_low_position_ = position;
      ack_low_left_ = faults.ack_low_repeats;
    }
    if (ack_low_left_ > 0) {
      --ack_low_left_;
      nack_ = true;
      ++stats_.bytes_refused;
      return;
    }
  }
  busy_left_ = faults.busy_reads;
  if (finished_ || received_.size() >= job_.size) return;  // past the announced count
  received_.push_back(value);
  ++stats_.bytes_taken;
  if (received_.size() == job_.size) Finish();
}

void BootLoader::Finish() {
  finished_ = true;
  std::uint32_t sum = 0;
  for (auto b : received_) sum = (sum + b) & 0xFFFF;
  const LoaderWindow* window = FindLoaderWindow(job_.address, job_.size);
  const bool good = window != nullptr && !faults.wrong_byte_sum && sum == job_.sum;
  if (good) {
    auto& memory = memories_.*(window->memory);
    if (memory.size() < window->size) memory.resize(window->size, 0xFF);  // an erased chip
    std::copy(received_.begin(), received_.end(), memory.begin() + (job_.address - window->start));
    verified_loader_ = job_.loader;
    ++stats_.uploads_programmed;
  }
  // The K2002 loader (DL) reports the end of programming by itself; the others are only asked.
  if (job_.loader == "DL" && send_line_) send_line_((good ? "$." : "$!") + job_.loader + "\r");
}

}  // namespace tevarro::sim
