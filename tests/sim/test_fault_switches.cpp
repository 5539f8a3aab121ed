// SPDX-License-Identifier: GPL-3.0-or-later
// The fault switches by name, as both programs take them from --fault.
#include <gtest/gtest.h>

#include "sim/fault_switches.h"

namespace tevarro::sim {
namespace {

TEST(FaultSwitches, EachNameSetsItsSwitch) {
  ServiceMonitorFaults f;
  std::string error;
  for (const char* spec : {"no-reply", "error-replies:3", "garbage", "no-carriage-return", "parallel-port-bad",
                           "split:4", "split-delay:250"}) {
    EXPECT_TRUE(ApplyFaultSwitch(spec, f, error)) << spec << ": " << error;
  }
  EXPECT_TRUE(f.no_reply && f.garbage && f.drop_carriage_return && f.parallel_port_bad);
  EXPECT_EQ(f.error_replies, 3);
  EXPECT_EQ(f.split_chunks, 4);
  EXPECT_EQ(f.split_delay_ms, 250);
  EXPECT_EQ(FaultSwitches().size(), 7u) << "a new switch needs its name here and in the help";
}

TEST(FaultSwitches, WrongSpecsSayWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"nosuch", "no fault named 'nosuch'"},   {"split", "takes :N"},         {"split:0", "from 1 to"},
      {"split:x", "takes :N"},                 {"garbage:2", "takes no number"}, {"error-replies:-1", "from 1 to"},
  };
  for (const auto& [spec, why] : cases) {
    ServiceMonitorFaults f;
    std::string error;
    EXPECT_FALSE(ApplyFaultSwitch(spec, f, error)) << spec;
    EXPECT_NE(error.find(why), std::string::npos) << spec << ": " << error;
  }
}

}  // namespace
}  // namespace tevarro::sim
