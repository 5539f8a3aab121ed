// SPDX-License-Identifier: GPL-3.0-or-later
// The option tables against what is made of them: for every command, what the parser accepts is
// what its --help, its section of the manual page and its completion list, and nothing else;
// the help fits 80 columns; the manual pages have their sections; the completion completes and
// never runs what is typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assembly/window_options.h"
#include "cli/cli.h"
#include "run_process.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

using cli::ArgParser;
using cli::CommandSyntax;
using cli::LeafCommands;
using cli::OptionSyntax;

std::vector<std::string> Cli(std::vector<std::string> args) {
  args.insert(args.begin(), TEVARRO_CLI_PATH);
  return args;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Every spelling of every option a command's parser takes, the common ones included.
std::set<std::string> Accepted(const CommandSyntax& syntax) {
  std::set<std::string> names;
  for (const std::vector<OptionSyntax>& options : {syntax.options, cli::CommonOptions()}) {
    for (const OptionSyntax& o : options) {
      names.insert(o.name);
      if (!o.alias.empty()) names.insert(o.alias);
    }
  }
  return names;
}

// The option spellings a help text lists: the words of its option lines up to the help.
std::set<std::string> ListedInHelp(const std::string& help) {
  std::set<std::string> names;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    for (std::string word : Words(line.substr(0, std::min<std::size_t>(line.size(), 24)))) {
      if (!word.empty() && word.back() == ',') word.pop_back();
      if (word[0] == '-') names.insert(word);
    }
  }
  return names;
}

std::size_t Columns(const std::string& line) {
  std::size_t n = 0;
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

// The roff of one command's section of tevarro-cli.1, with its hyphens as typed.
std::string ManSection(const std::string& page, const std::string& name) {
  const std::string heading = ".SS \"" + name + "\"\n";
  std::string roff_name;
  for (char c : heading) roff_name += c == '-' ? std::string("\\-") : std::string(1, c);
  const std::size_t start = page.find(roff_name);
  if (start == std::string::npos) return {};
  const std::size_t end = page.find("\n.S", start + roff_name.size());
  std::string section = page.substr(start, end - start);
  std::string plain;
  for (std::size_t i = 0; i < section.size(); ++i) {
    if (section.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else {
      plain += section[i];
    }
  }
  return plain;
}

// The words the completion offers for a command's options, from its options function.
std::set<std::string> CompletedOptions(const std::string& script, const std::string& path) {
  const std::string key = "    '" + path + "') printf '%s\\n' '";
  const std::size_t at = script.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  const std::vector<std::string> words = Words(script.substr(start, script.find('\'', start) - start));
  return {words.begin(), words.end()};
}

TEST(CliManual, EveryCommandsOptionsAreItsHelpItsManualAndItsCompletion) {
  const CommandSyntax root = cli::ProgramCommands();
  const auto man = RunProcess(Cli({"--print-man", "tevarro-cli"}), "");
  const auto completion = RunProcess(Cli({"--print-completion"}), "");
  ASSERT_EQ(man.exit_code, 0);
  ASSERT_EQ(completion.exit_code, 0);
  const auto top = RunProcess(Cli({"--help"}), "");
  for (const auto& leaf : LeafCommands(root)) {
    SCOPED_TRACE(leaf.path);
    const std::string name = leaf.path.substr(root.name.size() + 1);
    const std::set<std::string> accepted = Accepted(*leaf.syntax);

    // The parser takes each of them (with a value where it needs one) and refuses any other.
    for (const OptionSyntax& o : leaf.syntax->options) {
      std::vector<std::string> line = {o.name};
      if (!o.value.empty()) line.push_back("x");
      ArgParser parser(*leaf.syntax, leaf.path, line);
      std::ostringstream ignored;
      EXPECT_NO_THROW(parser.Parse(ignored)) << o.name;
    }
    ArgParser wrong(*leaf.syntax, leaf.path, {"--no-such-option"});
    std::ostringstream ignored;
    EXPECT_THROW(wrong.Parse(ignored), cli::UsageError);

    std::vector<std::string> words = Words(name);
    words.push_back("--help");
    const auto help = RunProcess(Cli(words), "");
    ASSERT_EQ(help.exit_code, 0) << help.err;
    EXPECT_EQ(ListedInHelp(help.out), accepted) << help.out;
    std::istringstream lines(help.out);
    for (std::string l; std::getline(lines, l);) EXPECT_LE(Columns(l), 80u) << l;
    EXPECT_EQ(help.out.rfind("Usage: " + leaf.path + (leaf.syntax->synopsis.empty() ? "\n" : " "), 0), 0u) << help.out;
    // "help COMMAND" is the same help.
    words = Words(name);
    words.insert(words.begin(), "help");
    EXPECT_EQ(RunProcess(Cli(words), "").out, help.out);
    // The top-level help lists the command.
    const bool listed = top.out.find("\n  " + name + " ") != std::string::npos ||
                        top.out.find("\n  " + name + "\n") != std::string::npos;
    EXPECT_TRUE(listed) << name;

    const std::string section = ManSection(man.out, name);
    ASSERT_FALSE(section.empty()) << name;
    for (const OptionSyntax& o : leaf.syntax->options) EXPECT_NE(section.find(o.name), std::string::npos) << o.name;

    std::set<std::string> completed = CompletedOptions(completion.out, name);
    EXPECT_EQ(completed, accepted);
  }
}

TEST(CliManual, TheManualPagesHaveTheirSectionsAndTheWindowsOptions) {
  for (const std::string page : {"tevarro-cli", "tevarro"}) {
    SCOPED_TRACE(page);
    const auto man = RunProcess(Cli({"--print-man", page}), "");
    ASSERT_EQ(man.exit_code, 0);
    for (const char* heading : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH COMMANDS", ".SH \"EXIT STATUS\"",
                                ".SH FILES", ".SH ENVIRONMENT", ".SH EXAMPLES", ".SH \"SEE ALSO\""}) {
      EXPECT_NE(man.out.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
    }
    // Plain ASCII: every other character by its code point, so no input encoding can garble it.
    for (unsigned char c : man.out) EXPECT_LT(c, 0x80);
    if (page == "tevarro") {
      for (const WindowOption& o : WindowOptions()) {
        std::string roff = "\\-\\-";
        for (char c : o.name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.out.find(roff), std::string::npos) << o.name;
      }
    }
  }
}

class CliCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto completion = RunProcess(Cli({"--print-completion"}), "");
    ASSERT_EQ(completion.exit_code, 0);
    WriteFileBytes(dir.path() / "tevarro-cli", completion.out);
  }
  // What the completion offers for the words typed, the last one being completed.
  std::vector<std::string> Complete(const std::vector<std::string>& typed) {
    std::string words = "tevarro-cli";
    for (const std::string& w : typed) words += " '" + w + "'";
    const std::string script = "cd '" + dir.str() + "' && source ./tevarro-cli && COMP_WORDS=(" + words +
                               ") && COMP_CWORD=" + std::to_string(typed.size()) +
                               " && _tevarro_cli && printf '%s\\n' \"${COMPREPLY[@]}\"";
    const auto r = RunProcess({"/bin/bash", "--norc", "-c", script}, "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> offered;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
      if (!l.empty()) offered.push_back(l);
    return offered;
  }
  TempDir dir;
};

TEST_F(CliCompletionTest, CommandsOptionsAndValuesComplete) {
  EXPECT_EQ(Complete({"eep"}), std::vector<std::string>{"eeprom"});
  EXPECT_EQ(Complete({"eeprom", "ve"}), std::vector<std::string>{"verify"});
  EXPECT_EQ(Complete({"eeprom", "read", "--pa"}), std::vector<std::string>{"--parity"});
  EXPECT_EQ(Complete({"eeprom", "read", "--parity", "e"}), std::vector<std::string>{"even"});
  EXPECT_EQ(Complete({"--data-dir", "x", "jtag", "receive", "--source", "fr"}), std::vector<std::string>{"frame"});
  EXPECT_EQ(Complete({"ports", "--ver"}), std::vector<std::string>{"--verbose"});
  EXPECT_EQ(Complete({"help", "firmware", "test"}), std::vector<std::string>{"test-lpt"});
}

TEST_F(CliCompletionTest, WhatIsTypedIsNeverRun) {
  for (const std::string& typed : {std::string("$(touch ran)"), std::string("`touch ran`"), std::string("x;touch ran")}) {
    Complete({"eeprom", "read", "--parity", typed});
    Complete({"eeprom", typed});
    Complete({"eeprom", "convert", typed});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ran")) << typed;
  }
}

}  // namespace
}  // namespace tevarro::testing
