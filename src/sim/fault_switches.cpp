// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_switches.h"

#include <charconv>

namespace tevarro::sim {

namespace {

// What each switch does to the monitor's faults, in the table's order.
constexpr int kMaxNumber = 1000000;

bool Set(std::string_view name, int n, ServiceMonitorFaults& f) {
  if (name == "no-reply") f.no_reply = true;
  else if (name == "error-replies") f.error_replies = n;
  else if (name == "garbage") f.garbage = true;
  else if (name == "no-carriage-return") f.drop_carriage_return = true;
  else if (name == "parallel-port-bad") f.parallel_port_bad = true;
  else if (name == "split") f.split_chunks = n;
  else if (name == "split-delay") f.split_delay_ms = n;
  else return false;
  return true;
}

}  // namespace

const std::vector<FaultSwitch>& FaultSwitches() {
  static const std::vector<FaultSwitch> switches = {
      {"no-reply", "", "take every command and never answer it (nor carry it out)"},
      {"error-replies", "N", "answer the next N commands \"$?C0\" without carrying them out"},
      {"garbage", "", "replace every reply by junk bytes ending in CR"},
      {"no-carriage-return", "", "send every reply without its closing CR"},
      {"parallel-port-bad", "", "report a faulty parallel port to \"%PR?\""},
      {"split", "N", "write each reply in N pieces"},
      {"split-delay", "MS", "wait MS milliseconds between the pieces of a split reply"},
  };
  return switches;
}

bool ApplyFaultSwitch(std::string_view spec, ServiceMonitorFaults& faults, std::string& error) {
  const auto colon = spec.find(':');
  const std::string_view name = spec.substr(0, colon);
  for (const FaultSwitch& s : FaultSwitches()) {
    if (s.name != name) continue;
    int n = 0;
    if (!s.number.empty()) {
      const std::string_view text = colon == std::string_view::npos ? std::string_view() : spec.substr(colon + 1);
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxNumber) {
        error = "fault " + std::string(name) + " takes :" + std::string(s.number) + ", a number from 1 to " +
                std::to_string(kMaxNumber) + " (" + std::string(spec) + ")";
        return false;
      }
    } else if (colon != std::string_view::npos) {
      error = "fault " + std::string(name) + " takes no number (" + std::string(spec) + ")";
      return false;
    }
    return Set(name, n, faults);
  }
  std::string names;
  for (const FaultSwitch& s : FaultSwitches()) names += (names.empty() ? "" : ", ") + std::string(s.name);
  error = "no fault named '" + std::string(name) + "' (faults: " + names + ")";
  return false;
}

std::string FaultSwitchHelp() {
  std::string help;
  for (const FaultSwitch& s : FaultSwitches()) {
    std::string kind = std::string(s.name) + (s.number.empty() ? "" : ":" + std::string(s.number));
    help += "      " + kind + std::string(kind.size() < 20 ? 20 - kind.size() : 1, ' ') + std::string(s.effect) + "\n";
  }
  return help;
}

std::string FaultSwitchNames() {
  std::string names;
  for (const FaultSwitch& s : FaultSwitches())
    names += (names.empty() ? "" : ", ") + std::string(s.name) + (s.number.empty() ? "" : ":" + std::string(s.number));
  return names;
}

}  // namespace tevarro::sim
