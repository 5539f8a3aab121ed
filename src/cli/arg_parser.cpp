// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>

#include "cli/cli.h"

namespace tevarro::cli {

// Turns the arguments of one command into option values and positionals, checked against its
// table. The constructor fills two maps from the table: whether an option takes a value, and which
// name an alias stands for. Parse then walks the arguments once and files them in values_ and
// positionals_; the getters read only those, so they find nothing until Parse has run. The table
// is held by reference and must outlive the parser.
ArgParser::ArgParser(const CommandSyntax& syntax, std::string path, std::vector<std::string> args)
    : syntax_(syntax), path_(std::move(path)), args_(std::move(args)) {
  for (const OptionSyntax& option : syntax_.options) Declare(option);
}

void ArgParser::Declare(const OptionSyntax& option) {
  takes_value_[option.name] = !option.value.empty();
  if (!option.alias.empty()) aliases_[option.alias] = option.name;
}

bool ArgParser::Parse(std::ostream& out) {
  bool options_done = false;
  for (std::size_t i = 0; i < args_.size(); ++i) {
    const std::string& a = args_[i];
    // "-" alone is a file: standard input or output.
    if (options_done || a.size() < 2 || a[0] != '-') {
      positionals_.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      out << HelpText(path_, syntax_);
      return false;
    }
    std::string name = a;
    std::optional<std::string> inline_value;
    // Only the first "=" of a long option splits: "--a=b=c" gives the name "--a" and the value
    // "b=c". A short option is looked up whole.
    if (auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
      name = a.substr(0, eq);
      inline_value = a.substr(eq + 1);
    }
    // Resolved before the lookup, so values_ is keyed by table names alone and the getters must be
    // asked for those, not for an alias.
    if (auto al = aliases_.find(name); al != aliases_.end()) name = al->second;
    auto it = takes_value_.find(name);
    if (it == takes_value_.end()) throw UsageError("unknown option " + name);
    if (!it->second) {
      if (inline_value) throw UsageError("option " + name + " takes no value");
      values_.emplace(name, "");
      continue;
    }
    if (inline_value) {
      values_.emplace(name, *inline_value);
    } else {
      if (i + 1 >= args_.size()) throw UsageError("option " + name + " needs a value");
      // The next argument is taken whatever it looks like, so a value may start with "-".
      values_.emplace(name, args_[++i]);
    }
  }
  return true;
}

bool ArgParser::Has(const std::string& name) const { return values_.count(name) != 0; }

std::optional<std::string> ArgParser::Get(const std::string& name) const {
  // The last occurrence wins, as users expect of a repeated option.
  auto range = values_.equal_range(name);
  if (range.first == range.second) return std::nullopt;
  // A multimap keeps equal keys in insertion order, so the entry just before the range's end is
  // the one given last.
  auto last = range.second;
  --last;
  return last->second;
}

std::string ArgParser::GetOr(const std::string& name, const std::string& fallback) const {
  auto v = Get(name);
  return v ? *v : fallback;
}

std::vector<std::string> ArgParser::GetAll(const std::string& name) const {
  std::vector<std::string> all;
  auto range = values_.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) all.push_back(it->second);
  return all;
}

const std::string& ArgParser::Positional(std::size_t index, const std::string& what) const {
  if (index >= positionals_.size()) throw UsageError("missing " + what);
  return positionals_[index];
}

int ParseIntOption(const std::string& option, const std::string& text, int low, int high) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first character it cannot use: "12x" gives used 2 of 3 and is refused. Text
  // without a number, or one too large for int, throws and leaves used at 0.
  if (used == 0 || used != text.size() || value < low || value > high)
    throw UsageError(option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not '" + text + "'");
  return value;
}

}  // namespace tevarro::cli
