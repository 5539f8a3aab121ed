// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/tool_texts.h"

#include <array>

namespace tevarro {

namespace {

// Holds the editing tools' wording in two languages as a compile-time table and picks from it by
// enum value. ToolTextFor indexes the table directly, which works only because the static_assert
// proves that each row sits at the position of its own id. EnglishChosen reads the settings at
// every lookup, so a changed language takes effect with the next one. ToolTextWith builds on that
// lookup and fills numbered placeholders, so a translation may put the arguments in another order.
struct ToolTextRow {
  ToolText id;
  std::string_view spanish;
  std::string_view english;
};

// The size comes from Count, so a surplus row does not compile. A forgotten row leaves a
// value-initialised one at the end, whose id equals Undo and so fails InEnumOrder.
constexpr std::array<ToolTextRow, static_cast<std::size_t>(ToolText::Count)> kRows = {{
    {ToolText::Undo, "Deshacer", "Undo"},
    {ToolText::Redo, "Rehacer", "Redo"},
    {ToolText::SortByName, "Ordenar por nombre", "Sort by name"},
    {ToolText::SortBySid, "Ordenar por SID", "Sort by SID"},
    {ToolText::SortByTransponder, "Ordenar por transpondedor", "Sort by transponder"},
    {ToolText::ImportCsv, "Importar CSV...", "Import CSV..."},
    {ToolText::CsvSaveFilter, "Archivo CSV (CSV)|*.csv", "CSV file (CSV)|*.csv"},
    {ToolText::CsvOpenFilter, "Archivo CSV (CSV)|*.csv|Todos los archivos (*.*)|*.*",
     "CSV file (CSV)|*.csv|All files (*.*)|*.*"},
    {ToolText::CsvNoHeader, "El archivo CSV está vacío: falta la fila de cabecera.",
     "The CSV file is empty: the header row is missing."},
    {ToolText::CsvBadColumns, "La línea %1 del archivo CSV tiene %2 columnas; se esperan 11. No se ha cambiado nada.",
     "Line %1 of the CSV file has %2 columns; 11 are expected. Nothing was changed."},
    {ToolText::CsvTooManyRows, "El archivo CSV tiene %1 filas y la tabla solo %2 posiciones. No se ha cambiado nada.",
     "The CSV file has %1 rows but the table only %2 slots. Nothing was changed."},
    {ToolText::CsvNotUtf8, "El archivo CSV no es texto UTF-8. No se ha cambiado nada.",
     "The CSV file is not UTF-8 text. Nothing was changed."},
    {ToolText::CsvUnclosedQuote, "Falta cerrar unas comillas que empiezan en la línea %1 del archivo CSV. No se ha cambiado nada.",
     "A quote opened on line %1 of the CSV file is never closed. Nothing was changed."},
    {ToolText::GoToAddress, "Ir a dirección...", "Go to address..."},
    {ToolText::GoToAddressPrompt, "Dirección (hexadecimal, 000 a 7FF):", "Address (hexadecimal, 000 to 7FF):"},
    {ToolText::BadAddress, "La dirección debe ser un número hexadecimal de 000 a 7FF.",
     "The address must be a hexadecimal number from 000 to 7FF."},
    {ToolText::Find, "Buscar...", "Find..."},
    {ToolText::FindNext, "Buscar siguiente", "Find next"},
    {ToolText::FindPrompt, "Bytes en hexadecimal (por ejemplo 1F A0) o texto entre comillas (\"BCT\"):",
     "Bytes in hexadecimal (for example 1F A0) or text in quotes (\"BCT\"):"},
    {ToolText::FindNotFound, "No se ha encontrado.", "Not found."},
    {ToolText::CompareWithFile, "Comparar con archivo...", "Compare with file..."},
    {ToolText::CompareEqual, "La Eeprom y el archivo son iguales.", "The EEPROM and the file are equal."},
    {ToolText::CompareDiffers, "%1 bytes distintos en %2 filas; el primero en la dirección %3. Marcados en el editor.",
     "%1 bytes differ in %2 rows; the first at address %3. They are marked in the editor."},
    {ToolText::CompareOneDiffers, "1 byte distinto, en la dirección %1. Marcado en el editor.",
     "1 byte differs, at address %1. It is marked in the editor."},
    {ToolText::VerifySummaryEqual, "Todas las filas verificadas son iguales.", "Every verified row is equal."},
    {ToolText::VerifySummaryDiffers, "%1 filas distintas; la primera en la dirección %2.",
     "%1 rows differ; the first at address %2."},
    {ToolText::VerifySummaryOneDiffers, "1 fila distinta, en la dirección %1.", "1 row differs, at address %1."},
    {ToolText::JumpToFirst, "Ir a la primera", "Go to the first"},
    {ToolText::ClearLog, "Borrar", "Clear"},
    {ToolText::HexView, "Vista hexadecimal", "Hex view"},
    {ToolText::Timestamps, "Hora", "Timestamps"},
    {ToolText::MarkDirectionInSavedLog, "Marcar enviado/recibido al guardar", "Mark sent/received when saving"},
}};

// The table is in enum order: checked once at compile time.
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (static_cast<std::size_t>(kRows[i].id) != i) return false;
  return true;
}
static_assert(InEnumOrder(), "tool texts out of enum order");

}  // namespace

// An index outside the list, negative included, counts as not English, so the texts fall back to
// Spanish. The sign is tested before the cast, which would turn -1 into a huge number.
bool EnglishChosen(const Settings& settings) {
  return settings.Idioma >= 0 && static_cast<std::size_t>(settings.Idioma) < settings.languages.size() &&
         settings.languages[static_cast<std::size_t>(settings.Idioma)] == "English";
}

// The view points into a string literal, so it stays valid for the whole run.
std::string_view ToolTextFor(ToolText text, const Settings& settings) {
  // The index is unchecked: text must be a real entry, since Count would land one past the last
  // row.
  const auto& row = kRows[static_cast<std::size_t>(text)];
  return EnglishChosen(settings) ? row.english : row.spanish;
}

// Works in one pass and does not scan inserted arguments again, so a "%1" inside an argument stays
// as it is. With a1 "01F", the English CompareOneDiffers begins "1 byte differs, at address 01F."
// An omitted argument is an empty view, so its placeholder vanishes.
std::string ToolTextWith(ToolText text, const Settings& settings, std::string_view a1, std::string_view a2,
                         std::string_view a3) {
  std::string_view pattern = ToolTextFor(text, settings);
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A percent sign at the end or before another character, as in "%4", is copied as ordinary
    // text.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '3') {
      out += pattern[i + 1] == '1' ? a1 : pattern[i + 1] == '2' ? a2 : a3;
      // Skips the percent sign; the loop's own increment then passes the digit.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace tevarro
