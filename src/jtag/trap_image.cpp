// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/trap_image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "jtag/jtag_signals.h"

namespace tevarro {

TrapFileSource::TrapFileSource(std::string program_dir, std::string data_dir)
    : program_dir_(std::move(program_dir)), data_dir_(std::move(data_dir)) {}

std::vector<std::string> TrapFileSource::Candidates() const {
  std::vector<std::string> out;
  if (!program_dir_.empty()) out.push_back((std::filesystem::path(program_dir_) / "trap.bin").lexically_normal().string());
  if (!data_dir_.empty()) {
    // "Beside the data directory": in the folder that holds it.
    std::filesystem::path dir = std::filesystem::path(data_dir_).lexically_normal();
    if (!dir.has_filename()) dir = dir.parent_path();
    std::string beside = (dir.parent_path() / "trap.bin").string();
    if (std::find(out.begin(), out.end(), beside) == out.end()) out.push_back(beside);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> TrapFileSource::LoadTrapImage(const MessageCatalogue& catalogue,
                                                                       std::string& failure) {
  const auto candidates = Candidates();
  for (const auto& path : candidates) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::vector<std::uint8_t> bytes;
    bytes.resize(jtag::kTrapSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (IsSimulatedTrapImage(bytes)) {
      failure = catalogue.Text(Key::TrapInitFailed) + "\n" + path +
                ": es la rutina de demostración del decodificador simulado, no sirve para un decodificador real.";
      return std::nullopt;
    }
    return bytes;
  }
  failure = catalogue.Text(Key::TrapFileNotFound);
  for (const auto& path : candidates) failure += "\n" + path;
  return std::nullopt;
}

bool IsSimulatedTrapImage(const std::vector<std::uint8_t>& bytes) {
  const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), jtag::kTrapSize));
  return std::search(bytes.begin(), end, kSimulatedTrapMarker.begin(), kSimulatedTrapMarker.end()) != end;
}

}  // namespace tevarro
