// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/serial_port_controller.h"
#include "shell/configuration.h"
#include "shell/settings_store.h"
#include "support/fake_serial_port.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// The start sequence of a session, reduced to the configuration and the port it drives.
class SerialPortControllerTest : public ::testing::Test {
 protected:
  // The port starts closed, so a test that finds it open knows that the controller opened it.
  SerialPortControllerTest() {
    port.open = false;
    // The advice is read here as a window set to English shows it.
    english.SetLocale("en");
    dialogs.catalogue = &english;
  }
  // Follows the start order: the settings file has to exist before LoadSettings reads it, and the
  // ports are passed in at that moment, so a test that changes port.ports must do it before this
  // call.
  void Load(const std::string& settings_text = "[TForm1]\n") {
    WriteFileBytes(dir.path() / std::string(kSettingsFileName), settings_text);
    configuration.LoadSettings(port.ports);
    // Puerto is an index into the list of ports, and -1 means that none is selected. Index 0 is a
    // real choice, hence the comparison with >= 0.
    if (settings.Puerto >= 0) controller.Open();
  }

  TempDir dir;
  Settings settings;
  MessageCatalogue catalogue;
  MessageCatalogue english;
  FakeSerialPort port;
  FakeDialogs dialogs;
  // Members are built in the order of declaration, so this one has to stay below the settings,
  // catalogue and directory it is given, and the controller below it.
  Configuration configuration{settings, catalogue, dir.str()};
  SerialPortController controller{&port, configuration, dialogs};
};

TEST_F(SerialPortControllerTest, SerialSelectionsMapToParameters) {
  Load();
  ASSERT_TRUE(port.open);
  // The arguments are positions in the selection lists, not values: 10 stands for 56000 baud, data
  // bits 2 for 8 bits, and stop bits 1 for 2 bits.
  configuration.ChooseSpeed(10);
  EXPECT_EQ(port.configured.back().baud, 56000);
  configuration.ChooseParity(1);
  EXPECT_EQ(port.configured.back().parity, Parity::Even);
  configuration.ChooseParity(2);
  EXPECT_EQ(port.configured.back().parity, Parity::Odd);
  configuration.ChooseDataBits(2);
  configuration.ChooseStopBits(1);
  configuration.ChooseFlowControl(2);
  // This reference is taken after the last choice, because another configuration appended to the
  // list could move its elements.
  const SerialParameters& p = port.configured.back();
  EXPECT_EQ(p.data_bits, 8);
  EXPECT_EQ(p.stop_bits, 2);
  EXPECT_EQ(p.flow, FlowControl::Hardware);
  EXPECT_EQ(port.opened.size(), 1u);  // parameters change without reopening
  // A list without a selection keeps its parameter; the port name alone becomes empty.
  settings.Velocidad = -1;
  settings.Puerto = -1;
  // With both selections at -1 the speed stays at the 56000 chosen above, while the port name is
  // emptied, so no old port remains to be opened.
  configuration.ApplySerialSettings();
  EXPECT_EQ(configuration.serial_parameters().baud, 56000);
  EXPECT_EQ(configuration.serial_parameters().port_name, "");
}

TEST_F(SerialPortControllerTest, ChoosingAnotherPortReopensOnIt) {
  Load();
  ASSERT_EQ(port.opened.size(), 1u);
  EXPECT_EQ(port.opened[0].port_name, "/dev/ttyS0");
  // Unlike the other parameters, another port cannot be applied to the open one: it is closed once
  // and opened again under the new name.
  configuration.ChoosePort(1);
  EXPECT_EQ(port.closes, 1);
  ASSERT_EQ(port.opened.size(), 2u);
  EXPECT_EQ(port.opened[1].port_name, "/dev/ttyUSB0");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SerialPortControllerTest, AFailingOpenSaysWhatToDoAndTheNextChoiceTriesAgain) {
  // Each attempt to open uses up one entry. Load meets Permission, the first ChoosePort meets
  // InUse, and the third attempt finds the list empty and succeeds.
  port.open_failures = {OpenFailure::Permission, OpenFailure::InUse};
  Load();
  EXPECT_FALSE(port.open);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "error");
  EXPECT_NE(English(dialogs.shown.back().message).find("/dev/ttyS0"), std::string::npos);
  EXPECT_NE(English(dialogs.shown.back().message).find("dialout"), std::string::npos) << "no group known: the usual one";
  configuration.ChoosePort(1);
  EXPECT_FALSE(port.open);
  EXPECT_EQ(dialogs.shown.size(), 2u);  // one dialog per attempt
  EXPECT_NE(English(dialogs.shown.back().message).find("Close that program"), std::string::npos);
  // The same index as before is chosen again. It must still lead to an attempt, or the user could
  // not retry after closing the other program.
  configuration.ChoosePort(1);
  EXPECT_TRUE(port.open);
  EXPECT_EQ(port.open_attempts, 3);
}

TEST_F(SerialPortControllerTest, EachOpenFailureHasItsOwnAdvice) {
  struct Case {
    OpenFailure reason;
    const char* group;
    const char* advice;
  };
  // The group matters for Permission: "uucp" goes into the command as it is, while "root" is
  // replaced by dialout, the name also used when no group is known.
  const Case cases[] = {
      {OpenFailure::NotFound, "", "plugged in"},
      {OpenFailure::NotASerialPort, "", "is not a serial port"},
      {OpenFailure::Permission, "uucp", "sudo usermod -aG uucp $USER"},
      // Never the advice to join root's group.
      {OpenFailure::Permission, "root", "sudo usermod -aG dialout $USER"},
      {OpenFailure::InUse, "", "in use by another program"},
      {OpenFailure::Other, "", "refused by the fake"},
  };
  Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.advice);
    // The port is closed first so that each row starts from the same state, with one failure
    // waiting for its single attempt.
    port.Close();
    port.open_failures = {c.reason};
    port.open_failure_group = c.group;
    configuration.ChoosePort(1);
    EXPECT_FALSE(port.open);
    EXPECT_NE(English(dialogs.shown.back().message).find("/dev/ttyUSB0"), std::string::npos) << English(dialogs.shown.back().message);
    EXPECT_NE(English(dialogs.shown.back().message).find(c.advice), std::string::npos) << English(dialogs.shown.back().message);
    EXPECT_EQ(English(dialogs.shown.back().message).find("-aG root"), std::string::npos) << English(dialogs.shown.back().message);
  }
}

// The port's reason inside our own sentence: both in the window's language, never half and half
// ("Otro programa está usando ... did not accept the new settings: The serial port ...").
TEST_F(SerialPortControllerTest, ARefusedSettingIsSaidInOneLanguageWithItsReasonInside) {
  Load();
  ASSERT_TRUE(port.open);
  // The reason is handed over as a Message, not as finished text, so it can be rendered in the
  // language of the sentence around it.
  port.configure_error = Message(OwnText::PortInUse, {"/dev/ttyS0"});
  MessageCatalogue spanish;
  // The catalogue without a SetLocale call gives the Spanish text. English comes last, so the
  // dialogs do not keep a pointer to the local catalogue when the test ends.
  for (const MessageCatalogue* language : {&spanish, &english}) {
    dialogs.catalogue = language;
    // The second pass chooses the speed already selected, and the port is configured again all the
    // same; otherwise there would be no second dialog.
    configuration.ChooseSpeed(10);
  }
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].text,
            "El puerto serie \"/dev/ttyS0\" no ha aceptado los nuevos parámetros: Otro programa está usando el puerto "
            "serie /dev/ttyS0. Cierre ese programa (un terminal, un gestor de módems) y vuelva a elegir el puerto.");
  EXPECT_EQ(dialogs.shown[1].text,
            "The serial port \"/dev/ttyS0\" did not accept the new settings: The serial port /dev/ttyS0 is in use by "
            "another program. Close that program (a terminal, a modem manager) and choose the port again.");
}

TEST_F(SerialPortControllerTest, NoPortsMeansNoSelectionAndNoOpen) {
  // With an empty list, loading leaves Puerto at -1 and Load skips the open. That is a normal
  // state and not an error, so no dialog may appear.
  port.ports.clear();
  Load("[TForm1]\nParalelo=0\n");
  EXPECT_EQ(settings.Puerto, -1);
  EXPECT_EQ(port.open_attempts, 0);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(settings.ParallelBase, 0x278);  // applied without a serial port too
}

TEST_F(SerialPortControllerTest, ATypedDevicePathIsOpenedLikeAListedPort) {
  port.ports.clear();  // pseudo-terminals are never listed
  Load();
  // One call adds the name to the list, selects it and opens it: the list was empty, so the new
  // entry gets index 0.
  configuration.EnterPortName("/dev/pts/7");
  EXPECT_EQ(settings.serial_ports, std::vector<std::string>{"/dev/pts/7"});
  EXPECT_EQ(settings.Puerto, 0);
  ASSERT_TRUE(port.open);
  EXPECT_EQ(port.opened.back().port_name, "/dev/pts/7");
  // Typing a listed name again chooses it; nothing is added twice.
  configuration.EnterPortName("/dev/pts/7");
  EXPECT_EQ(settings.serial_ports.size(), 1u);
}

TEST_F(SerialPortControllerTest, AHostWithoutAPortOpensNothing) {
  // This controller shares the configuration with the fixture's own, which does have a port.
  // Having none must make Open return false without showing an error.
  SerialPortController none{nullptr, configuration, dialogs};
  Load();
  EXPECT_FALSE(none.Open());
  configuration.ChoosePort(1);
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace tevarro::testing
