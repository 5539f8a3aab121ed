// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/demo_tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "sim/decoder_memories.h"

namespace tevarro::sim {

namespace {

// Two constant lists, one of transponders and one of channels, are turned into the byte images of
// a flash chip and of a RAM table. The flash image has both tables, each a 68-byte header followed
// by fixed-size records; the RAM image has bare channel records. Both take their channel records
// from the same writer, so they agree byte for byte. Numbers wider than a byte go out most
// significant byte first. The record area must be zeroed before the records are written, since
// short names are not padded. The last function places both images in the decoder's memories.
struct DemoTransponder {
  std::uint32_t tuner_khz;  // transponder frequency minus the LNB oscillator
  std::uint16_t transponder_id;
  std::uint16_t network_id;
  std::uint8_t symbol_rate_index;  // into the shipped SR_Astra table: 0 = 27500, 1 = 22000
  std::uint8_t fec;                // 0 = 1/2 .. 5 = 8/9
  std::uint8_t flags;              // bit 0 22 kHz, bit 1 horizontal, bit 2 C band, bit 3 satellite B
};

// Low band (below 11.7 GHz, 9750 MHz oscillator, no tone) and high band (10600 MHz, tone on).
constexpr std::array<DemoTransponder, kDemoTransponderCount> kTransponders = {{
    {11362000 - 9750000, 1001, 1, 1, 2, 0x02},   // 11362 H
    {11597000 - 9750000, 1002, 1, 0, 2, 0x00},   // 11597 V
    {11778000 - 10600000, 1003, 1, 0, 1, 0x01},  // 11778 V
    {12074000 - 10600000, 1004, 1, 0, 2, 0x03},  // 12074 H
    {12188000 - 10600000, 2101, 2, 0, 1, 0x0B},  // 12188 H, satellite B
    {10971000 - 9750000, 2102, 2, 1, 4, 0x0A},   // 10971 H, satellite B
}};

// A channel refers to its transponder by position in kTransponders plus one, so reordering that
// list moves channels to another transponder. A status of 0xA5 reads as encryption system 0xA,
// active and parental.
struct DemoChannel {
  std::string_view name;
  std::uint8_t status;       // bit 0 parental, 1 favourite, 2 active; high nibble the encryption system
  std::uint8_t transponder;  // 1-based
  std::uint16_t sid, vpid, apid, vecm, aecm, pcr;
};

// Marks a PID the channel does not have: radio channels have no video PID and take the audio PID
// as pcr. The ECM fields use 0 for none instead.
constexpr std::uint16_t kNone = 0xFFFF;

// The array size comes from kDemoChannelCount, which also goes into the flash header. An extra
// entry without raising it does not compile; a missing one would leave a blank channel that is
// still counted.
constexpr std::array<DemoChannel, kDemoChannelCount> kChannels = {{
    {"Canal Uno", 0x06, 1, 101, 160, 80, 0, 0, 160},
    {"Canal Dos", 0x04, 1, 102, 161, 81, 0, 0, 161},
    {"Noticias 24h", 0x06, 1, 103, 162, 82, 0, 0, 162},
    {"Deportes Plus", 0x24, 1, 104, 163, 83, 1700, 1701, 163},
    {"Cine Clasico", 0x44, 1, 105, 164, 84, 1710, 1711, 164},
    {"Infantil", 0x04, 1, 106, 165, 85, 0, 0, 165},
    {"Musica Viva", 0x04, 1, 107, 166, 86, 0, 0, 166},
    {"Documentales HD", 0x04, 1, 108, 167, 87, 0, 0, 167},
    {"Radio Centro", 0x04, 1, 151, kNone, 90, 0, 0, 90},
    {"Radio Clasica", 0x06, 1, 152, kNone, 91, 0, 0, 91},
    {"Telecine Estreno", 0xA5, 2, 201, 512, 650, 1800, 1801, 512},  // 16 characters, no terminator
    {"Telecine Accion", 0xA5, 2, 202, 513, 651, 1802, 1803, 513},
    {"Telecine Comedia", 0xA4, 2, 203, 514, 652, 1804, 1805, 514},
    {"Series Max", 0xA4, 2, 204, 515, 653, 1806, 1807, 515},
    {"Adultos Noche", 0xA5, 2, 205, 516, 654, 1808, 1809, 516},
    {"Viajes y Rutas", 0x04, 2, 206, 517, 655, 0, 0, 517},
    {"Cocina Hoy", 0x04, 2, 207, 518, 656, 0, 0, 518},
    {"Guia", 0x04, 2, 208, kNone, kNone, 0, 0, kNone},
    {"TV Regional", 0x06, 3, 301, 2001, 2002, 0, 0, 2001},
    {"TV Regional 2", 0x04, 3, 302, 2011, 2012, 0, 0, 2011},
    {"Canal Costa", 0x04, 3, 303, 2021, 2022, 0, 0, 2021},
    {"Canal Montana", 0x04, 3, 304, 2031, 2032, 0, 0, 2031},
    {"Parlamento", 0x04, 3, 305, 2041, 2042, 0, 0, 2041},
    {"Radio Regional", 0x04, 3, 351, kNone, 2052, 0, 0, 2052},
    {"Radio Joven", 0x04, 3, 352, kNone, 2062, 0, 0, 2062},
    {"Futbol Total", 0x24, 4, 401, 308, 256, 1900, 1901, 308},
    {"Futbol Total 2", 0x24, 4, 402, 309, 257, 1902, 1903, 309},
    {"Motor", 0x24, 4, 403, 310, 258, 1904, 1905, 310},
    {"Golf y Tenis", 0x24, 4, 404, 311, 259, 1906, 1907, 311},
    {"Toros", 0x26, 4, 405, 312, 260, 1908, 1909, 312},
    {"Caza y Pesca", 0x24, 4, 406, 313, 261, 1910, 1911, 313},
    {"Historia", 0x84, 4, 407, 314, 262, 1912, 1913, 314},
    {"Canal Ciencia", 0x84, 4, 408, 315, 263, 1914, 1915, 315},
    {"Euro News", 0x06, 5, 501, 1011, 1012, 0, 0, 1011},
    {"World Sport", 0x04, 5, 502, 1021, 1022, 0, 0, 1021},
    {"Musica Pop", 0x04, 5, 503, 1031, 1032, 0, 0, 1031},
    {"Musica Rock", 0x04, 5, 504, 1041, 1042, 0, 0, 1041},
    {"Canal Tienda", 0x04, 5, 505, 1051, 1052, 0, 0, 1051},
    {"Moda TV", 0x04, 5, 506, 1061, 1062, 0, 0, 1061},
    {"Radio Mundo", 0x04, 5, 551, kNone, 1072, 0, 0, 1072},
    {"Radio Jazz", 0x04, 5, 552, kNone, 1082, 0, 0, 1082},
    {"Cine Oro", 0x64, 6, 601, 1101, 1102, 2000, 2001, 1101},
    {"Cine Plata", 0x64, 6, 602, 1111, 1112, 2002, 2003, 1111},
    {"Aventura", 0x64, 6, 603, 1121, 1122, 2004, 2005, 1121},
    {"Naturaleza", 0x44, 6, 604, 1131, 1132, 2006, 2007, 1131},
    {"Ajedrez TV", 0x04, 6, 605, 1141, 1142, 0, 0, 1141},
    {"Radio Amanecer", 0x04, 6, 651, kNone, 1152, 0, 0, 1152},
    {"Prueba Tecnica", 0x08, 6, 699, 1161, 1162, 0, 0, 1161},
}};

// The tables hold room for the largest configuration: 2002 channels and 199 transponders.
constexpr std::size_t kChannelSlots = 2002;
// With its header the transponder table takes 68 + 199 * 12 = 2456 bytes, from 0x41230 up to
// 0x41BC8. The channel table takes 68 + 2002 * 30 = 60128, up to 0x3EAE0, and so stays within its
// 64 KiB section.
constexpr std::size_t kTransponderSlots = 199;

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

// The high half goes first, which keeps all four bytes in descending order of significance.
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, static_cast<std::uint16_t>(v >> 16));
  Put16(p + 2, static_cast<std::uint16_t>(v));
}

// Fills one 30-byte record at r. A name of 16 characters fills its field with no terminator and a
// longer one is cut; after a shorter one the bytes keep what was there, hence the zeroed buffers.
void PutChannel(std::uint8_t* r, const DemoChannel& c) {
  std::memcpy(r, c.name.data(), std::min<std::size_t>(c.name.size(), 16));
  r[16] = c.status;
  r[17] = c.transponder;
  Put16(r + 18, c.sid);
  Put16(r + 20, c.vpid);
  Put16(r + 22, c.apid);
  Put16(r + 24, c.vecm);
  Put16(r + 26, c.aecm);
  Put16(r + 28, c.pcr);
}

// A table header at position p: the signature at +32 and +48, the rest as a decoder leaves it.
void PutHeader(std::vector<std::uint8_t>& image, std::size_t p, const char* signature, std::uint16_t used) {
  std::uint8_t* h = image.data() + p;
  // Only a table at a section base gets these first 32 bytes. The channel table at 0x30000 does;
  // the transponder table at 0x41230 does not, and its first 32 bytes stay FF.
  if (p % 0x10000 == 0) {
    h[0] = 0x20;
    std::memset(h + 1, 0, 31);
  }
  std::memcpy(h + 32, signature, 3);
  // Clears +35 to +47, so it must come before the version and the count are written into that
  // range.
  std::memset(h + 35, 0, 13);
  h[35] = 0x01;  // format version
  Put16(h + 36, used);
  std::memcpy(h + 48, signature, 3);
  // Zeroes +51 to +67, which completes the 68 bytes; the records start right after.
  std::memset(h + 51, 0, 17);
}

}  // namespace

std::vector<std::uint8_t> DemoFlashTableImage() {
  std::vector<std::uint8_t> image(kDemoFlash2Size, 0xFF);
  // Before the transponder table, inside its section: the decoder's other settings.
  for (std::size_t i = 0x40000; i < kDemoTransponderTableAt; ++i) image[i] = static_cast<std::uint8_t>(i * 7);

  PutHeader(image, kDemoChannelTableAt, "TCS", kDemoChannelCount);
  std::uint8_t* channels = image.data() + kDemoChannelTableAt + 68;
  // All slots are cleared, not just the used ones, so the unused ones read as zero rather than as
  // erased flash.
  std::memset(channels, 0, kChannelSlots * 30);
  for (std::size_t i = 0; i < kChannels.size(); ++i) PutChannel(channels + i * 30, kChannels[i]);

  PutHeader(image, kDemoTransponderTableAt, "TPT", kDemoTransponderCount);
  std::uint8_t* transponders = image.data() + kDemoTransponderTableAt + 68;
  std::memset(transponders, 0, kTransponderSlots * 12);
  for (std::size_t i = 0; i < kTransponders.size(); ++i) {
    const auto& t = kTransponders[i];
    std::uint8_t* r = transponders + i * 12;
    // Stored in Hz: 1612000 kHz becomes 1612000000. The product fits 32 bits up to 4294967 kHz,
    // and the highest entry here is 1847000.
    Put32(r, t.tuner_khz * 1000);
    Put16(r + 4, t.transponder_id);
    Put16(r + 6, t.network_id);
    // The number of channels on this transponder, counted from the list so that it follows any
    // change there; i + 1 matches the 1-based reference. The first transponder gets 10.
    r[8] = static_cast<std::uint8_t>(std::count_if(kChannels.begin(), kChannels.end(), [&](const DemoChannel& c) {
      return c.transponder == i + 1;
    }));
    r[9] = t.symbol_rate_index;
    r[10] = t.fec;
    r[11] = t.flags;
  }
  return image;
}

// There is no header, so channel i starts at i * 30. The 48 records take 1440 of the 30208 bytes
// and the rest stays zero.
std::vector<std::uint8_t> DemoRamTableImage() {
  std::vector<std::uint8_t> table(0x7600, 0);
  for (std::size_t i = 0; i < kChannels.size(); ++i) PutChannel(table.data() + i * 30, kChannels[i]);
  return table;
}

void FillDemoTables(DecoderMemories& m) {
  m.flash2 = DemoFlashTableImage();
  // The RAM is sized and cleared first, because assign would wipe a table already copied in. The
  // table then lies at offset 0x1289A0 and ends at 0x12FFA0, inside the 2 MiB.
  m.ram.assign(kDemoRamSize, 0);
  auto table = DemoRamTableImage();
  std::copy(table.begin(), table.end(), m.ram.begin() + (kDemoRamTableAddress - kDemoRamBase));
}

}  // namespace tevarro::sim
