// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sources of the JTAG page's " Usar " group as one table: what choosing one presets in the
// address and length fields, what a receive of it accepts, the message of a good receive and
// the page that takes the data. The settings (the stored choice, ChooseJtagSource) and the
// receive checks both read it.
#include <array>
#include <cstdint>
#include <string_view>

#include "shell/catalogue_keys.h"
#include "shell/settings.h"

namespace tevarro {

enum class JtagSource : std::uint8_t { RamTable, FlashTable, Frame, Eeprom, File };

// The page a received source is shown on.
enum class JtagConsumer : std::uint8_t { None, Tuning, Picture, Eeprom };

struct JtagSourcePreset {
  JtagSource source;
  bool Settings::*chosen;  // the settings key that holds the choice
  // The fields' presets; an empty address leaves both fields as they are ("Archivo").
  std::string_view address;
  bool address_is_flash2_start;
  std::string_view length;
  std::string_view length_with_2000_channels;  // the RAM table is longer for 2000 channels
  // What a receive accepts: first and last address, a start inside flash 2, the least length,
  // and an end the range may not pass (0: none).
  std::uint64_t lowest_address;
  std::uint64_t highest_address;
  bool inside_flash2;
  std::uint64_t least_length;
  std::uint64_t range_end;
  // A good receive.
  Key success;
  JtagConsumer consumer;
};

// In the group's order, which is also the order the settings file's keys are read in.
inline constexpr std::array<JtagSourcePreset, 5> kJtagSourcePresets = {{
    {JtagSource::RamTable, &Settings::UsarFirmJtagRamTable, "401289A0", false, "7600", "EC00", 0x40000000, 0x401FFFFF,
     false, 0x7600, 0, Key::FirmwareRead, JtagConsumer::Tuning},
    {JtagSource::FlashTable, &Settings::UsarFirmJtagFlashTable, "", true, "50000", "50000", 0, 0xFFFFFFFF, true,
     0x50000, 0, Key::FirmwareRead, JtagConsumer::Tuning},
    {JtagSource::Frame, &Settings::UsarFirmJtagImagen, "C00D0000", false, "98000", "98000", 0xC0000000, 0xFFFFFFFF,
     false, 0x98000, 0, Key::FirmwareRead, JtagConsumer::Picture},
    {JtagSource::Eeprom, &Settings::UsarFirmJtagEeprom, "00000000", false, "00800", "00800", 0, 0x7FF, false, 0,
     0x800, Key::EepromRead, JtagConsumer::Eeprom},
    {JtagSource::File, &Settings::UsarFirmJtagArchivo, "", false, "", "", 0, 0xFFFFFFFF, false, 0, 0,
     Key::FirmwareRead, JtagConsumer::None},
}};

const JtagSourcePreset& PresetOf(JtagSource source);

// Whether a receive of source may read length bytes from address (flash2: the channel-list chip).
bool ReceiveAccepted(JtagSource source, std::uint64_t address, std::uint64_t length, const FlashDefinition& flash2);

// The source the settings hold (the last one ticked wins; none ticked reads as "Archivo").
JtagSource CurrentJtagSource(const Settings& settings);
// Choosing a source: ticks it and fills the two fields with its presets.
void ChooseJtagSource(Settings& settings, JtagSource source);
// The stored choice as read: every ticked source is chosen in turn, in the read order, with its
// presets, and the last one stays ticked.
void ApplyJtagSourcePreset(Settings& settings);

}  // namespace tevarro
