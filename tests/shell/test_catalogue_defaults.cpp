// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in Spanish texts: which keys exist, what each says exactly, how it is used.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/message_catalogue.h"

namespace tevarro {
namespace {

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

TEST(CatalogueDefaults, EveryNumberButTheThreeUnusedOnesHasAText) {
  int used = 0;
  for (int n = 0; n < MessageCatalogue::kKeyCount; ++n) {
    const bool unused = n == 57 || n == 326 || n == 327;
    EXPECT_EQ(MessageCatalogue::IsUsed(n), !unused) << n;
    EXPECT_EQ(MessageCatalogue::DefaultText(n).empty(), unused) << n;
    used += MessageCatalogue::IsUsed(n) ? 1 : 0;
  }
  EXPECT_EQ(used, 347);
  ASSERT_EQ(MessageCatalogue::Defaults().size(), 347u);

  MessageCatalogue catalogue;
  for (int n : {-1, 57, 326, 327, 350, 100000}) {
    EXPECT_FALSE(MessageCatalogue::IsUsed(n)) << n;
    EXPECT_TRUE(catalogue.Text(n).empty()) << n;
    catalogue.SetText(n, "x");
    EXPECT_TRUE(catalogue.Text(n).empty()) << n;
  }
}

TEST(CatalogueDefaults, KeptAndAppliedTextsAreSortedAsTheProgramUsesThem) {
  int kept = 0, applied = 0, both = 0;
  for (const MessageDefault& row : MessageCatalogue::Defaults()) {
    kept += MessageCatalogue::IsKept(row.number) ? 1 : 0;
    applied += MessageCatalogue::IsApplied(row.number) ? 1 : 0;
    both += row.use == TextUse::Both ? 1 : 0;
    EXPECT_TRUE(MessageCatalogue::IsKept(row.number) || MessageCatalogue::IsApplied(row.number)) << row.number;
  }
  EXPECT_EQ(kept, 178);
  EXPECT_EQ(applied, 208);
  EXPECT_EQ(both, 39);

  struct Case {
    int number;
    bool kept;
    bool applied;
  };
  const Case cases[] = {
      {21, true, false},   // a message
      {7, true, false},    // a file filter
      {69, false, true},   // a group caption
      {312, false, true},  // a list entry
      {149, true, true},   // status group caption, also used by the dialogs
      {173, true, true},   // grid heading
      {269, true, true},   // first entry of the model list
      {105, false, true},  // the forum address
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageCatalogue::IsKept(c.number), c.kept) << c.number;
    EXPECT_EQ(MessageCatalogue::IsApplied(c.number), c.applied) << c.number;
  }
}

TEST(CatalogueDefaults, TextsKeepTheirBlanksAccentsAndWording) {
  struct Case {
    int number;
    std::string_view text;
  };
  const Case cases[] = {
      {0, ", código: "},
      {9, "La longitud de la línea "},
      {10, " es incorrecta."},
      {19, "Se ha llegado al limite de reintentos. "},
      {21, "¡ Eeprom leída con éxito !"},
      {69, " Puerto Serie "},
      {70, " Estado "},
      {79, "Dirección : "},
      {81, "Dirección :"},
      {123, "¡Código de CPU erroneo!  Comprueba que el decodificador esté encendido y que el jtag esté bien "
            "construido."},
      {149, " Status : "},
      {156, " Información del transpondedor : "},
      {331, "¡ A T E N C I Ó N !"},
      {345, "Se produjo un error leyendo el registro de estado de la DCU. Verifica que el Jtag está bien "
            "construido."},
      {7, "Archivo de Texto Tevarro (TXT)|*.txt|Archivo de Texto Fendral (TXT)|*.txt|Archivo Binario (BIN)|*.bin"},
      // Captions whose Spanish text differs from the window's design text.
      {53, "Leer Archivo..."},
      {254, "Comprobar LPT"},
      {107, "DL (K2002)"},
      {87, "Control de Flujo : "},
      {201, "Encontrar..."},
      {130, "Editar"},
      {61, "Envío con fase 1 y 2"},
      {128, "Sintonización"},
      {349, "2 y 3 (BCT15xx)"},
  };
  MessageCatalogue catalogue;
  for (const Case& c : cases) {
    EXPECT_EQ(MessageCatalogue::DefaultText(c.number), c.text) << c.number;
    EXPECT_EQ(catalogue.Text(c.number), c.text) << c.number;
  }
}

// A filter is description|pattern pairs; an odd count or a description in a pattern's place would
// make the file dialogs offer nonsense.
TEST(CatalogueDefaults, FileFiltersArePairsOfDescriptionAndPattern) {
  int filters = 0;
  for (const MessageDefault& row : MessageCatalogue::Defaults()) {
    if (row.text.find('|') == std::string_view::npos) continue;
    ++filters;
    const auto parts = SplitBars(row.text);
    ASSERT_EQ(parts.size() % 2, 0u) << row.number;
    for (std::size_t i = 1; i < parts.size(); i += 2) EXPECT_EQ(parts[i].substr(0, 2), "*.") << row.number;
  }
  EXPECT_EQ(filters, 9);
  // The FLASH table filter offers .rcs images like the others do.
  EXPECT_EQ(MessageCatalogue::DefaultText(243), "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs");
}

TEST(CatalogueDefaults, ResetBringsBackEveryDefault) {
  MessageCatalogue catalogue;
  for (const MessageDefault& row : MessageCatalogue::Defaults()) catalogue.SetText(row.number, "changed");
  EXPECT_EQ(catalogue.Text(21), "changed");
  catalogue.ResetToDefaults();
  for (const MessageDefault& row : MessageCatalogue::Defaults()) EXPECT_EQ(catalogue.Text(row.number), row.text);
  EXPECT_EQ(MessageCatalogue::KeyName(21), "traduc21");
}

}  // namespace
}  // namespace tevarro
