// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_syntax.h"

#include <sstream>

namespace tevarro::cli {

namespace {

// Wrap and UsageLines count bytes rather than displayed columns, so this limit equals 80
// characters only while the tables hold plain ASCII.
constexpr std::size_t kColumns = 80;
// Where an option's help starts in the help text.
constexpr std::size_t kHelpColumn = 24;

// The switch has no default, so a compiler can warn when a new group gets no heading. The return
// after it only serves a value outside the enumeration.
const char* Heading(OptionGroup group) {
  switch (group) {
    case OptionGroup::Command: return "Options:";
    case OptionGroup::Serial: return "Serial options:";
    case OptionGroup::Parallel: return "Parallel options:";
    case OptionGroup::Simulator: return "Simulator options (with --port sim or --lpt sim):";
    case OptionGroup::Common: return "Common options:";
  }
  return "";
}

// The words of a synopsis, a bracketed or braced group kept in one piece.
std::vector<std::string> SynopsisWords(const std::string& text) {
  // Brackets are tracked as a depth, so "[--port DEV] [--lpt BACKEND]" gives two pieces and
  // UsageLines can never break a line between an option and its value.
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  for (char c : text) {
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') --depth;
    // Only a space outside every group ends a word. A stray closing bracket drives the depth below
    // zero, which still counts as outside.
    if (c == ' ' && depth <= 0) {
      // The test for an empty word makes leading or repeated spaces harmless.
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string Spelling(const OptionSyntax& o) {
  // The short spelling first, as users read it in other tools' help.
  std::string names = o.name;
  // Whichever field is shorter goes first: "--quiet" with alias "-q" becomes "-q, --quiet". With
  // equal lengths the name leads.
  if (!o.alias.empty()) names = o.alias.size() < o.name.size() ? o.alias + ", " + o.name : o.name + ", " + o.alias;
  if (!o.value.empty()) names += ' ' + o.value;
  return names;
}

void AppendOption(std::string& out, const OptionSyntax& o) {
  const std::string names = "  " + Spelling(o);
  // At least two spaces must separate the spelling from its help. "  --port DEVICE" is 15
  // characters and gets 9 spaces; a spelling longer than 22 characters, such as that of --parity,
  // takes a line of its own.
  if (names.size() + 2 <= kHelpColumn) {
    out += names + std::string(kHelpColumn - names.size(), ' ');
    // Wrap is told that the first line starts at the help column so that it breaks at the right
    // place. The spaces it writes for that are cut off, because the padded spelling already fills
    // them.
    out += Wrap(o.help, kColumns, kHelpColumn, kHelpColumn).substr(kHelpColumn);
  } else {
    out += names + '\n' + Wrap(o.help, kColumns, kHelpColumn, kHelpColumn);
  }
}

// Turns a description into help text: neighbouring plain lines are joined and wrapped again, so
// line breaks in the source text don't matter, while lines starting with two spaces are copied
// unwrapped and may exceed the width.
std::string Paragraphs(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  std::string paragraph;
  auto flush = [&] {
    if (!paragraph.empty()) out += Wrap(paragraph, kColumns, 0, 0);
    paragraph.clear();
  };
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      // The pending paragraph must be written before the blank line, or the two would come out in
      // the wrong order.
      flush();
      out += '\n';
    } else if (line.rfind("  ", 0) == 0) {
      flush();
      out += line + '\n';
    } else {
      paragraph += (paragraph.empty() ? "" : " ") + line;
    }
  }
  // The last paragraph usually has no empty line after it, so it is still pending here.
  flush();
  return out;
}

// Depth-first walk that carries the path down. A command without subcommands is itself a leaf,
// even when it is the one the walk started from.
void CollectLeaves(const CommandSyntax& syntax, const std::string& path, std::vector<LeafCommand>& out) {
  if (syntax.subcommands.empty()) {
    // The entry points into the tree instead of copying it, so the tree must outlive the list and
    // its subcommands must not be moved or resized meanwhile.
    out.push_back({path, &syntax});
    return;
  }
  for (const CommandSyntax& sub : syntax.subcommands) CollectLeaves(sub, path + ' ' + sub.name, out);
}

}  // namespace

std::vector<OptionSyntax> SerialOptions() {
  // The group set on each entry decides the heading it gets in the help and lets the manual name
  // the whole group instead of describing it again under every command.
  const auto g = OptionGroup::Serial;
  return {
      {"--port", "", "DEVICE", "the serial device (/dev/ttyUSB0, /dev/serial/by-id/...), or sim for the "
                               "simulated decoder; default: the port chosen in the settings", g},
      {"--baud", "", "N", "the speed in bit/s, over the settings' (9600, 19200, ..., 115200)", g},
      {"--data-bits", "", "6|7|8", "the data bits, over the settings'", g},
      {"--parity", "", "none|even|odd|mark|space", "the parity, over the settings'", g},
      {"--stop-bits", "", "1|2", "the stop bits, over the settings'", g},
      {"--flow", "", "none|software|hardware", "the flow control, over the settings'", g},
  };
}

std::vector<OptionSyntax> ParallelOptions() {
  const auto g = OptionGroup::Parallel;
  return {
      {"--lpt", "", "BACKEND", "direct:378 (register access at that hex base), ppdev:/dev/parport0, or sim; "
                               "default: the settings' AccesoParalelo at their base", g},
      {"--trace-port", "", "FILE", "append every parallel-port access to FILE (W 0378 05, R 0379 7F)", g},
  };
}

std::vector<OptionSyntax> SimulatorOptions() {
  const auto g = OptionGroup::Simulator;
  return {
      {"--sim-state", "", "DIR", "load the simulated decoder's memories from DIR and save them there at the end", g},
      {"--fault", "", "KIND[:N]", "make the simulated decoder misbehave (repeatable; 'tevarro-cli simulate "
                                  "--help' lists every KIND)", g},
  };
}

// These are kept out of each command's own option list; the help, the manual and the completion
// each add them separately.
std::vector<OptionSyntax> CommonOptions() {
  const auto g = OptionGroup::Common;
  return {
      {"--data-dir", "", "DIR", "the data directory (Tevarro.ini, language, symbol-rate, chip and model files); "
                                "it must exist", g},
      {"--quiet", "-q", "", "print only results and errors", g},
      {"--verbose", "-v", "", "say more: the data directory, the port and backend used", g},
      {"--help", "-h", "", "print this help", g},
  };
}

std::vector<OptionSyntax> Options(std::initializer_list<std::vector<OptionSyntax>> parts) {
  std::vector<OptionSyntax> all;
  // Order is kept and duplicates are not removed, so the order of the parts is the order shown
  // within a group.
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<LeafCommand> LeafCommands(const CommandSyntax& root) {
  std::vector<LeafCommand> leaves;
  // The paths begin with root.name, and callers that want them relative to the root cut off that
  // name and one space.
  CollectLeaves(root, root.name, leaves);
  return leaves;
}

const OptionSyntax* FindOption(const CommandSyntax& syntax, const std::string& name) {
  for (const OptionSyntax& o : syntax.options) {
    // Without the test for an empty alias, an empty name would match the first option that has no
    // alias.
    if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
  }
  return nullptr;
}

std::string Wrap(const std::string& text, std::size_t width, std::size_t first_indent, std::size_t indent) {
  std::string out(first_indent, ' ');
  std::size_t column = first_indent;
  bool line_empty = true;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // A line may be filled exactly: at column 75 with width 80, a word of 4 characters fits and
    // one of 5 moves down. A word is never split, so one that is too long stands alone and passes
    // the width.
    if (!line_empty && column + 1 + word.size() > width) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_empty = false;
  }
  // The result ends in a newline even for empty text, and callers append their next line directly
  // after it.
  return out + '\n';
}

std::string UsageLines(const std::string& path, const CommandSyntax& syntax) {
  const std::string start = "Usage: " + path;
  std::string synopsis = syntax.synopsis;
  // A group's own synopsis is ignored, since what follows its name is one of its subcommands.
  if (!syntax.subcommands.empty()) synopsis = "COMMAND [OPTIONS]";
  // Continuation lines under the first argument, unless that leaves too little room.
  const std::size_t indent = start.size() + 1 <= 40 ? start.size() + 1 : 8;
  std::string out = start;
  std::size_t column = out.size();
  for (const std::string& word : SynopsisWords(synopsis)) {
    // The second condition prevents a useless break: right after a break the column is indent - 1,
    // so an overlong piece is written there instead of starting yet another line.
    if (column + 1 + word.size() > kColumns && column > indent) {
      // One space fewer than the indent, because each word brings its own leading space. "Usage:
      // tevarro-cli terminal" has 27 characters, so the indent is 28 and a break writes 27 spaces.
      out += '\n' + std::string(indent - 1, ' ');
      column = indent - 1;
    }
    out += ' ' + word;
    column += 1 + word.size();
  }
  return out + '\n';
}

std::string HelpText(const std::string& path, const CommandSyntax& syntax) {
  std::string out = UsageLines(path, syntax);
  if (!syntax.subcommands.empty()) {
    out += '\n' + Paragraphs(syntax.description.empty() ? syntax.summary : syntax.description) + "\nCommands:\n";
    // A path without a space is the program itself, which has the "help COMMAND" form; deeper
    // groups point to --help instead.
    const bool root = path.find(' ') == std::string::npos;
    for (const LeafCommand& leaf : LeafCommands(syntax)) {
      const std::string name = leaf.path.substr(path.size() + 1);
      std::string line = "  " + name;
      // Both branches leave the text at the help column, so the indentation that Wrap writes can
      // be cut in either case.
      line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : "\n" + std::string(kHelpColumn, ' ');
      out += line + Wrap(leaf.syntax->summary, kColumns, kHelpColumn, kHelpColumn).substr(kHelpColumn);
    }
    out += '\n' + std::string(Heading(OptionGroup::Common)) + '\n';
    for (const OptionSyntax& o : CommonOptions()) AppendOption(out, o);
    out += '\n' + Wrap("Run '" + (root ? path + " help COMMAND" : path + " COMMAND --help") +
                           "' for the options of a command.",
                       kColumns, 0, 0);
    return out;
  }
  if (!syntax.description.empty()) out += '\n' + Paragraphs(syntax.description);
  for (OptionGroup group : {OptionGroup::Command, OptionGroup::Serial, OptionGroup::Parallel, OptionGroup::Simulator}) {
    // The options are gathered before the heading is written, so that a group the command doesn't
    // take leaves no empty heading.
    std::string lines;
    for (const OptionSyntax& o : syntax.options) {
      if (o.group == group) AppendOption(lines, o);
    }
    if (!lines.empty()) out += '\n' + std::string(Heading(group)) + '\n' + lines;
  }
  out += '\n' + std::string(Heading(OptionGroup::Common)) + '\n';
  for (const OptionSyntax& o : CommonOptions()) AppendOption(out, o);
  return out;
}

}  // namespace tevarro::cli
