// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the trap routine comes from. With real hardware it is the user's file "trap.bin", looked
// for in the program's folder and then beside the data directory. The simulated decoder hands over
// its own placeholder instead, which carries a marker: such a file is refused for real hardware.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/message.h"

namespace tevarro {

// At the start of the simulator's placeholder image; nothing else in the project builds a trap.
inline constexpr std::string_view kSimulatedTrapMarker = "TEVARRO-SIMULATED-TRAP-ROUTINE";

class TrapSource {
 public:
  virtual ~TrapSource() = default;
  // The routine's bytes (the first 696 are used); empty with the text to log and show.
  virtual std::optional<std::vector<std::uint8_t>> LoadTrapImage(Message& failure) = 0;
};

// The real-hardware lookup: program_dir/trap.bin, then trap.bin in the folder holding the data
// directory. Directories end with the path separator or are empty (not searched). The first one
// that exists is the file: it must be a regular file holding at least the whole routine (a folder,
// a pipe, an empty or cut-short file is refused rather than sent padded with zeros, which would
// start the DCU on a routine that is not there).
class TrapFileSource final : public TrapSource {
 public:
  TrapFileSource(std::string program_dir, std::string data_dir);
  std::optional<std::vector<std::uint8_t>> LoadTrapImage(Message& failure) override;
  // The program's own folder, which the host knows.
  void set_program_dir(std::string dir) { program_dir_ = std::move(dir); }
  // The paths searched, in order.
  std::vector<std::string> Candidates() const;

 private:
  std::string program_dir_;
  std::string data_dir_;
};

// trap.bin is read whole, up to this size: a larger file is not a trap routine.
inline constexpr std::uint64_t kTrapFileMaxBytes = 64 * 1024;

// True when bytes carry the simulator's marker in their first 696 bytes.
bool IsSimulatedTrapImage(const std::vector<std::uint8_t>& bytes);

}  // namespace tevarro
