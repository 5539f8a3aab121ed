// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro-cli against hostile files, signals, a second program at once, an interrupted client of
// the simulator and wrong command lines, run as processes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "run_process.h"
#include "sim/demo_tables.h"
#include "sim/fault_switches.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own two temporary directories: data goes to the program as --data-dir, work
// holds the inputs and outputs. Cli runs a command to its end. Tests that must send signals or
// overlap processes build the same command line with Args and start a ChildProcess themselves.
class CliHardeningTest : public ::testing::Test {
 protected:
  // The program path and --data-dir go in front of the caller's words, since they come before the
  // subcommand. The list is taken by value, so the caller's own copy stays as it was.
  std::vector<std::string> Args(std::vector<std::string> args) {
    args.insert(args.begin(), {TEVARRO_CLI_PATH, "--data-dir", data.str()});
    return args;
  }
  ProcessResult Cli(std::vector<std::string> args, const std::string& input = "") {
    return RunProcess(Args(std::move(args)), input);
  }
  // Plain concatenation, so work.str() must end in a separator: tests create work.path() / "adir"
  // and then pass Path("adir") for the same folder.
  std::string Path(const std::string& name) const { return work.str() + name; }
  // Sorted because directory iteration has no defined order, which lets tests compare with a
  // literal list. Only the top level is listed, not what is inside folders.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir data, work;
};

TEST_F(CliHardeningTest, AStateFileThatIsAFolderIsReportedNotACrash) {
  // Puts a folder where the simulator's state keeps its EEPROM file; create_directories makes "st"
  // on the way.
  fs::create_directories(work.path() / "st" / "eeprom.bin");
  const std::vector<std::string> commands[] = {
      {"eeprom", "read", "--port", "sim", "--sim-state", Path("st"), "-o", Path("out.txt"), "--to", "tevarro"},
      {"terminal", "--port", "sim", "--sim-state", Path("st")},
      {"simulate", "--sim-state", Path("st")},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    const auto r = Cli(command);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    // In the settings' language: the built-in Spanish, as the data directory has no language file.
    EXPECT_NE(r.err.find("eeprom.bin\": es una carpeta"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("out.txt")));
}

TEST_F(CliHardeningTest, FoldersDevicesAndHugeFilesAreNotReadAsEmpty) {
  fs::create_directory(work.path() / "adir");
  WriteFileBytes(Path("huge.txt"), std::string(200 * 1024, '0'));
  struct Case {
    std::vector<std::string> args;
    // A fragment of the Spanish message, enough to tell which check refused the file.
    const char* reason;
  } cases[] = {
      // On a real decoder this wrote an all-FF EEPROM and said it had succeeded.
      {{"eeprom", "write", "--port", "sim", Path("adir"), "--from", "tevarro"}, "es una carpeta"},
      {{"eeprom", "convert", "/dev/zero", Path("o.bin"), "--from", "bin", "--to", "bin"}, "no es un fichero normal"},
      {{"eeprom", "convert", Path("huge.txt"), Path("o.bin"), "--from", "tevarro", "--to", "bin"}, "tiene más de"},
      {{"frame", "decode", Path("adir"), "-o", Path("o.bmp")}, "es una carpeta"},
      {{"tables", "export", Path("adir"), "--kind", "ram", "--page", "channels", "--format", "txt", "-o",
        Path("o.txt")},
       "es una carpeta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const auto r = Cli(c.args);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // A command could exit 1 and still print its success text, so that is ruled out separately.
    EXPECT_EQ(r.err.find("éxito"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("%EE="), std::string::npos) << "nothing may be written to the decoder";
  }
  // Only the two inputs remain, so no case created its output or left a temporary file beside it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"adir", "huge.txt"}));
}

TEST_F(CliHardeningTest, FileNamesInMessagesShowControlBytesEscaped) {
  // No such file is created, so the conversion fails and has to quote the name in its message.
  const auto r = Cli({"eeprom", "convert", Path("bad\nname\x1B[2J.bin"), Path("o.bin"), "--from", "bin", "--to", "bin"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("bad\\x0Aname\\x1B[2J.bin"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
  // The name holds a line break of its own; printed raw, it would make the count 2.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message, one line";
}

// Also as root: a folder in the target's place makes the rename fail whoever runs the program.
TEST_F(CliHardeningTest, AFailedSaveLeavesWhatWasThere) {
  // The inputs have to carry each command as far as its save. If one were rejected earlier, the
  // run would still exit 1, but not for the reason tested here.
  const auto demo = sim::DemoFlashTableImage();
  WriteFileBytes(Path("demo.bin"), std::string(demo.begin(), demo.end()));
  WriteFileBytes(Path("image.bin"), std::string(2048, '\x5A'));
  WriteFileBytes(Path("frame.raw"), std::string(4096, '\x80'));
  for (const char* name : {"settings", "eeprom.txt", "table.bin", "picture.bmp"}) {
    fs::create_directory(work.path() / name);
    // The file inside each folder shows afterwards that the folder is the same one, neither
    // emptied nor replaced.
    WriteFileBytes(work.path() / name / "kept", name);
  }
  // The settings case needs a data directory of its own: with Tevarro.ini as a folder in the
  // shared one, the other commands would meet it too. That is also why this case spells out its
  // command line instead of using Args.
  TempDir settings_dir;
  fs::create_directory(settings_dir.path() / "Tevarro.ini");
  WriteFileBytes(settings_dir.path() / "Tevarro.ini" / "kept", "settings");
  struct Case {
    std::vector<std::string> args;
    fs::path target;
  } cases[] = {
      {{TEVARRO_CLI_PATH, "--data-dir", settings_dir.str(), "settings", "set", "Top=5"},
       settings_dir.path() / "Tevarro.ini"},
      {Args({"eeprom", "convert", Path("image.bin"), Path("eeprom.txt"), "--from", "bin", "--to", "tevarro"}),
       Path("eeprom.txt")},
      {Args({"tables", "edit", Path("demo.bin"), "--kind", "flash", "--op", "delete channels 1-2", "-o",
             Path("table.bin")}),
       Path("table.bin")},
      {Args({"frame", "decode", Path("frame.raw"), "-o", Path("picture.bmp")}), Path("picture.bmp")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto r = RunProcess(c.args, "");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("carpeta"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(c.target));
    // Exactly one entry, "kept": the new content was not moved into the folder either.
    EXPECT_EQ(std::distance(fs::directory_iterator(c.target), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(c.target / "kept"));
  }
  // The only entry is the Tevarro.ini folder; a temporary file left next to it would make this 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(settings_dir.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"demo.bin", "eeprom.txt", "frame.raw", "image.bin", "picture.bmp",
                                               "settings", "table.bin"}));
}

TEST_F(CliHardeningTest, SettingsSetRunsAtOnceKeepEveryKey) {
  // Whether the writers really overlap is up to the scheduler, so the race is run many times.
  constexpr int kTrials = 15;
  constexpr int kWriters = 4;
  // Keys whose every value here is one they take.
  const std::string keys[kWriters] = {"Top", "Left", "WindowHeight", "WindowWidth"};
  // Added to the trial number, so each trial writes values different from the last one's: in trial
  // 3 the lines are Top=3, Left=3, WindowHeight=703 and WindowWidth=803.
  const int base[kWriters] = {0, 0, 700, 800};
  for (int trial = 0; trial < kTrials; ++trial) {
    // Every trial starts again from a file with only Top, so the other three keys can be there at
    // the end only if their writers' changes survived.
    WriteFileBytes(data.path() / "Tevarro.ini", "[TForm1]\r\nTop=1\r\n");
    std::vector<std::unique_ptr<ChildProcess>> writers;
    auto line = [&](int w) { return keys[w] + "=" + std::to_string(base[w] + trial); };
    for (int w = 0; w < kWriters; ++w) {
      // All writers are started before any is waited for. Waiting inside this loop would run them
      // one after another and test nothing.
      writers.push_back(std::make_unique<ChildProcess>(Args({"settings", "set", line(w)})));
      writers.back()->CloseInput();
    }
    for (auto& w : writers) ASSERT_EQ(w->Wait().exit_code, 0);
    const std::string ini = ReadFileBytes(data.path() / "Tevarro.ini");
    for (int w = 0; w < kWriters; ++w) {
      // The line end is part of the search, so that Top=1 is not found inside Top=14.
      ASSERT_NE(ini.find(line(w) + "\r\n"), std::string::npos) << "trial " << trial << " lost " << keys[w] << ":\n" << ini;
    }
  }
}

TEST_F(CliHardeningTest, AStopSignalDuringASaveLeavesNoTemporaryFile) {
  // Big enough that the signal, sent as soon as the temporary file appears, normally arrives
  // during the write; a run the signal reached too late is tried again.
  WriteFileBytes(Path("firmware.bin"), std::string(48u << 20, '\x11'));
  // A folder apart from the input, so that the watch reports only files the save creates and
  // whatever is found here came from the save.
  const fs::path out = work.path() / "out";
  fs::create_directory(out);
  int signalled = 0;
  // Stops after two interrupted saves, or after ten tries in all.
  for (int trial = 0; trial < 10 && signalled < 2; ++trial) {
    fs::remove(out / "firmware.bin");
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch is in place before the program starts; added later, it could miss the creation and
    // the poll would time out.
    ASSERT_GE(inotify_add_watch(watch, out.c_str(), IN_CREATE), 0);
    ChildProcess cli(Args({"firmware", "checksum-block", Path("firmware.bin"), "-o", (out / "firmware.bin").string()}));
    cli.CloseInput();
    // Room for one event with the longest possible file name. A read into a buffer too small for
    // the next event fails, and the alignment lets the bytes hold an inotify_event.
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    pollfd created{watch, POLLIN, 0};
    // Waits up to 60 seconds. The cli.Wait() in the message is evaluated only if the assertion
    // fails, so it does not delay the signal.
    ASSERT_EQ(::poll(&created, 1, 60000), 1) << "no file was created: " << cli.Wait().err;
    ASSERT_GT(::read(watch, event, sizeof event), 0);
    cli.Signal(SIGTERM);
    const auto r = cli.Wait();
    ::close(watch);
    if (r.exit_code != 0) ++signalled;
    // Either the save was stopped and nothing is left, or it ended before the signal.
    for (const auto& e : fs::directory_iterator(out))
      EXPECT_EQ(e.path().filename(), "firmware.bin") << "left behind after trial " << trial;
    // A stopped save must leave nothing at all, not even a file under the final name, which the
    // loop above would accept.
    if (r.exit_code != 0) {
      EXPECT_TRUE(fs::is_empty(out));
    }
  }
  // Without this the test would pass even if no signal ever interrupted a save.
  EXPECT_GT(signalled, 0) << "every save ended before its signal: make the file bigger";
}

TEST_F(CliHardeningTest, AMoveDestinationOutsideTheTableIsAUsageError) {
  const auto demo = sim::DemoFlashTableImage();
  WriteFileBytes(Path("demo.bin"), std::string(demo.begin(), demo.end()));
  // Positions count from 1, so 0 is below the range and the other two lie past the end. The check
  // below leaves out the upper bound, which differs between the tables.
  for (const char* op : {"move channels 5-6 to 99999", "move channels 5-6 to 0", "move transponders 1-2 to 100"}) {
    SCOPED_TRACE(op);
    const auto r = Cli({"tables", "edit", Path("demo.bin"), "--kind", "flash", "--op", op, "-o", Path("out.bin")});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("not within 1-"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("out.bin")));
}

TEST_F(CliHardeningTest, TheTextExportKeepsOneChannelPerLine) {
  // A junk RAM image: its names hold every byte, line breaks and TABs among them.
  std::string junk(64 * 1024, '\0');
  std::uint32_t x = 12345;
  // A generator with a fixed seed, so every run gets the same bytes. Unsigned arithmetic wraps at
  // 32 bits by definition, and the top byte is taken because the low bits of such a generator
  // repeat after short periods.
  for (char& c : junk) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  WriteFileBytes(Path("junk.bin"), junk);
  const auto r = Cli({"tables", "export", Path("junk.bin"), "--kind", "ram", "--page", "channels", "--format", "txt",
                      "-o", Path("junk.txt")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = ReadFileBytes(Path("junk.txt"));
  // The heading and 999 slots, each with eleven cells.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1000);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1000);
  // Eleven TABs for eleven cells means that the last cell ends in one too. A TAB or line break let
  // through from a name would push one of these counts over.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 1000 * 11);
}

TEST_F(CliHardeningTest, UsageErrorsAreOneLineTheUsageAndTheHint) {
  std::string fault_names;
  // Built from the simulator's own table, so a new fault switch needs no change to the expected
  // message.
  for (const auto& s : sim::FaultSwitches()) fault_names += (fault_names.empty() ? "" : ", ") + std::string(s.name);
  struct Case {
    std::vector<std::string> args;
    std::string line;
    std::string hint;
  } cases[] = {
      {{"settings", "show", "extra"}, "settings show: settings show takes no arguments", "tevarro-cli settings show"},
      {{"eeprom"}, "eeprom: a command is needed (convert, diff, fields, read, write, verify)", "tevarro-cli eeprom"},
      {{"eeprom", "bogus"}, "eeprom: unknown command 'bogus' (commands: convert, diff, fields, read, write, verify)",
       "tevarro-cli eeprom"},
      {{"bogus\x1B[2J"}, "unknown command 'bogus\\x1B[2J' (commands: settings, eeprom, terminal, firmware, jtag, "
                         "tables, frame, ports, doctor, backup, restore, simulate)",
       "tevarro-cli"},
      {{"simulate", "--fault", "nosuch"}, "simulate: --fault: no fault named 'nosuch' (faults: " + fault_names + ")",
       "tevarro-cli simulate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = Cli(c.args);
    EXPECT_EQ(r.exit_code, 2);
    // What is wrong, the usage, and where the options are: every line said by the program.
    const std::string first = "tevarro-cli: " + c.line + "\ntevarro-cli: Usage: " + c.hint;
    const std::string last = "tevarro-cli: Run '" + c.hint + " --help' for its options.\n";
    EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
    // Must stop the test here: with a shorter text the subtraction below would wrap and substr
    // would throw.
    ASSERT_GE(r.err.size(), last.size());
    EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last) << r.err;
    for (std::size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1)
      EXPECT_EQ(r.err.compare(at, 13, "tevarro-cli: "), 0) << r.err.substr(at);
  }
}

TEST_F(CliHardeningTest, SimulateRehearsesEveryFaultSwitch) {
  const auto help = Cli({"simulate", "--help"});
  for (const auto& s : sim::FaultSwitches()) EXPECT_NE(help.out.find("\n  " + std::string(s.name)), std::string::npos) << s.name;

  // Ten "$?C0" in a row are the retry limit of a transfer.
  ChildProcess simulator(Args({"simulate", "--fault", "error-replies:10", "--fault", "split:3"}));
  // The simulator prints its port's path first. Reading that line also waits until there is a port
  // for the client to open.
  const std::string port = simulator.ReadOutputLine();
  ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
  const auto read = Cli({"eeprom", "read", "--port", port, "--range", "row:00", "-o", Path("row.txt"), "--to", "tevarro"});
  EXPECT_EQ(read.exit_code, 1) << read.err;
  // Each attempt prints two lines, the command and its reply, so ten attempts give 20.
  EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), 20) << read.out;
  EXPECT_NE(read.out.find("$?C0"), std::string::npos) << read.out;
  // The next command is served again.
  const auto again = Cli({"eeprom", "read", "--port", port, "--range", "row:00", "-o", Path("row.txt"), "--to", "tevarro"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  simulator.Signal(SIGTERM);
  EXPECT_EQ(simulator.Wait().exit_code, 0);
}

TEST_F(CliHardeningTest, TheSimulatorServesTheNextClientAfterOneIsInterrupted) {
  ChildProcess simulator(Args({"simulate"}));
  const std::string port = simulator.ReadOutputLine();
  ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
  {
    // Opened with the settings' 7 data bits and odd parity, then stopped by Ctrl+C before it
    // could put the line back.
    ChildProcess client(Args({"terminal", "--port", port}));
    client.Write("%PR?\n");
    // Having read both lines, the test knows that the client has the port open and set up when the
    // signal comes.
    EXPECT_EQ(client.ReadOutputLine(), "%PR?C2");
    EXPECT_EQ(client.ReadOutputLine(), "$.PR");
    client.Signal(SIGINT);
    // The exit code is not checked; what matters is that the client is gone before the next one
    // opens the port.
    client.Wait();
  }
  // Two rounds: the first client follows an interrupted one, the second follows one that ended
  // normally.
  for (int next = 0; next < 2; ++next) {
    const auto r = Cli({"terminal", "--port", port}, "%PR?\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "%PR?C2\n$.PR\n");
  }
  simulator.Signal(SIGTERM);
  EXPECT_EQ(simulator.Wait().exit_code, 0);
}

TEST_F(CliHardeningTest, ADecoderThatGoesAwayEndsTheTransferAtOnce) {
  // Slow replies, so that the transfer is surely under way when the decoder's side is killed.
  ChildProcess simulator(Args({"simulate", "--fault", "split:4", "--fault", "split-delay:100"}));
  const std::string port = simulator.ReadOutputLine();
  ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
  ChildProcess read(Args({"eeprom", "read", "--port", port, "-o", Path("out.txt"), "--to", "tevarro"}));
  read.CloseInput();
  // The first request in the output shows that the transfer has begun; killing the simulator
  // earlier could make the opening of the port fail instead.
  EXPECT_EQ(read.ReadOutputLine(), "%EE?00010F1");
  // SIGKILL cannot be caught, so the simulator has no chance to finish a reply or close down in
  // order.
  simulator.Signal(SIGKILL);
  simulator.Wait();
  const auto r = read.Wait();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ha desaparecido"), std::string::npos) << r.err;
  // A vanished port must get its own message, not the one that mentions the service mode.
  EXPECT_EQ(r.err.find("Modo de Servicio"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("out.txt")));
}

}  // namespace
}  // namespace tevarro::testing
