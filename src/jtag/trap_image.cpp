// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/trap_image.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "jtag/jtag_files.h"
#include "jtag/jtag_signals.h"
#include "shell/safe_file.h"

namespace tevarro {

// Finds trap.bin in up to two folders and checks it before handing over its bytes. LoadTrapImage
// walks the list from Candidates in order, program folder first, and passes over a path only when
// nothing exists there. A file that is present but unreadable, empty, too short or simulated ends
// the search with its reason, so a bad first file is not hidden by a good second one.
TrapFileSource::TrapFileSource(std::string program_dir, std::string data_dir)
    : program_dir_(std::move(program_dir)), data_dir_(std::move(data_dir)) {}

std::vector<std::string> TrapFileSource::Candidates() const {
  std::vector<std::string> out;
  if (!program_dir_.empty()) out.push_back((std::filesystem::path(program_dir_) / "trap.bin").lexically_normal().string());
  if (!data_dir_.empty()) {
    // "Beside the data directory": in the folder that holds it.
    std::filesystem::path dir = std::filesystem::path(data_dir_).lexically_normal();
    // A trailing slash leaves an empty file name: "/opt/app/data/" becomes "/opt/app/data" here,
    // and its parent gives "/opt/app/trap.bin". Without this step the result would lie inside the
    // data directory.
    if (!dir.has_filename()) dir = dir.parent_path();
    std::string beside = (dir.parent_path() / "trap.bin").string();
    if (std::find(out.begin(), out.end(), beside) == out.end()) out.push_back(beside);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> TrapFileSource::LoadTrapImage(Message& failure) {
  const auto candidates = Candidates();
  for (const auto& path : candidates) {
    std::string content;
    ReadFailure why = ReadFailure::None;
    Message error;
    if (!ReadJtagFile(path, kTrapFileMaxBytes, content, error, why)) {
      // symlink_status does not follow links, so a link whose target is gone counts as present and
      // is reported, not skipped.
      if (why == ReadFailure::CannotOpen && !std::filesystem::exists(std::filesystem::symlink_status(path))) continue;
      failure = Message(Key::TrapInitFailed) + "\n" + error;
      return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes(content.begin(), content.end());
    const std::string shown = PrintablePath(path);
    if (bytes.empty()) {
      failure = Message(Key::TrapInitFailed) + "\n" + Message(OwnText::TrapFileEmpty, {shown});
      return std::nullopt;
    }
    if (bytes.size() < jtag::kTrapSize) {
      failure = Message(Key::TrapInitFailed) + "\n" +
                Message(OwnText::TrapFileTooShort, {shown, std::to_string(bytes.size()), std::to_string(jtag::kTrapSize)});
      return std::nullopt;
    }
    if (IsSimulatedTrapImage(bytes)) {
      failure = Message(Key::TrapInitFailed) + "\n" + Message(OwnText::TrapFileIsSimulated, {shown});
      return std::nullopt;
    }
    return bytes;
  }
  failure = Message(Key::TrapFileNotFound);
  for (const auto& path : candidates) failure += "\n" + PrintablePath(path);
  return std::nullopt;
}

bool IsSimulatedTrapImage(const std::vector<std::uint8_t>& bytes) {
  // Searches only the first kTrapSize bytes, the part LoadTrap sends to the target; a marker
  // further on does not count.
  const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), jtag::kTrapSize));
  return std::search(bytes.begin(), end, kSimulatedTrapMarker.begin(), kSimulatedTrapMarker.end()) != end;
}

}  // namespace tevarro
