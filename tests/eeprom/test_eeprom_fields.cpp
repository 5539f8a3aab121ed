// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_image.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"
#include "sim/decoder_memories.h"

namespace tevarro {
namespace {

// Checks how the EEPROM fields turn bytes into text and text back into bytes. The constructor sets
// a symbol rate table and decodes an image that is still all FF, so each test starts from the
// decoded defaults. Tests then pick list entries, type text or set cells directly, and compare the
// fields' texts with the image's cells. Text is filtered as it is typed but reaches the image when
// the field is left, and cells set directly show in the fields after another decode.
class Fields : public ::testing::Test {
 protected:
  Fields() {
    settings.SymbolRateTable = {27500, 22000, 30000};
    fields.DecodeEepromFields();
  }
  // An unknown key records a failure and falls back to Country, so the caller goes on with a valid
  // id instead of reading an empty optional.
  FieldId Key(const char* key) {
    auto id = EepromFields::FindKey(key);
    EXPECT_TRUE(id) << key;
    return id.value_or(FieldId::Country);
  }
  std::string Shown(const char* key) { return fields.ShownText(Key(key)); }
  std::string Box(const char* key) { return fields.BoxText(Key(key)); }
  // An entry that isn't found ends this helper alone, since ASSERT_TRUE returns from the function
  // it stands in; the calling test goes on with the field unchanged.
  void Choose(const char* key, const char* entry) {
    auto index = fields.FindEntry(Key(key), entry);
    ASSERT_TRUE(index) << entry;
    fields.Choose(Key(key), *index);
  }
  // Leave is the step that pads the text and writes it to the image, so a check of typing alone
  // has to call TypeText itself.
  void Type(const char* key, const char* text) {
    fields.TypeText(Key(key), text);
    fields.Leave(Key(key));
  }
  std::string Bytes(int address, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? " " : "") + image.Cell(address + i);
    return s;
  }

  MessageCatalogue catalogue;
  Settings settings;
  EepromImage image;
  // Built from the three objects above; members are initialised in declaration order, so this one
  // has to stay below them.
  EepromFields fields{image, settings, catalogue};
};

TEST_F(Fields, AnErasedImageDecodesToTheDocumentedValues) {
  struct Expect {
    const char* key;
    const char* shown;
    const char* box;
  };
  const Expect table[] = {
      {"country", "otro", "FFFFFF"},
      {"provider_id", "FFFF", "FFFF"},
      {"software_version", "255", "FF"},
      {"provider_id_sort", "FFFF", "FFFF"},
      {"audio_secondary", "otro", "FFFFFF"},
      {"audio_primary", "otro", "FFFFFF"},
      {"subtitles", "otro", "FFFFFF"},
      {"last_channel", "0", "FFFF"},  // the stored 65535 is above 2002
      {"sections", "otro", "FFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {"epg", "otro", "FFFFFFFFFFFFFFFF"},
      {"luminosity", "otro", "FF"},
      {"colour_system", "Secam", "FF"},
      {"startup_mode", "Encendido", "FF"},
      {"diseqc", "Off", "FFFF"},
      {"country_code", "00", "FFFF"},
      {"serial_number", "000000000000", "FFFFFFFFFFFFFFFFFFFFFFFF"},
  };
  for (const auto& e : table) {
    EXPECT_EQ(Shown(e.key), e.shown) << e.key;
    EXPECT_EQ(Box(e.key), e.box) << e.key;
  }
  // The box is enabled while the list shows otro, as country does here; diseqc reads FFFF as Off,
  // a named entry, and keeps its box disabled.
  EXPECT_TRUE(fields.State(FieldId::Country).text_enabled);
  EXPECT_FALSE(fields.State(FieldId::Diseqc).text_enabled);
  for (const char* sat : {"sat1.", "sat2."}) {
    auto k = [&](const char* f) { return std::string(sat) + f; };
    EXPECT_EQ(Shown(k("band").c_str()), "C");
    EXPECT_EQ(Shown(k("antenna").c_str()), "2");
    EXPECT_EQ(Shown(k("frequency").c_str()), "11970");
    EXPECT_EQ(Shown(k("symbol_rate").c_str()), "27500");
    EXPECT_EQ(Shown(k("fec").c_str()), "1/2");
    EXPECT_EQ(Shown(k("polarity").c_str()), "H");
    EXPECT_EQ(Shown(k("tone22k").c_str()), "On");
    EXPECT_EQ(Shown(k("lnb").c_str()), "65535");
  }
  EXPECT_EQ(Shown("sat1.name"), "ASTRA");
  EXPECT_EQ(Shown("sat2.name"), "OTROS");
}

TEST_F(Fields, TheWritingExamplesStoreTheirBytes) {
  Choose("country", "ESP");
  EXPECT_EQ(Bytes(0x002, 3), "45 53 50");
  // The check pair is the complement of the XOR of the bytes, then the XOR itself: 45 ^ 53 ^ 50 =
  // 46, and FF - 46 = B9.
  EXPECT_EQ(Bytes(0x069, 2), "B9 46");
  EXPECT_FALSE(fields.State(FieldId::Country).text_enabled);

  EepromImage before;
  for (int a = 0; a < EepromImage::kSize; ++a) before.SetCell(a, image.Cell(a));
  Choose("subtitles", "eng");
  for (int a = 0; a < EepromImage::kSize; ++a) {
    if (a >= 0x05E && a <= 0x060) continue;
    ASSERT_EQ(image.Cell(a), before.Cell(a)) << "subtitles have no check pair: " << a;
  }
  EXPECT_EQ(Bytes(0x05E, 3), "65 6E 67");

  Choose("sections", "1 y 3 (BCT15xx)");
  // Sections are stored twice, in adjoining blocks of 14 bytes (08E + 0E = 09C), and one choice
  // writes both.
  EXPECT_EQ(Bytes(0x08E, 14), "00 80 00 80 00 00 00 00 00 00 00 00 01 A4");
  EXPECT_EQ(Bytes(0x09C, 14), "00 80 00 80 00 00 00 00 00 00 00 00 01 A4");

  Choose("diseqc", "otro");
  EXPECT_TRUE(fields.State(FieldId::Diseqc).text_enabled);
  Type("diseqc", "1");
  EXPECT_EQ(Bytes(0x733, 2), "00 01");

  Type("sat1.frequency", "12345");
  EXPECT_EQ(Bytes(0x025, 2), "30 39");
  Type("sat1.frequency", "8000");
  // 8000 is not accepted, so leaving puts the default 11970 in its place and writes that, 2E C2;
  // the 12345 stored before is not kept.
  EXPECT_EQ(Shown("sat1.frequency"), "11970");
  EXPECT_EQ(Bytes(0x025, 2), "2E C2");

  // The hex 25 bytes from 00B to 02F belong to the first satellite. The second one's block repeats
  // the layout hex 25 further on (symbol rate at 027 and 04C), and a choice there must leave the
  // first block alone.
  std::string sat1 = Bytes(0x00B, 0x25);
  Choose("sat2.symbol_rate", "27500");
  EXPECT_EQ(Bytes(0x04C, 1), "01");
  EXPECT_EQ(Bytes(0x00B, 0x25), sat1);

  Type("serial_number", "42");
  EXPECT_EQ(Shown("serial_number"), "000000000042");
  EXPECT_EQ(Bytes(0x7D2, 12), "30 30 30 30 30 30 30 30 30 30 34 32");

  // Decoding afterwards shows what was written; the BCT15xx sections read as their BCT14xx twin.
  fields.DecodeEepromFields();
  EXPECT_EQ(Shown("country"), "ESP");
  EXPECT_EQ(Shown("subtitles"), "eng");
  EXPECT_EQ(Shown("sections"), "0 y 2 (BCT14xx)");
  EXPECT_EQ(Shown("diseqc"), "otro");
  EXPECT_EQ(Box("diseqc"), "0001");
}

TEST_F(Fields, TypingFiltersAtOnceAndWritesOnlyOnLeaving) {
  struct Case {
    const char* key;
    const char* typed;
    const char* box;  // the box's text after typing, before leaving
  };
  const Case cases[] = {
      {"country", "4g5x", "45"},        // lower case and other characters are dropped
      {"country", "zz", "455350"},      // an emptied hex box takes its default
      {"epg", "q", "000000000000"},     // twelve zeros: leaving pads to sixteen
      {"software_version", "256", "0"}, // 256 or more becomes 0
      {"software_version", "255", "255"},
      {"last_channel", "2003", "0"},    // above 2002 becomes 0
      {"last_channel", "2002", "2002"},
      {"last_channel", "99999999", "0"},
      {"sat1.frequency", "a", "11970"},
      {"sat2.lnb", "", "10600"},
      {"serial_number", "1234567890123", "123456789012"},  // at most twelve digits
      {"sat1.name", "hot bird 13e", "HOT BIRD 13E"},
      {"sat2.name", "", "OTROS"},
  };
  for (const auto& c : cases) {
    // Puts each box back to what the image holds. Typing writes nothing, so the image is still
    // erased and no case depends on the one before.
    fields.DecodeEepromFields();
    std::string row = image.RowText(0);
    FieldId id = Key(c.key);
    fields.TypeText(id, c.typed);
    EXPECT_EQ(fields.State(id).text, c.box) << c.key << " typed " << c.typed;
    EXPECT_EQ(image.RowText(0), row) << "typing writes nothing";
  }
}

TEST_F(Fields, LeavingPadsAndWritesWithTheCheckPair) {
  Choose("luminosity", "otro");
  Type("luminosity", "3");
  // The same typed 3 gives different bytes: luminosity is stored as 83, with the top bit set, and
  // colour_system below as 03.
  EXPECT_EQ(Bytes(0x403, 1), "83");
  Choose("colour_system", "otro");
  Type("colour_system", "3");
  EXPECT_EQ(Bytes(0x406, 1), "03");
  Choose("epg", "otro");
  Type("epg", "");
  EXPECT_EQ(Box("epg"), "0000000000000000");
  EXPECT_EQ(Bytes(0x0DE, 8), "00 00 00 00 00 00 00 00");
  Type("last_channel", "2002");
  // Typed in decimal, shown in hex once left: 2002 = 7 * 256 + 210, or 07D2. The check pair at 08B
  // follows from 07 ^ D2 = D5, whose complement is 2A.
  EXPECT_EQ(Box("last_channel"), "07D2");
  EXPECT_EQ(Bytes(0x065, 2) + " / " + Bytes(0x08B, 2), "07 D2 / 2A D5");
  Type("software_version", "17");
  EXPECT_EQ(Bytes(0x009, 1), "11");
  Choose("audio_primary", "otro");
  Type("audio_primary", "ABC");
  EXPECT_EQ(Box("audio_primary"), "000ABC");
  EXPECT_EQ(Bytes(0x05B, 3) + " / " + Bytes(0x07F, 2), "00 0A BC / 49 B6");
  Type("country_code", "7");
  EXPECT_EQ(Shown("country_code"), "07");
  EXPECT_EQ(Box("country_code"), "3037");
  Type("sat2.lnb", "5150");  // outside 9000..13000: the box's default
  EXPECT_EQ(Shown("sat2.lnb"), "10600");
  EXPECT_EQ(Bytes(0x053, 2), "29 68");
}

// The first name takes 21 bytes, 00B to 01F, and the second 22, 030 to 045. Zeros fill the whole
// width, so nothing of a longer old name stays behind.
TEST_F(Fields, SatelliteNamesArePaddedWithZerosToTheirWidth) {
  Type("sat1.name", "hispasat");
  EXPECT_EQ(image.RowText(0x00).substr(22), "4849535041");  // 00B..00F
  EXPECT_EQ(image.RowText(0x01), "534154" + std::string(26, '0'));
  EXPECT_EQ(image.Cell(0x020), "FF") << "byte 020 belongs to no field";
  Type("sat2.name", std::string(30, 'X').c_str());  // at most 22 characters
  EXPECT_EQ(Shown("sat2.name"), std::string(22, 'X'));
  EXPECT_EQ(image.Cell(0x045), "58");
  EXPECT_EQ(image.Cell(0x046), "FF");
  fields.DecodeEepromFields();
  EXPECT_EQ(Shown("sat1.name"), "HISPASAT");
  // A full-width name without a zero byte is still shown when it reads as text.
  EXPECT_EQ(Shown("sat2.name"), std::string(22, 'X'));
  Choose("sat1.name", "HOTBIRD");
  EXPECT_EQ(image.Cell(0x00B), "48");
}

TEST_F(Fields, SymbolRateAndFecDecodeThroughTheirRules) {
  image.SetCell(0x027, "01");  // index 1 of the model's table is 22000
  image.SetCell(0x028, "04");
  image.SetCell(0x04C, "10");  // beyond the sixteen entries
  image.SetCell(0x04D, "06");  // beyond the six FEC entries
  // 10 and 06 are each one past the last index of their lists, so those two fields fall back to
  // 27500 and 1/2, the texts an erased image gives.
  fields.DecodeEepromFields();
  EXPECT_EQ(Shown("sat1.symbol_rate"), "22000");
  EXPECT_EQ(Shown("sat1.fec"), "7/8");
  EXPECT_EQ(Shown("sat2.symbol_rate"), "27500");
  EXPECT_EQ(Shown("sat2.fec"), "1/2");
}

TEST_F(Fields, TheDemonstrationEepromDecodesSensibly) {
  sim::DecoderMemories m;
  sim::FillDemoEeprom(m);
  image.FillEepromGrid(m.eeprom.data(), 0, EepromImage::kSize);
  fields.DecodeEepromFields();
  EXPECT_EQ(Shown("country"), "ESP");
  EXPECT_EQ(Shown("provider_id"), "000C");
  EXPECT_EQ(Shown("audio_primary"), "esl");
  EXPECT_EQ(Shown("audio_secondary"), "eng");
  EXPECT_EQ(Shown("sections"), "0 y 1 (BCT14xx)");
  EXPECT_EQ(Shown("epg"), "Español");
  EXPECT_EQ(Shown("luminosity"), "Media Alta");
  EXPECT_EQ(Shown("diseqc"), "On");
  EXPECT_EQ(Shown("serial_number"), "000123456789");
  EXPECT_EQ(Shown("sat1.name"), "ASTRA");
  EXPECT_EQ(Shown("sat2.name"), "HISPASAT");
  EXPECT_EQ(Shown("sat1.frequency"), "11778");
  EXPECT_EQ(Shown("sat1.lnb"), "9750");
  // Its check pairs are the ones the editors write.
  std::string pairs = image.RowText(0x06);
  // Choosing the entries already shown writes the same values and computes their check pairs anew.
  // Row 06, with the country's pair at 069, stays the same only if the demonstration data follows
  // the same rule.
  Choose("country", "ESP");
  Choose("provider_id", "000C");
  EXPECT_EQ(image.RowText(0x06), pairs);
}

TEST_F(Fields, EntriesFollowTheLanguageAndAcceptSpanishNames) {
  // Before :: a name is looked up among types and namespaces, so Key means the catalogue's type
  // here and not the fixture's method Key.
  catalogue.SetText(Key::StartupOn, "On");
  catalogue.SetText(Key::OtherChoice, "other");
  auto entries = fields.EntryTexts(FieldId::StartupMode);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1], "On");
  EXPECT_EQ(entries[2], "other");
  EXPECT_EQ(Render(EepromFields::Entries(FieldId::StartupMode)[1], catalogue), "On");
  EXPECT_EQ(fields.FindEntry(FieldId::StartupMode, "Encendido"), 1);
  EXPECT_EQ(fields.FindEntry(FieldId::StartupMode, "other"), 2);
  EXPECT_FALSE(fields.FindEntry(FieldId::StartupMode, "Apagado"));
}

}  // namespace
}  // namespace tevarro
