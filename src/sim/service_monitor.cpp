// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/service_monitor.h"

#include <algorithm>

#include "sim/boot_loader.h"
#include "sim/loader_memory_map.h"
#include "sim/monitor_text.h"

namespace tevarro::sim {

namespace {

constexpr std::size_t kHeadLength = 4;  // "%", code, direction
constexpr std::size_t kChecksumLength = 2;
constexpr std::size_t kEepromFieldsLength = 5;  // address (3 digits) and byte count (2 digits)
constexpr std::size_t kMaxEepromCount = 16;     // one row per command
constexpr std::size_t kUploadFieldsLength = 8 + 8 + 4;  // address, size, byte sum

// Junk that a line at the wrong speed might bring; it ends in CR so that it arrives as a line.
constexpr std::string_view kGarbage = "\x80\xFE#~\x1B\x7F!X\xA7\r";

bool IsLoaderCode(std::string_view code) { return code == "DL" || code == "PL" || code == "FL"; }

std::int64_t Hex(std::string_view text) { return ParseMonitorHex(text); }

}  // namespace

int ServiceMonitor::CommandLength() const {
  if (pending_.size() < kHeadLength) return 0;
  const std::string_view head(pending_.data(), kHeadLength);
  const std::string_view code = head.substr(1, 2);
  const char direction = head[3];
  if (head == "%EE?") return static_cast<int>(kHeadLength + kEepromFieldsLength + kChecksumLength);
  if (head == "%EE=") {
    if (pending_.size() < kHeadLength + kEepromFieldsLength) return 0;
    const auto count = Hex(std::string_view(pending_).substr(7, 2));
    if (count < 1 || count > static_cast<std::int64_t>(kMaxEepromCount)) return -1;
    return static_cast<int>(kHeadLength + kEepromFieldsLength + 2 * count + kChecksumLength);
  }
  if (code == "PR" && direction == '?') return static_cast<int>(kHeadLength + kChecksumLength);
  if (IsLoaderCode(code) && direction == '?') return static_cast<int>(kHeadLength + kChecksumLength);
  if (IsLoaderCode(code) && direction == '=')
    return static_cast<int>(kHeadLength + kUploadFieldsLength + kChecksumLength);
  return -1;
}

std::vector<std::string> ReplyPieces(const std::string& reply, int chunks) {
  if (chunks < 2 || reply.size() < 2) return {reply};
  const std::size_t pieces = std::min<std::size_t>(static_cast<std::size_t>(chunks), reply.size());
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < pieces; ++i) {
    const std::size_t end = reply.size() * (i + 1) / pieces;
    out.push_back(reply.substr(start, end - start));
    start = end;
  }
  return out;
}

std::vector<std::string> ServiceMonitor::Feed(std::string_view bytes) {
  std::vector<std::string> out;
  pending_.append(bytes);
  for (;;) {
    // Anything before a lead character (line ends typed by hand, noise) is not a command.
    const auto lead = pending_.find('%');
    if (lead == std::string::npos) {
      pending_.clear();
      break;
    }
    pending_.erase(0, lead);
    const int length = CommandLength();
    // No command character is ever "%" after the lead: a new lead cuts the command short.
    const auto next_lead = pending_.find('%', 1);
    const std::size_t known = length > 0 ? static_cast<std::size_t>(length) : pending_.size();
    if (next_lead != std::string::npos && next_lead < known) {
      ++stats_.commands;
      Emit(std::string(kErrorReply), out);
      pending_.erase(0, next_lead);
      continue;
    }
    if (length <= 0 || pending_.size() < static_cast<std::size_t>(length)) break;
    const std::string command = pending_.substr(0, static_cast<std::size_t>(length));
    pending_.erase(0, static_cast<std::size_t>(length));
    Emit(Answer(command), out);
  }
  return out;
}

std::vector<std::string> ServiceMonitor::FlushIncomplete() {
  std::vector<std::string> out;
  if (pending_.empty()) return out;
  pending_.clear();
  ++stats_.commands;
  Emit(std::string(kErrorReply), out);
  return out;
}

void ServiceMonitor::Emit(std::string reply, std::vector<std::string>& out) {
  if (faults.no_reply || reply.empty()) return;
  if (faults.garbage) reply = std::string(kGarbage);
  if (faults.drop_carriage_return && !reply.empty() && reply.back() == '\r') reply.pop_back();
  out.push_back(std::move(reply));
}

std::string ServiceMonitor::Answer(std::string_view command) {
  ++stats_.commands;
  if (boot_loader_ != nullptr) boot_loader_->StopListening();
  const std::string_view body = command.substr(0, command.size() - kChecksumLength);
  if (WithMonitorChecksum(body) != command) {
    ++stats_.bad_checksums;
    return std::string(kErrorReply);
  }
  if (faults.error_replies > 0) {
    --faults.error_replies;
    return std::string(kErrorReply);
  }
  // A decoder that does not answer is taken as not listening: nothing is carried out either.
  if (faults.no_reply) return std::string();
  return Carry(body);
}

std::string ServiceMonitor::Carry(std::string_view body) {
  const std::string_view code = body.substr(1, 2);
  const char direction = body[3];
  const std::string_view fields = body.substr(kHeadLength);

  if (code == "EE") {
    const auto address = Hex(fields.substr(0, 3));
    const auto count = Hex(fields.substr(3, 2));
    if (address < 0 || count < 1 || address + count > static_cast<std::int64_t>(memories_.eeprom.size()))
      return std::string(kErrorReply);
    auto* cell = memories_.eeprom.data() + address;
    if (direction == '?') {
      std::string data = "$EE=";
      for (std::int64_t i = 0; i < count; ++i) data += MonitorHex(cell[i], 2);
      return WithMonitorChecksum(data) + "\r";
    }
    const std::string_view data = fields.substr(kEepromFieldsLength);
    std::uint8_t bytes[kMaxEepromCount];
    for (std::int64_t i = 0; i < count; ++i) {
      const auto value = Hex(data.substr(static_cast<std::size_t>(2 * i), 2));
      if (value < 0) return std::string(kErrorReply);
      bytes[i] = static_cast<std::uint8_t>(value);
    }
    // All or nothing: a row with one bad digit leaves the EEPROM as it was.
    for (std::int64_t i = 0; i < count; ++i) cell[i] = bytes[i];
    return "$.EE\r";
  }
  if (code == "PR") return faults.parallel_port_bad ? "$!PR\r" : "$.PR\r";

  // The loaders: an announcement is accepted when its fields are well formed and the image is
  // not empty; the verification query reports on the last accepted announcement of its loader.
  const std::string loader(code);
  if (direction == '=') {
    const auto address = Hex(fields.substr(0, 8));
    const auto size = Hex(fields.substr(8, 8));
    const auto sum = Hex(fields.substr(16, 4));
    // Refused as well: an image that does not fit the memory its address names.
    if (address < 0 || size <= 0 || sum < 0 ||
        FindLoaderWindow(static_cast<std::uint32_t>(address), static_cast<std::uint64_t>(size)) == nullptr) {
      accepted_upload_.reset();
      return "$!" + loader + "\r";
    }
    accepted_upload_ = AcceptedUpload{loader, static_cast<std::uint32_t>(address), static_cast<std::uint64_t>(size),
                                      static_cast<std::uint16_t>(sum)};
    if (boot_loader_ != nullptr)
      boot_loader_->Listen(LoaderJob{loader, accepted_upload_->address, accepted_upload_->size, accepted_upload_->sum});
    return "$." + loader + "\r";
  }
  const bool verified = boot_loader_ != nullptr ? boot_loader_->Verified(loader)
                                                : accepted_upload_ && accepted_upload_->command == loader;
  return (verified ? "$." : "$!") + loader + "\r";
}

}  // namespace tevarro::sim
