// SPDX-License-Identifier: GPL-3.0-or-later
// What the doctor makes of what it saw, for the cases no simulator switch produces: the serial
// device as the system describes it (missing, someone else's, held by another program), and
// identification codes a real bench can give.
#include <gtest/gtest.h>

#include <functional>

#include "session/doctor_findings.h"
#include "support/fake_serial_port.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Runs the doctor's judgement without a session. The serial test fills a GivenFacts and a
// FakeSerialPort, lets CheckSerialPort look at them, and hands its result to SerialPortFindings;
// the identification test builds an IdcodeSampleResult by hand and hands it to IdcodeFindings.
// Both then compare the row's verdict and its whole rendered sentence, so a change of wording must
// be made here too. GivenFacts returns its public facts as they stand, and a case changes them
// before the check runs.
class GivenFacts final : public SerialDeviceProbe {
 public:
  // The path is ignored, so a case decides what the system reports through facts alone, whatever
  // port name the parameters carry.
  SerialDeviceFacts Inspect(const std::string&) override { return facts; }
  SerialDeviceFacts facts{.exists = true,
                          .character_device = true,
                          .group = "dialout",
                          .may_open = true,
                          .member_of_group = true,
                          .group_in_this_login = true,
                          .holders = {}};
};

TEST(DoctorFindings, TheSerialPortAsTheSystemDescribesIt) {
  struct Case {
    const char* name;
    // Changes a healthy bench into the case's own; parameters taken as auto& are the ones the case
    // leaves alone.
    std::function<void(GivenFacts&, FakeSerialPort&, SerialParameters&)> bench;
    CheckVerdict verdict;
    const char* sentence;
    // Whether the port is open once the check has returned, be it opened by the check or open
    // before it.
    bool left_open;
  };
  const Case cases[] = {
      {"healthy", [](auto&, auto&, auto&) {}, CheckVerdict::Ok, "/dev/ttyUSB0 está abierto a 9600 baudios, 8N1.", true},
      {"no port chosen", [](auto&, auto&, SerialParameters& p) { p.port_name.clear(); }, CheckVerdict::Fail,
       "No hay ningún puerto serie elegido: elija uno en \"Configuración\" (o dé --port).", false},
      {"unplugged", [](GivenFacts& f, auto&, auto&) { f.facts.exists = false; }, CheckVerdict::Fail,
       "/dev/ttyUSB0 no existe: conecte el cable o el adaptador USB, o corrija el nombre del puerto.", false},
      {"a plain file", [](GivenFacts& f, auto&, auto&) { f.facts.character_device = false; }, CheckVerdict::Fail,
       "/dev/ttyUSB0 no es un dispositivo serie: elija uno como /dev/ttyUSB0 o /dev/ttyS0.", false},
      {"not in the group",
       [](GivenFacts& f, auto&, auto&) {
         // With member_of_group cleared as well, the advice is to join the group and log in again;
         // the next case keeps that flag and so gets only the second half.
         f.facts.may_open = false;
         f.facts.member_of_group = false;
         f.facts.group_in_this_login = false;
       },
       CheckVerdict::Fail,
       "No puede abrir /dev/ttyUSB0, que pertenece al grupo dialout: añada su usuario con sudo usermod -aG dialout "
       "$USER y vuelva a iniciar la sesión.",
       false},
      {"joined since the login",
       [](GivenFacts& f, auto&, auto&) {
         // member_of_group stays true: the user is in the group, but this login does not have it
         // yet.
         f.facts.may_open = false;
         f.facts.group_in_this_login = false;
       },
       CheckVerdict::Fail,
       "Ya es miembro de dialout, el grupo dueño de /dev/ttyUSB0, pero esta sesión empezó antes: cierre la sesión y "
       "vuelva a entrar.",
       false},
      {"root's only",
       [](GivenFacts& f, auto&, auto&) {
         // The group's name decides the advice here: nobody is told to join root, but to have the
         // device given to dialout first.
         f.facts.may_open = false;
         f.facts.member_of_group = false;
         f.facts.group = "root";
       },
       CheckVerdict::Fail,
       "Solo root puede abrir /dev/ttyUSB0: pida que se asigne al grupo dialout (una regla de udev) y añada su "
       "usuario con sudo usermod -aG dialout $USER.",
       false},
      // Opening it would change its line settings under the other program: it is not opened.
      {"held by another program", [](GivenFacts& f, auto&, auto&) { f.facts.holders = {"minicom (pid 4242)"}; },
       CheckVerdict::Fail, "minicom (pid 4242) tiene abierto /dev/ttyUSB0: cierre ese programa y repita el diagnóstico.",
       false},
      {"held by someone unseen", [](auto&, FakeSerialPort& port, auto&) { port.open_failures = {OpenFailure::InUse}; },
       CheckVerdict::Fail,
       "Otro programa tiene abierto /dev/ttyUSB0 (uno de otro usuario, como un gestor de módems): ciérrelo y repita "
       "el diagnóstico.",
       false},
      {"open already, and shared",
       [](GivenFacts& f, FakeSerialPort& port, auto&) {
         // Open before the check, so another holder only earns a warning and the port stays open;
         // with the port closed, a holder in the facts is a failure.
         port.open = true;
         f.facts.holders = {"cu (pid 7)"};
       },
       CheckVerdict::Warn,
       "/dev/ttyUSB0 está abierto a 9600 baudios, 8N1, pero también lo tiene abierto cu (pid 7): los dos programas "
       "se quitarían las respuestas; cierre el otro.",
       true},
      {"refuses the settings", [](auto&, FakeSerialPort& port, auto&) { port.open_failures = {OpenFailure::Other}; },
       CheckVerdict::Fail,
       "/dev/ttyUSB0 no se abre a 9600 baudios, 8N1: refused by the fake. Revise los parámetros del puerto en "
       "\"Configuración\".",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GivenFacts probe;
    FakeSerialPort port;
    // Starts closed, so that left_open in the healthy case shows that the check itself opened the
    // port.
    port.open = false;
    SerialParameters p;
    p.port_name = "/dev/ttyUSB0";
    p.baud = 9600;
    p.data_bits = 8;
    p.parity = Parity::None;
    p.stop_bits = 1;
    p.flow = FlowControl::None;
    // Runs after the defaults are set, since a case may overwrite them, as the one that clears
    // port_name does.
    c.bench(probe, port, p);
    FakeDialogs dialogs;
    VirtualClock clock;
    BusyToken busy;
    FakeOperationContext op(dialogs, clock, busy);
    const SerialPortCheckResult r = CheckSerialPort({p}, probe, &port, op.ctx);
    const CheckRow row = SerialPortFindings(r, p);
    EXPECT_EQ(row.verdict, c.verdict);
    EXPECT_EQ(Render(row.text, nullptr), c.sentence);
    EXPECT_EQ(port.open, c.left_open);
    // A warning still counts as ok: the shared port is usable, so only a Fail verdict may make
    // this false.
    EXPECT_EQ(r.ok(), c.verdict != CheckVerdict::Fail);
  }
}

TEST(DoctorFindings, IdentificationCodesABenchCanGive) {
  struct Case {
    // The readings in the order they were taken; the sentence counts them, so 16 or 7 entries show
    // up in its text.
    std::vector<std::uint32_t> codes;
    CheckVerdict verdict;
    const char* sentence;
  };
  // The shifted case works out as 0x2D4CD041 << 2 = 0xB5334104; the two top bits are zero, so no
  // bit is lost and the STi5510 can still be recognised. The last case holds four distinct values
  // in seven readings, differing from 2D4CD041 in bit 1, bit 31 or bit 30. Its sentence names the
  // first three as they first appear, not sorted: AD4CD041 comes before 6D4CD041, which falls
  // under the dots.
  const Case cases[] = {
      {std::vector<std::uint32_t>(16, 0x5D406041), CheckVerdict::Ok,
       "Las 16 lecturas de identificación dieron 5D406041: un STi5512."},
      // Two devices in bypass before TDO.
      {std::vector<std::uint32_t>(16, 0x2D4CD041u << 2), CheckVerdict::Warn,
       "Las lecturas dieron B5334104, la identificación de un STi5510 corrida 2 bit: hay otro dispositivo entre el "
       "procesador y TDO (vea jtag.chain)."},
      // Bit 0 clear: no identification register answered.
      {std::vector<std::uint32_t>(16, 0x12345678), CheckVerdict::Fail,
       "Todas las lecturas dieron 12345678, que no es un código de identificación (su bit 0 sería 1): revise los "
       "hilos TMS, TCK y TDI del cable."},
      {{0x2D4CD041, 0x2D4CD041, 0x2D4CD043, 0x2D4CD041, 0xAD4CD041, 0x2D4CD041, 0x6D4CD041}, CheckVerdict::Fail,
       "La identificación cambió entre lecturas (4 códigos distintos en 7: 2D4CD041, 2D4CD043, AD4CD041, ...): el "
       "cable es inestable; suba DuracionTCK en \"Configuración\" (ahora 3) y use un cable más corto."},
  };
  for (const Case& c : cases) {
    IdcodeSampleResult r;
    r.codes = c.codes;
    // The same outcome for each case, so a difference in verdict can come only from the codes.
    r.outcome = Outcome::Done;
    // The 3 is the DuracionTCK value that the unstable case's sentence quotes back as "ahora 3".
    const CheckRow row = IdcodeFindings(r, 3);
    EXPECT_EQ(row.verdict, c.verdict);
    EXPECT_EQ(Render(row.text, nullptr), c.sentence);
  }
}

}  // namespace
}  // namespace tevarro::testing
