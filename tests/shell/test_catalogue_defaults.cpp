// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in Spanish texts: which keys exist, what each says exactly, how it is used.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/message_catalogue.h"

namespace tevarro {
namespace {

// Pins the built-in table down from several sides: the mapping between numbers and keys, the
// counts by use, exact wordings, the shape of file filters and the reset. Most checks walk
// MessageCatalogue::Defaults() or call static lookups; the wording and reset tests also make a
// catalogue of their own to read texts through it. SplitBars serves the filter test: it cuts at
// each bar and keeps empty pieces, so a text without a bar comes back as one part. The parts are
// views into the text passed in, which must outlive them.
std::vector<std::string_view> SplitBars(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

// Adding or retiring a text means changing the numbers here: 347 used and 3 unused make up the 350
// numbers from 0 to 349.
TEST(CatalogueDefaults, EveryNumberButTheThreeUnusedOnesHasAText) {
  int used = 0;
  for (int n = 0; n < MessageCatalogue::kKeyCount; ++n) {
    const bool unused = n == 57 || n == 326 || n == 327;
    const std::optional<Key> key = MessageCatalogue::KeyOfNumber(n);
    EXPECT_EQ(key.has_value(), !unused) << n;
    // An unused number has no key to look up, and reading the empty optional would be undefined.
    if (!key) continue;
    EXPECT_EQ(MessageCatalogue::NumberOf(*key), n);
    EXPECT_FALSE(MessageCatalogue::DefaultText(*key).empty()) << n;
    ++used;
  }
  EXPECT_EQ(used, 347);
  // The table must have as many rows as there are used numbers, so a duplicate or stray row shows
  // up here.
  ASSERT_EQ(MessageCatalogue::Defaults().size(), 347u);

  // Both sides of the range are tried: -1 lies just below it and 350 just past the last number,
  // 349.
  for (int n : {-1, 57, 326, 327, 350, 100000}) EXPECT_FALSE(MessageCatalogue::KeyOfNumber(n)) << n;
}

TEST(CatalogueDefaults, KeptAndAppliedTextsAreSortedAsTheProgramUsesThem) {
  int kept = 0, applied = 0, both = 0;
  for (const MessageDefault& row : MessageCatalogue::Defaults()) {
    kept += MessageCatalogue::IsKept(row.key) ? 1 : 0;
    applied += MessageCatalogue::IsApplied(row.key) ? 1 : 0;
    // Counted from the row's own use field, while the other two counts go through IsKept and
    // IsApplied, so the totals check one against the other.
    both += row.use == TextUse::Both ? 1 : 0;
    EXPECT_TRUE(MessageCatalogue::IsKept(row.key) || MessageCatalogue::IsApplied(row.key)) << row.number;
  }
  // The counts must agree with the table's size: 178 + 208 counts the 39 shared texts twice, and
  // 386 - 39 = 347 rows.
  EXPECT_EQ(kept, 178);
  EXPECT_EQ(applied, 208);
  EXPECT_EQ(both, 39);

  struct Case {
    Key key;
    bool kept;
    bool applied;
  };
  // Covers the three possible uses: kept only, applied only, and both.
  const Case cases[] = {
      {Key::EepromRead, true, false},          // a message
      {Key::EepromFileFilter, true, false},    // a file filter
      {Key::SerialGroupCaption, false, true},  // a group caption
      {Key::StartupStandBy, false, true},      // a list entry
      {Key::StatusCaption, true, true},        // status group caption, also used by the dialogs
      {Key::NameHeading, true, true},          // grid heading
      {Key::CustomModel, true, true},          // first entry of the model list
      {Key::ForumAddress, false, true},        // the forum address
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageCatalogue::IsKept(c.key), c.kept) << MessageCatalogue::KeyName(c.key);
    EXPECT_EQ(MessageCatalogue::IsApplied(c.key), c.applied) << MessageCatalogue::KeyName(c.key);
  }
}

TEST(CatalogueDefaults, TextsKeepTheirBlanksAccentsAndWording) {
  struct Case {
    Key key;
    int number;
    std::string_view text;
  };
  // Blanks at either end belong to the text: numbers 79 and 81 differ only in the blank after the
  // colon.
  const Case cases[] = {
      {Key::CodeSeparator, 0, ", código: "},
      {Key::LineLengthOf, 9, "La longitud de la línea "},
      {Key::IsWrongLength, 10, " es incorrecta."},
      {Key::RetryLimitReached, 19, "Se ha llegado al limite de reintentos. "},
      {Key::EepromRead, 21, "¡ Eeprom leída con éxito !"},
      {Key::SerialGroupCaption, 69, " Puerto Serie "},
      {Key::StatusGroupCaption, 70, " Estado "},
      {Key::FirmwareAddressCaption, 79, "Dirección : "},
      {Key::EepromAddressCaption, 81, "Dirección :"},
      {Key::BadCpuCode, 123,
       "¡Código de CPU erroneo!  Comprueba que el decodificador esté encendido y que el jtag esté bien construido."},
      {Key::StatusCaption, 149, " Status : "},
      {Key::TransponderInfoCaption, 156, " Información del transpondedor : "},
      {Key::Attention, 331, "¡ A T E N C I Ó N !"},
      {Key::DcuStatusReadFailed, 345,
       "Se produjo un error leyendo el registro de estado de la DCU. Verifica que el Jtag está bien construido."},
      {Key::EepromFileFilter, 7,
       "Archivo de Texto Tevarro (TXT)|*.txt|Archivo de Texto Fendral (TXT)|*.txt|Archivo Binario (BIN)|*.bin"},
      // Captions whose Spanish text differs from the window's design text.
      {Key::ReadFileCaption, 53, "Leer Archivo..."},
      {Key::CheckLptCaption, 254, "Comprobar LPT"},
      {Key::CommandDl, 107, "DL (K2002)"},
      {Key::FlowControlCaption, 87, "Control de Flujo : "},
      {Key::FindCaption, 201, "Encontrar..."},
      {Key::EditCaption, 130, "Editar"},
      {Key::TwoPhaseCaption, 61, "Envío con fase 1 y 2"},
      {Key::TuningPage, 128, "Sintonización"},
      {Key::Sections23Bct15, 349, "2 y 3 (BCT15xx)"},
  };
  // Left untouched, so its texts must equal the defaults that the static lookup gives.
  MessageCatalogue catalogue;
  for (const Case& c : cases) {
    EXPECT_EQ(MessageCatalogue::NumberOf(c.key), c.number);
    EXPECT_EQ(MessageCatalogue::KeyOfNumber(c.number), c.key) << c.number;
    EXPECT_EQ(MessageCatalogue::DefaultText(c.key), c.text) << c.number;
    EXPECT_EQ(catalogue.Text(c.key), c.text) << c.number;
  }
}

// A filter is description|pattern pairs; an odd count or a description in a pattern's place would
// make the file dialogs offer nonsense.
TEST(CatalogueDefaults, FileFiltersArePairsOfDescriptionAndPattern) {
  int filters = 0;
  for (const MessageDefault& row : MessageCatalogue::Defaults()) {
    // A bar is what marks a text as a filter; the other rows are passed over.
    if (row.text.find('|') == std::string_view::npos) continue;
    ++filters;
    const auto parts = SplitBars(row.text);
    ASSERT_EQ(parts.size() % 2, 0u) << row.number;
    // Patterns sit at the odd places: the EEPROM filter splits into six parts, with patterns at 1,
    // 3 and 5. Only the start is compared, so a list such as *.bin;*.rcu;*.rcs is judged by its
    // first pattern.
    for (std::size_t i = 1; i < parts.size(); i += 2) EXPECT_EQ(parts[i].substr(0, 2), "*.") << row.number;
  }
  // Guards the skip above: a filter that lost its bars would be passed over unnoticed, but the
  // count would drop.
  EXPECT_EQ(filters, 9);
  // The FLASH table filter offers .rcs images like the others do.
  EXPECT_EQ(MessageCatalogue::DefaultText(Key::TableAppendFilter), "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs");
}

TEST(CatalogueDefaults, ResetBringsBackEveryDefault) {
  MessageCatalogue catalogue;
  // Each row is changed first, so a reset that missed one would leave "changed" behind.
  for (const MessageDefault& row : MessageCatalogue::Defaults()) catalogue.SetText(row.key, "changed");
  // Shows that SetText took effect; otherwise the comparison after the reset would prove nothing.
  EXPECT_EQ(catalogue.Text(Key::EepromRead), "changed");
  catalogue.ResetToDefaults();
  for (const MessageDefault& row : MessageCatalogue::Defaults()) EXPECT_EQ(catalogue.Text(row.key), row.text);
  // The name ends in the key's number, 21 for EepromRead.
  EXPECT_EQ(MessageCatalogue::KeyName(Key::EepromRead), "traduc21");
}

}  // namespace
}  // namespace tevarro
