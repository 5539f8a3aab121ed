// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <string_view>

#include "sim/decoder_memories.h"
#include "sim/monitor_text.h"

namespace tevarro::sim {

namespace {

// A decoder configured for Spain: Spanish country and languages, two satellites (Astra 19.2E on
// the first LNB, Hispasat 30W on the second behind a DiSEqC switch), a serial number and valid
// check pairs. Areas the program does not interpret are erased (FF) or zero, as on real units.

void PutText(DecoderMemories& m, int address, std::string_view text) {
  std::memcpy(&m.eeprom[static_cast<std::size_t>(address)], text.data(), text.size());
}

void PutWord(DecoderMemories& m, int address, std::uint16_t value) {
  m.eeprom[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value >> 8);
  m.eeprom[static_cast<std::size_t>(address) + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// The check pair of the count bytes at address, stored at pair_address: the XOR of the bytes
// goes into the second byte, 255 minus it into the first.
void PutCheckPair(DecoderMemories& m, int address, int count, int pair_address) {
  std::uint8_t x = 0;
  for (int i = 0; i < count; ++i) x = static_cast<std::uint8_t>(x ^ m.eeprom[static_cast<std::size_t>(address + i)]);
  m.eeprom[static_cast<std::size_t>(pair_address)] = static_cast<std::uint8_t>(255 - x);
  m.eeprom[static_cast<std::size_t>(pair_address) + 1] = x;
}

void PutHex(DecoderMemories& m, int address, std::string_view hex) {
  for (std::size_t i = 0; 2 * i < hex.size(); ++i)
    m.eeprom[static_cast<std::size_t>(address) + i] = static_cast<std::uint8_t>(ParseMonitorHex(hex.substr(2 * i, 2)));
}

struct DemoSatellite {
  int base;
  std::string_view name;
  std::uint8_t band, antenna;
  std::uint16_t frequency;
  std::uint8_t symbol_rate_index, fec, polarity, tone;
  std::uint16_t lnb;
};

void PutSatellite(DecoderMemories& m, const DemoSatellite& s) {
  PutText(m, s.base, s.name);  // the rest of the name field stays zero
  m.eeprom[static_cast<std::size_t>(s.base) + 22] = s.band;
  m.eeprom[static_cast<std::size_t>(s.base) + 23] = s.antenna;
  PutWord(m, s.base + 26, s.frequency);
  m.eeprom[static_cast<std::size_t>(s.base) + 28] = s.symbol_rate_index;
  m.eeprom[static_cast<std::size_t>(s.base) + 29] = s.fec;
  m.eeprom[static_cast<std::size_t>(s.base) + 30] = s.polarity;
  m.eeprom[static_cast<std::size_t>(s.base) + 31] = s.tone;
  PutWord(m, s.base + 35, s.lnb);
}

}  // namespace

void FillDemoEeprom(DecoderMemories& m) {
  m.eeprom.fill(0xFF);
  // The low area holding the settings is zero where nothing is stored.
  std::memset(m.eeprom.data(), 0x00, 0x100);
  m.eeprom[0x000] = 0x5A;
  m.eeprom[0x001] = 0x01;

  PutText(m, 0x002, "ESP");
  PutCheckPair(m, 0x002, 3, 0x069);
  PutWord(m, 0x007, 0x000C);
  PutCheckPair(m, 0x007, 2, 0x06D);
  m.eeprom[0x009] = 23;  // software version

  PutSatellite(m, {0x00B, "ASTRA", 0, 0, 11778, 1, 2, 0, 0, 9750});
  PutSatellite(m, {0x030, "HISPASAT", 0, 1, 12012, 1, 2, 1, 1, 10600});

  PutWord(m, 0x055, 0x000C);
  PutCheckPair(m, 0x055, 2, 0x079);
  PutText(m, 0x057, "eng");
  PutCheckPair(m, 0x057, 3, 0x07B);
  PutText(m, 0x05B, "esl");
  PutCheckPair(m, 0x05B, 3, 0x07F);
  PutText(m, 0x05E, "esl");
  PutWord(m, 0x065, 7);  // last channel watched
  PutCheckPair(m, 0x065, 2, 0x08B);

  // Active sections "0 y 1", stored twice.
  PutHex(m, 0x08E, "00800080000000000000000002A7");
  PutHex(m, 0x09C, "00800080000000000000000002A7");
  PutHex(m, 0x0DE, "3B00060000000000");  // EPG languages: Spanish

  m.eeprom[0x403] = 0x82;  // luminosity "Media Alta"
  m.eeprom[0x406] = 0x00;  // PAL
  m.eeprom[0x418] = 0x00;  // starts in stand-by
  PutWord(m, 0x733, 0x0000);  // DiSEqC on
  PutText(m, 0x7D0, "34");
  PutText(m, 0x7D2, "000123456789");
}

}  // namespace tevarro::sim
