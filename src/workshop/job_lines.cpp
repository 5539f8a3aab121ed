// SPDX-License-Identifier: GPL-3.0-or-later
#include "workshop/job_lines.h"

#include <algorithm>

#include "jtag/flash_layout.h"
#include "shell/hex_text.h"

namespace tevarro {

namespace {

// Turns the request and result of an operation that wrote to a decoder into a JobLine for the
// workshop record. Each public builder fills in the operation word, the outcome, the target memory
// with its range, and a detail of key=value words. Progress comes from the result, so a job that
// stopped halfway is still recorded with its full range and how far it got. The helpers in the
// unnamed namespace only format text, and nothing here talks to the decoder or the disk.
std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }

// The end is inclusive: 7FE00000 with length 140000 (hex) gives 7FE00000-7FF3FFFF. A zero length
// has no last byte, so only the start is printed rather than an end below it.
std::string Range(std::uint64_t start, std::uint64_t length, int digits) {
  if (length == 0) return IntToHex(start, digits);
  return IntToHex(start, digits) + "-" + IntToHex(start + length - 1, digits);
}

const char* SourceWord(JtagSource source) {
  switch (source) {
    case JtagSource::RamTable: return "ram";
    case JtagSource::FlashTable: return "flash";
    case JtagSource::Frame: return "frame";
    case JtagSource::Eeprom: return "eeprom";
    case JtagSource::File: return "file";
  }
  return "file";
}

// What the record adds after the request: how far it got.
std::string HowFar(const Result& r) {
  std::string text = " done=" + std::to_string(r.done) + "/" + std::to_string(r.total);
  if (r.first_not_done) text += " first-not-done=" + Hex8(*r.first_not_done);
  return text;
}

}  // namespace

JobLine JtagSendJobLine(const JtagSendRequest& rq, const JtagSendResult& r, const Settings& s) {
  JobLine line;
  line.operation = "jtag-send";
  line.outcome = r.outcome;
  const std::uint64_t length = r.total;
  switch (rq.source) {
    case JtagSource::Eeprom: line.target = "eeprom " + Range(rq.address, rq.length, 3); break;
    case JtagSource::FlashTable: line.target = "flash2 " + Range(rq.address, length, 8); break;
    case JtagSource::RamTable: line.target = "ram " + Range(rq.address, length, 8); break;
    case JtagSource::File:
    case JtagSource::Frame: {
      // These sources do not fix a memory, so the address decides; one inside neither configured
      // chip is recorded as ram.
      const char* memory = InChip(s.flash1, rq.address) ? "flash1" : InChip(s.flash2, rq.address) ? "flash2" : "ram";
      line.target = std::string(memory) + " " + Range(rq.address, length, 8);
      break;
    }
  }
  line.detail = std::string("source=") + SourceWord(rq.source);
  if (!rq.file.empty()) line.detail += " file=" + rq.file;
  if (rq.add_checksum) line.detail += " checksum=1";
  line.detail += HowFar(r);
  if (!r.ignored_blocks.empty()) {
    line.detail += " ignored=";
    for (std::size_t i = 0; i < r.ignored_blocks.size(); ++i) line.detail += (i ? "," : "") + Hex8(r.ignored_blocks[i]);
  }
  return line;
}

JobLine ChipEraseJobLine(const ChipEraseRequest& rq, const Result& r, const Settings& s) {
  JobLine line;
  line.operation = "chip-erase";
  line.outcome = r.outcome;
  // Only an address equal to a chip's start names that chip. One further inside it falls to the
  // "?" target, which has no range.
  const bool first = rq.address == FlashStart(s.flash1);
  const bool second = !first && rq.address == FlashStart(s.flash2);
  if (first || second) {
    const FlashDefinition& f = first ? s.flash1 : s.flash2;
    line.target = std::string(first ? "flash1 " : "flash2 ") + Range(rq.address, FlashEnd(f) - FlashStart(f), 8);
  } else {
    line.target = "? " + Hex8(rq.address);
  }
  line.detail = std::string("method=") + (rq.method == EraseMethod::ByBlocks ? "blocks" : "command") + HowFar(r);
  return line;
}

JobLine EepromWriteJobLine(const EepromTransferResult& r) {
  JobLine line;
  line.operation = "eeprom-write";
  line.outcome = r.outcome;
  // end_row is exclusive and a row is 16 bytes: rows 2 up to 5 give 020-04F.
  line.target = "eeprom " + Range(static_cast<std::uint64_t>(r.first_row) * 16,
                                  static_cast<std::uint64_t>(r.end_row - r.first_row) * 16, 3);
  // For an empty range, such as first_row 4 and end_row 4, max keeps the last row at 4 instead of
  // 3, so rows=04-04 is printed.
  line.detail = "link=serial rows=" + IntToHex(static_cast<std::uint64_t>(r.first_row), 2) + "-" +
                IntToHex(static_cast<std::uint64_t>(std::max(r.first_row, r.end_row - 1)), 2) +
                " done=" + std::to_string(r.done) + "/" + std::to_string(r.total);
  if (r.first_not_done) line.detail += " first-not-done=" + IntToHex(*r.first_not_done, 2);
  return line;
}

JobLine UploadJobLine(const FirmwareUploadRequest& rq, const FirmwareUploadResult& r) {
  JobLine line;
  line.operation = "upload";
  line.outcome = r.outcome;
  const std::string command = UploadCommandPrefix(rq.command);
  line.target = rq.target ? "loader " + Range(*rq.target, r.total, 8) : "loader ?";
  // Cuts the first and last character off the command prefix. The prefix must not be empty,
  // because substr(1) would then throw.
  line.detail = "command=" + command.substr(1, command.size() - 2) + " two-phase=" + (rq.two_phase ? "1" : "0") +
                " done=" + std::to_string(r.done) + "/" + std::to_string(r.total);
  if (r.first_not_done) line.detail += " first-not-done=" + Hex8(*r.first_not_done);
  return line;
}

}  // namespace tevarro
