#pragma once
// Texts of this program that the original message catalogue has no key for (the demonstration
// mode, hints for a first start), in Spanish and English. A language file may carry any of them
// under its key; otherwise the language file's "Locale" chooses the column: "es" or none gives the
// Spanish text, any other language the English one.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tevarro {

enum class OwnText : std::size_t {
  SimulatedPort,        // the description shown for the simulated decoder's port
  DemonstrationTitle,   // appended to the window title in the demonstration mode
  UnreadEepromHint,     // beside the all-FF grid; %1 is the caption of the read button
  kCount,
};

struct OwnTextRow {
  OwnText id;
  std::string_view key;  // its key in a language file
  std::string_view spanish;
  std::string_view english;
};

inline constexpr std::size_t kOwnTextCount = static_cast<std::size_t>(OwnText::kCount);

inline constexpr std::array<OwnTextRow, kOwnTextCount> kOwnTexts = {{
    {OwnText::SimulatedPort, "Tevarro.SimulatedPort", "Decodificador simulado (demostración)",
     "Simulated decoder (demonstration)"},
    {OwnText::DemonstrationTitle, "Tevarro.DemonstrationTitle", "Demostración: decodificador simulado",
     "Demonstration: simulated decoder"},
    {OwnText::UnreadEepromHint, "Tevarro.UnreadEepromHint",
     "La Eeprom aún no se ha leído (todo FF): pulse \"%1\" para leerla del decodificador.",
     "The EEPROM has not been read yet (all FF): press \"%1\" to read it from the decoder."},
}};

// The text of the table for a language file's locale ("es", "en", ...; empty for Spanish).
std::string_view OwnTextFor(OwnText id, std::string_view locale);

}  // namespace tevarro
