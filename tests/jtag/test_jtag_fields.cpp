// SPDX-License-Identifier: GPL-3.0-or-later
// The address and length fields of the JTAG page: typing filters and leaving rules.
#include <gtest/gtest.h>

#include "jtag/jtag_fields.h"
#include "session/session.h"
#include "support/fake_host.h"

namespace tevarro {
namespace {

// Both kinds of rule have the same signature, so one table of function pointers covers them. The
// Edit rules clean what is typed: "4012 89a0" loses its space and turns upper case, and "7g6x01"
// keeps just 7601. The Leave rules settle the final value: 401289A3 drops to the word boundary
// 401289A0, and 7F0 is padded to eight digits.
TEST(JtagFields, TypingAndLeavingRules) {
  struct Case {
    std::string (*rule)(std::string_view);
    const char* in;
    const char* out;
  };
  // Input that can't be used falls back to a default instead of being cut short: nine address
  // digits give 401289A0 and seven length digits give 080000. A length of 0 becomes one word,
  // 000004, and 7601 rounds down to 007600.
  const Case cases[] = {
      {EditJtagAddress, "4012 89a0", "401289A0"},
      {EditJtagAddress, "", "401289A0"},
      {LeaveJtagAddress, "401289A3", "401289A0"},
      {LeaveJtagAddress, "123456789", "401289A0"},
      {LeaveJtagAddress, "7F0", "000007F0"},
      {EditJtagLength, "", "80000"},
      {EditJtagLength, "7g6x01", "7601"},
      {LeaveJtagLength, "0", "000004"},
      {LeaveJtagLength, "1234567", "080000"},
      {LeaveJtagLength, "7601", "007600"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rule(c.in), c.out) << c.in;
}

TEST(JtagFields, ASourceFillsItsPresetsAndIsRemembered) {
  Settings s;
  // This setting selects the longer RAM table, so the length preset below is EC00 and not 7600.
  s.NumCanales = 1;
  ChooseJtagSource(s, JtagSource::RamTable);
  EXPECT_EQ(s.DirecJtag, "401289A0");
  EXPECT_EQ(s.LongJtag, "EC00");
  EXPECT_EQ(CurrentJtagSource(s), JtagSource::RamTable);
  // A value no preset holds, so the next choice would show if it wrote to the field.
  s.DirecJtag = "12345678";
  ChooseJtagSource(s, JtagSource::File);  // "Archivo" leaves the fields as they are
  EXPECT_EQ(s.DirecJtag, "12345678");
  EXPECT_FALSE(s.UsarFirmJtagRamTable);
  EXPECT_EQ(CurrentJtagSource(s), JtagSource::File);
}

// Each row writes an ini file, starts a session on it and reads the settings back. The stored
// source keys are applied one after another, each able to write its presets, so a later key can
// change the choice while an earlier preset stays in the fields.
TEST(JtagFields, TheStoredSourceTakesItsPresetsInTheReadOrderAtStart) {
  struct Case {
    std::string keys;
    std::string address, length;
    bool ram, eeprom, file;
  } cases[] = {
      // RAM then "Archivo": the file source stays chosen with the RAM table's preset in its fields.
      {"Usar-firm-jtag-flash=1\nUsar-firm-jtag-archivo=1\n", "401289A0", "7600", false, false, true},
      // RAM then EEPROM: the later preset and choice.
      {"Usar-firm-jtag-flash=1\nUsar-firm-jtag-eeprom=1\nUsar-firm-jtag-archivo=0\n", "00000000", "00800", false, true,
       false},
      {"Usar-firm-jtag-archivo=1\n", "1234", "99", false, false, true},
      // The key named "flash" holds the RAM table choice, whatever the fields held.
      {"Usar-firm-jtag-flash=1\nUsar-firm-jtag-archivo=0\n", "401289A0", "7600", true, false, false},
      // 2000 channels: the longer RAM table.
      {"Usar-firm-jtag-flash=1\nUsar-firm-jtag-archivo=0\nNumCanales=1\n", "401289A0", "EC00", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::FakeHost host;
    // The address and length are the same odd pair in each row. A row that still expects 1234 and
    // 99 shows that the file source alone writes no preset; the other rows show the pair being
    // replaced.
    testing::WriteFileBytes(host.dir.path() / "Tevarro.ini", "[TForm1]\nDirecJtag=1234\nLongJtag=99\n" + c.keys);
    Session session(host.Services(), host.dir.str());
    session.Start(OfflineStart(std::vector<SerialPortInfo>{}));
    const Settings& s = session.settings;
    EXPECT_EQ(s.DirecJtag, c.address);
    EXPECT_EQ(s.LongJtag, c.length);
    EXPECT_EQ(s.UsarFirmJtagRamTable, c.ram);
    EXPECT_EQ(s.UsarFirmJtagEeprom, c.eeprom);
    EXPECT_EQ(s.UsarFirmJtagArchivo, c.file);
  }
}

// The rows sit on both sides of each limit. For the RAM table and the flash table the start must
// lie in the range and the length must reach the minimum, so 0x75FC, one word short of 0x7600,
// fails. The EEPROM is judged by its end: 0x7F0 + 0x10 = 0x800 passes, 0x7F0 + 0x14 = 0x804
// doesn't.
TEST(JtagFields, TheReceiveChecksAreThePresetsTable) {
  FlashDefinition flash2;
  flash2.start_address = "60000000";
  flash2.NumBlocks = 1;
  // The offset after the last block is the chip's end, so 0x6007FFFC is the last word accepted as
  // a start and 0x60080000 is already outside.
  flash2.block_offsets[1] = 0x80000;
  struct Case {
    JtagSource source;
    std::uint64_t address, length;
    bool accepted;
  };
  const Case cases[] = {
      {JtagSource::RamTable, 0x401289A0, 0x7600, true},   {JtagSource::RamTable, 0x401FFFFF, 0x7600, true},
      {JtagSource::RamTable, 0x40200000, 0x7600, false},  {JtagSource::RamTable, 0x3FFFFFFF, 0x7600, false},
      {JtagSource::RamTable, 0x401289A0, 0x75FC, false},  {JtagSource::FlashTable, 0x60000000, 0x50000, true},
      {JtagSource::FlashTable, 0x6007FFFC, 0x50000, true}, {JtagSource::FlashTable, 0x60080000, 0x50000, false},
      {JtagSource::FlashTable, 0x60000000, 0x4FFFC, false}, {JtagSource::Frame, 0xC00D0000, 0x98000, true},
      {JtagSource::Frame, 0xBFFFFFFC, 0x98000, false},      {JtagSource::Eeprom, 0x7F0, 0x10, true},
      {JtagSource::Eeprom, 0x7F0, 0x14, false},             {JtagSource::Eeprom, 0x800, 0, false},
      {JtagSource::File, 0, 0, true},                       {JtagSource::File, 0xFFFFFFFC, 4, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReceiveAccepted(c.source, c.address, c.length, flash2), c.accepted)
        << static_cast<int>(c.source) << " " << std::hex << c.address << " " << c.length;
  }
  // The same table gives the fields their presets.
  Settings s;
  s.flash2 = flash2;
  for (const auto& p : kJtagSourcePresets) {
    // The file source has no preset to check: choosing it would leave the previous source's values
    // in the fields.
    if (p.source == JtagSource::File) continue;
    ChooseJtagSource(s, p.source);
    EXPECT_TRUE(ReceiveAccepted(p.source, JtagFieldNumber(s.DirecJtag), JtagFieldNumber(s.LongJtag), flash2))
        << s.DirecJtag << " " << s.LongJtag;
  }
}

}  // namespace
}  // namespace tevarro
