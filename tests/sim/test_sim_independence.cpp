// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated decoder is a test peer only while it does not share the program's protocol
// tables: with a shared wiring or command table, a wrong value would be wrong on both sides and
// every test would still pass. It plugs in under the program's interfaces and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "support/fakes.h"

namespace tevarro {
namespace {

TEST(SimulatorIndependence, ItIncludesOnlyTheProgramsInterfaces) {
  // The plugs: the port and serial interfaces, the trap-source interface (with the marker the
  // real-hardware lookup refuses), the picture type, the settings it fills for the demonstration's
  // chips, and the safe file writer of --sim-state.
  const std::set<std::string> allowed = {"parallel/port_io.h",          "serial/serial_port.h", "jtag/trap_image.h",
                                         "capture/captured_picture.h", "shell/settings.h",     "shell/safe_file.h"};
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testing::SourceDir() / "src" / "sim")) {
    std::ifstream in(entry.path());
    ++files;
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[1];
      if (header.rfind("sim/", 0) == 0) continue;
      EXPECT_TRUE(allowed.count(header) != 0) << entry.path().filename().string() << " includes " << header;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tevarro
