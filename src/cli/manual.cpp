// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages tevarro-cli.1 and tevarro.1, written from the option tables at build time
// (tevarro-cli --print-man tevarro-cli|tevarro). The prose that no table holds (files,
// environment, examples) is here, in roff.
#include <cstdio>
#include <sstream>

#include "assembly/window_options.h"
#include "cli/command_syntax.h"

namespace tevarro::cli {

namespace {

// Text as roff shows it: hyphens as minus signs (options are typed with them), backslashes
// escaped, non-ASCII characters by their code points (the page then needs no input encoding).
std::string Roff(const std::string& text) {
  // Expects one line of valid UTF-8 at a time: only the start of the whole text is guarded against
  // being read as a request, not the start of later lines inside it.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      // A bare backslash would begin a roff escape. For the same reason markup such as \fB must be
      // added after this function has run, never before.
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // One UTF-8 sequence.
      int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      // The mask keeps the payload bits of the first byte: 5, 4 or 3 of them for sequences of two,
      // three or four bytes.
      unsigned code = c & (0x3F >> extra);
      // Each further byte adds six bits: C3 B3 gives 3, then 3 * 64 + 51 = 243, written as
      // \[u00F3]. The bound on i stops at the end of the text if the sequence is cut short.
      for (int k = 0; k < extra && i + 1 < text.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
      // Large enough for the longest result: three characters, at most six hexadecimal digits, the
      // closing bracket and the terminating zero.
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\[u%04X]", code);
      out += hex;
    }
  }
  // A line may not start with a control character.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// Reads the same description format as the function of this name in the help code, but leaves the
// filling of lines to roff. Both live in unnamed namespaces, so the names don't collide.
std::string Paragraphs(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  // Whether an indented, unfilled block is open; its opening and closing requests have to stay
  // paired.
  bool in_block = false;
  bool first = true;
  for (std::string line; std::getline(lines, line);) {
    const bool kept = line.rfind("  ", 0) == 0;
    // Requests are written only where the kind of line changes, so a run of kept lines shares one
    // block.
    if (kept != in_block) {
      out += kept ? ".PP\n.RS\n.nf\n" : ".fi\n.RE\n";
      in_block = kept;
      // The block has brought its own .PP, so plain text after it no longer needs the opening one.
      first = false;
    }
    if (line.empty()) {
      // An empty line does not start with two spaces, so any open block has already been closed
      // above and this begins a new paragraph.
      if (!in_block) out += ".PP\n";
      continue;
    }
    // Plain text at the very start has no empty line before it, so its paragraph is opened here.
    if (first && !kept) {
      out += ".PP\n";
      first = false;
    }
    // The two leading spaces only mark the line as kept; .RS supplies the indentation on the page.
    out += Roff(kept ? line.substr(2) : line) + '\n';
  }
  // Text that ends inside a block would otherwise leave the rest of the page indented and
  // unfilled.
  if (in_block) out += ".fi\n.RE\n";
  return out;
}

// One .TP entry: the line after the request is the tag and the next one its body. The parts are
// escaped one by one and then wrapped in font changes.
std::string OptionItem(const OptionSyntax& o) {
  std::string names = "\\fB" + Roff(o.name) + "\\fR";
  // The alias goes first whatever its length, whereas the help text puts the shorter spelling
  // first.
  if (!o.alias.empty()) names = "\\fB" + Roff(o.alias) + "\\fR, " + names;
  if (!o.value.empty()) names += " \\fI" + Roff(o.value) + "\\fR";
  // The tables keep help texts without a full stop, so it is added here.
  return ".TP\n" + names + '\n' + Roff(o.help) + ".\n";
}

// Completes the phrase "Also the ...:" in a command's section. A command's own options are
// described in place, so their group has no name, but it keeps its case so that the switch covers
// every enumerator.
const char* GroupName(OptionGroup group) {
  switch (group) {
    case OptionGroup::Serial: return "serial options";
    case OptionGroup::Parallel: return "parallel options";
    case OptionGroup::Simulator: return "simulator options";
    case OptionGroup::Common: return "common options";
    case OptionGroup::Command: break;
  }
  return "";
}

// This text and the constants below are finished roff and are appended without Roff, so hyphens
// and backslashes must be escaped by hand. Each starts directly after the opening parenthesis and
// ends with a newline, because a request is recognised only at the start of a line.
constexpr const char* kCliDescription = R"roff(.B tevarro\-cli
runs the same core as the windowed program
.BR tevarro (1),
without a window: back up the EEPROM of many decoders, convert EEPROM files, export or edit channel
lists, decode captured frames, upload firmware, work over JTAG, talk to the service monitor from a
script. Every setting a command does not take as an option comes from the data directory, as the
windowed program uses it; only
.B settings set
writes the settings file.
.PP
Messages go to standard error, each line starting with \fBtevarro\-cli:\fR, in the language of the
settings; what the window appends to a log goes to standard output. A file argument given as
\fB\-\fR reads standard input, and \fB\-o \-\fR writes standard output (the lines that would go
there then go to standard error). Long operations draw a progress line on standard error when it is
a terminal.
)roff";

// 130 and 143 follow the shell convention of 128 plus the signal number: 2 for SIGINT and 15 for
// SIGTERM.
constexpr const char* kCliExitStatus = R"roff(.TP
.B 0
The operation succeeded.
.TP
.B 1
The operation failed; the reason is on standard error. \fBeeprom diff\fR and \fBeeprom verify\fR:
the images differ.
.TP
.B 2
The command line was wrong (the usage is on standard error). \fBeeprom diff\fR: the images could not
be compared (a file missing or unreadable, a format error).
.TP
.BR 130 ", " 143
Stopped by SIGINT or SIGTERM at the operation's next safe point (between EEPROM rows, between upload
bytes followed by the closing negotiation, between JTAG blocks, never inside one flash block); the
command says what was done and what was left and writes no partial output.
)roff";

// Used by the command-line page only. The windowed program's page has its own FILES text, so a
// change to the shared folders has to be made in both.
constexpr const char* kCliFiles = R"roff(.TP
.I $XDG_CONFIG_HOME/tevarro/INIs/
The user's data directory of an installed program (\fI~/.config/tevarro/INIs/\fR when
\fBXDG_CONFIG_HOME\fR is not set), shared with
.BR tevarro (1):
the settings file
.I Tevarro.ini
(the serial device is kept as a path in \fBPuertoRuta\fR, its \fI/dev/serial/by\-id\fR name where it
has one, beside the index \fBPuerto\fR), the EEPROM backups in \fIbackups/\fR, \fIjobs.log\fR, and
the files the user adds or edits, each taking the place of the installed file of the same name.
Commands that only read write nothing there.
.TP
.I /usr/share/tevarro/INIs/
The installed language, symbol-rate, flash-chip and decoder-model files and the default settings,
read wherever the user's data directory has no file of that name.
.TP
.I INIs/
Beside the program: the data directory of a portable copy, read and written as it is.
.TP
.I trap.bin
The debug trap routine for JTAG work on real hardware, which Tevarro does not ship: looked for in
the program's folder, then beside the data directory.
.TP
.I /usr/share/doc/tevarro\-cli/examples/
A \fBmodules\-load.d\fR(5) file that loads the parallel-port drivers at boot, and a udev rule
for the parallel-port devices.
)roff";

// Both manual pages append this text, so its wording has to hold for the windowed program as well
// as for the command line.
constexpr const char* kEnvironment = R"roff(.TP
.BR LC_ALL ", " LC_MESSAGES ", " LANG
Until a language is chosen (the \fBIdioma\fR setting), the first of these that is set picks the
language of the messages: Spanish for a Spanish locale, English for any other.
.TP
.B XDG_CONFIG_HOME
The folder holding the user's data directory.
)roff";

// Every command stands between .RS/.nf and .fi/.RE. A missing closing request would carry its
// layout into the next example.
constexpr const char* kCliExamples = R"roff(List the ports and whether they can be opened:
.PP
.RS
.nf
tevarro\-cli ports
.fi
.RE
.PP
Read a decoder's EEPROM into a file, and compare it with an older copy:
.PP
.RS
.nf
tevarro\-cli eeprom read \-\-port /dev/ttyUSB0 \-o today.bin \-\-to bin
tevarro\-cli eeprom diff old.bin today.bin \-\-from bin
.fi
.RE
.PP
Keep the adapter by its stable name, then work without \fB\-\-port\fR:
.PP
.RS
.nf
tevarro\-cli settings set PuertoRuta=/dev/serial/by\-id/usb\-FTDI_FT232R_USB_UART_A1B2C3\-if00\-port0
.fi
.RE
.PP
Export the channel list of a flash image as CSV to standard output:
.PP
.RS
.nf
tevarro\-cli tables export flash.bin \-\-kind flash \-\-page channels \-\-format csv \-o \- | head
.fi
.RE
.PP
Rehearse on the simulated decoder, keeping its memories between commands:
.PP
.RS
.nf
tevarro\-cli eeprom write \-\-port sim \-\-sim\-state /tmp/decoder edited.bin \-\-from bin
tevarro\-cli jtag idcode \-\-lpt sim \-\-sim\-state /tmp/decoder
.fi
.RE
)roff";

}  // namespace

std::string CliManualPage(const CommandSyntax& root) {
  // The first two lines become roff comments and do not show on the page. TEVARRO_VERSION has to
  // be a string literal macro, since it is joined to its neighbours by literal concatenation.
  std::string out = ".\\\" SPDX-License-Identifier: GPL-3.0-or-later\n"
                    ".\\\" Written by tevarro-cli --print-man from its option tables; edit those instead.\n"
                    ".TH TEVARRO\\-CLI 1 \"\" \"Tevarro " TEVARRO_VERSION "\" \"User Commands\"\n"
                    ".SH NAME\ntevarro\\-cli \\- Tevarro's decoder service operations for scripts and batch work\n"
                    ".SH SYNOPSIS\n.B tevarro\\-cli\n.I COMMAND\n[\\fISUBCOMMAND\\fR] [\\fIOPTIONS\\fR]\n.br\n"
                    ".B tevarro\\-cli help\n[\\fICOMMAND\\fR]\n.br\n.B tevarro\\-cli\n.BR \\-\\-help \" | \" \\-\\-version\n"
                    ".SH DESCRIPTION\n";
  out += kCliDescription;
  out += ".SH COMMANDS\n";
  // One subsection per runnable command. Groups get none of their own and appear only as part of
  // their commands' paths.
  for (const LeafCommand& leaf : LeafCommands(root)) {
    const std::string name = leaf.path.substr(root.name.size() + 1);
    out += ".SS \"" + Roff(name) + "\"\n.B " + Roff(leaf.path) + '\n' + Roff(leaf.syntax->synopsis) + '\n';
    // A summary is stored without a full stop, so one is added when it stands in for the
    // description.
    out += Paragraphs(leaf.syntax->description.empty() ? leaf.syntax->summary + "." : leaf.syntax->description);
    // The shared groups this command takes, in table order, gathered while its own options are
    // written so that they can follow after them.
    std::vector<OptionGroup> shared;
    for (const OptionSyntax& o : leaf.syntax->options) {
      if (o.group == OptionGroup::Command) {
        out += OptionItem(o);
      } else if (shared.empty() || shared.back() != o.group) {
        // Only the last group is compared, so a group's options must stand together in the table,
        // as Options() leaves them when given whole groups; scattered ones would list the group
        // twice.
        shared.push_back(o.group);
      }
    }
    // The shared groups by name, each described once under OPTIONS.
    for (OptionGroup group : shared) {
      // Collects only names, taken from the command's own table, so a command that takes part of a
      // group lists just that part.
      std::string names;
      for (const OptionSyntax& o : leaf.syntax->options) {
        if (o.group == group) names += std::string(names.empty() ? "" : ", ") + "\\fB" + Roff(o.name) + "\\fR";
      }
      out += ".TP\nAlso the " + std::string(GroupName(group)) + ":\n" + names + ".\n";
    }
  }
  out += ".SH OPTIONS\n";
  // Class template deduction turns each title into const char*, so the four pairs have one type
  // and can form a single braced list.
  for (const auto& [title, options] : {std::pair{"Serial options", SerialOptions()},
                                       std::pair{"Parallel options", ParallelOptions()},
                                       std::pair{"Simulator options (with \\-\\-port sim or \\-\\-lpt sim)", SimulatorOptions()},
                                       std::pair{"Common options (every command)", CommonOptions()}}) {
    // The titles already hold escaped hyphens; passing them through Roff would escape the
    // backslashes again and show them on the page.
    out += ".SS \"" + std::string(title) + "\"\n";
    // The full description of the shared options appears once, here; the command sections above
    // give only their names.
    for (const OptionSyntax& o : options) out += OptionItem(o);
  }
  // From here on the page is fixed text, with each heading written immediately before the constant
  // that belongs to it.
  out += ".SH \"EXIT STATUS\"\n";
  out += kCliExitStatus;
  out += ".SH FILES\n";
  out += kCliFiles;
  out += ".SH ENVIRONMENT\n";
  out += kEnvironment;
  out += ".SH EXAMPLES\n";
  out += kCliExamples;
  out += ".SH \"SEE ALSO\"\n.BR tevarro (1)\n";
  return out;
}

// Goes through the window's option table twice, once for the bracketed synopsis and once for the
// descriptions, with prose between and after.
std::string WindowManualPage() {
  std::string out = ".\\\" SPDX-License-Identifier: GPL-3.0-or-later\n"
                    ".\\\" Written by tevarro-cli --print-man tevarro from the window's option table.\n"
                    ".TH TEVARRO 1 \"\" \"Tevarro " TEVARRO_VERSION "\" \"User Commands\"\n"
                    ".SH NAME\ntevarro \\- service tool for STi5510/STi5512 satellite decoders\n"
                    ".SH SYNOPSIS\n.B tevarro\n";
  for (const WindowOption& o : WindowOptions()) {
    // These two have their own synopsis line below, as alternatives to a normal start. The second
    // loop does not skip them.
    if (o.name == "help" || o.name == "version") continue;
    // This table stores names without dashes, so they are added here: "simulate" becomes
    // [\-\-simulate]. The command-line tables store the dashes with the name.
    out += "[\\fB\\-\\-" + Roff(std::string(o.name)) + "\\fR" +
           (o.value.empty() ? std::string() : " \\fI" + Roff(std::string(o.value)) + "\\fR") + "]\n";
  }
  out += ".br\n.B tevarro\n.BR \\-\\-help \" | \" \\-\\-version\n";
  // Already in roff, so the accented letter and the quotation marks are written as escapes by
  // hand, in the form Roff would give the letter. The closing heading introduces the entries of
  // the loop that follows.
  out += R"roff(.SH DESCRIPTION
.B tevarro
is the windowed program of Tevarro. A technician connects a decoder built around the STi5510 or
STi5512 to the PC with a serial cable (and, for firmware work, a parallel-port cable) and uses it to
read, edit, verify and write the decoder's configuration EEPROM, upload firmware to its boot
loaders over the parallel port, drive its JTAG port (identify the CPU, read memory, program the
flash chips), edit its channel and transponder tables, decode a captured video frame into a
picture and talk to the decoder's service monitor.
.PP
The decoder must be in service mode. The serial port and its parameters are chosen on the
\(lqConfiguraci\[u00F3]n\(rq page; the program opens the configured port at start.
.PP
The options are read before the window toolkit starts, so \fB\-\-help\fR, \fB\-\-version\fR and a
wrong option (exit status 2) need no display. The toolkit's own options (\fB\-platform\fR,
\fB\-style\fR, ...) are taken as well.
.SH COMMANDS
The window has no commands of its own;
.BR tevarro\-cli (1)
runs every operation of the window from a script.
.SH OPTIONS
)roff";
  for (const WindowOption& o : WindowOptions()) {
    std::string names = "\\fB\\-\\-" + Roff(std::string(o.name)) + "\\fR";
    // A short name gets a single dash and goes before the long one.
    if (!o.short_name.empty()) names = "\\fB\\-" + Roff(std::string(o.short_name)) + "\\fR, " + names;
    if (!o.value.empty()) names += " \\fI" + Roff(std::string(o.value)) + "\\fR";
    // Unlike OptionItem, this adds no full stop: the help text is printed with whatever ending the
    // window's table gives it.
    out += ".TP\n" + names + '\n' + Roff(std::string(o.help)) + '\n';
  }
  // Ends with the ENVIRONMENT heading, so the shared text must be appended directly after it.
  out += R"roff(.SH "EXIT STATUS"
0 when the window was closed normally, 1 when the program could not start (the reason on standard
error and in a dialog), 2 for a wrong command line.
.SH FILES
.TP
.I INIs/
The data directory beside the program, when that folder exists (a portable copy, the build tree),
read and written as it is.
.TP
.I $XDG_CONFIG_HOME/tevarro/INIs/
The user's data directory of an installed program (\fI~/.config/tevarro/INIs/\fR when
\fBXDG_CONFIG_HOME\fR is not set), made when something is first written into it. It holds
.I Tevarro.ini
(the settings, written when the window closes),
.I TerminalHistory.txt
(the commands typed on the Terminal page) and any language, symbol-rate, flash-chip or
decoder-model file the user adds or edits. A file there takes the place of the installed file of
the same name, and no upgrade replaces it.
.TP
.I /usr/share/tevarro/INIs/
The installed data files: the language, symbol-rate, flash-chip and decoder-model files and the
default settings, all Windows-1252 text. Whatever the user's data directory lacks is read from
here, so an upgrade's files reach every user.
.TP
.I trap.bin
The debug trap routine for JTAG work on real hardware, which Tevarro does not ship: looked for in
the program's folder, then in the folder holding the data directory
(\fI~/.config/tevarro/trap.bin\fR for an installed program).
.SH ENVIRONMENT
)roff";
  out += kEnvironment;
  out += R"roff(.SH EXAMPLES
Try the program without a decoder:
.PP
.RS
.nf
tevarro \-\-simulate
.fi
.RE
.PP
Rehearse a decoder that never answers, keeping its memories:
.PP
.RS
.nf
tevarro \-\-simulate \-\-sim\-state ~/decoder \-\-fault no\-reply
.fi
.RE
.SH "SEE ALSO"
.BR tevarro\-cli (1)
)roff";
  return out;
}

}  // namespace tevarro::cli
