// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small table images built byte by byte for the tuning tests, a tables object to read them, and
// the tuning tab over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shell/file_dialogs.h"
#include "shell/message_catalogue.h"
#include "shell/work_tabs.h"
#include "sim/demo_tables.h"
#include "support/fakes.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"

namespace tevarro::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutSignature(Bytes& image, std::size_t p, const char* sig) {
  std::memcpy(image.data() + p + 32, sig, 3);
  std::memcpy(image.data() + p + 48, sig, 3);
}

inline void Put16(Bytes& image, std::size_t at, std::uint16_t v) {
  image[at] = static_cast<std::uint8_t>(v >> 8);
  image[at + 1] = static_cast<std::uint8_t>(v);
}

struct ChannelBytes {
  std::string name;
  std::uint8_t status = 0;
  std::uint8_t transponder = 0;
  std::uint16_t sid = 0, vpid = 0, apid = 0, vecm = 0, aecm = 0, pcr = 0;
};

inline void PutChannel(Bytes& image, std::size_t records, int slot, const ChannelBytes& c) {
  std::size_t r = records + static_cast<std::size_t>(slot - 1) * 30;
  std::memset(image.data() + r, 0, 16);
  std::memcpy(image.data() + r, c.name.data(), std::min<std::size_t>(16, c.name.size()));
  image[r + 16] = c.status;
  image[r + 17] = c.transponder;
  const std::uint16_t v[6] = {c.sid, c.vpid, c.apid, c.vecm, c.aecm, c.pcr};
  for (int i = 0; i < 6; ++i) Put16(image, r + 18 + 2 * static_cast<std::size_t>(i), v[i]);
}

struct TransponderBytes {
  std::uint32_t hz = 0;
  std::uint16_t id = 0, network = 0;
  std::uint8_t channels = 0, sr = 0, fec = 0, flags = 0;
};

inline void PutTransponder(Bytes& image, std::size_t records, int slot, const TransponderBytes& t) {
  std::size_t r = records + static_cast<std::size_t>(slot - 1) * 12;
  Put16(image, r, static_cast<std::uint16_t>(t.hz >> 16));
  Put16(image, r + 2, static_cast<std::uint16_t>(t.hz));
  Put16(image, r + 4, t.id);
  Put16(image, r + 6, t.network);
  image[r + 8] = t.channels;
  image[r + 9] = t.sr;
  image[r + 10] = t.fec;
  image[r + 11] = t.flags;
}

inline std::span<const std::uint8_t> Span(const Bytes& b) { return {b.data(), b.size()}; }

// A tables object over fresh settings (999 channel slots, 99 transponder slots, the Astra rates).
struct TablesFixture : ::testing::Test {
  Settings settings;
  FakeDialogs dialogs;
  TuningTables tables{settings, dialogs};

  TablesFixture() {
    settings.SymbolRateTable = {27500, 22000, 29700, 23500, 30000, 28000, 26000, 27000,
                                24500, 19000, 12000, 6111,  5632,  4340,  3000,  2000};
    settings.SatA = settings.RememberedSatA = "Astra";
    settings.SatB = settings.RememberedSatB = "Hispasat";
  }

  // An image of size bytes with a TCS table at tcs and a TPT table at tpt.
  static Bytes Image(std::size_t size, std::size_t tcs, std::size_t tpt) {
    Bytes image(size, 0);
    PutSignature(image, tcs, "TCS");
    PutSignature(image, tpt, "TPT");
    return image;
  }

  void Load(const Bytes& image) {
    tables.image.Assign(Span(image));
    tables.image.TableImageLoaded = true;
    ASSERT_EQ(tables.ParseFlashTables(tables.image.Bytes(), false), kParseOk);
  }

  const std::string& C(int slot, int field) { return tables.Channel(slot).fields[static_cast<std::size_t>(field)]; }
  const std::string& T(int slot, int field) {
    return tables.Transponder(slot).fields[static_cast<std::size_t>(field)];
  }
  // The names of channel slots 1..n, to check an order at a glance.
  std::vector<std::string> Names(int n) {
    std::vector<std::string> out;
    for (int s = 1; s <= n; ++s) out.push_back(C(s, kName));
    return out;
  }
};

// The tuning tab over those tables, with the demonstration flash table written to demo_path (not
// loaded yet).
struct TuningTabFixture : TablesFixture {
  MessageCatalogue catalogue;
  WorkTabs work_tabs;
  SharedFileDialogs file_dialogs{dialogs, settings};
  TuningTab tab{tables, settings, catalogue, dialogs, file_dialogs, work_tabs};
  TempDir dir;
  std::string demo_path = dir.str() + "demo.bin";

  TuningTabFixture() {
    auto demo = sim::DemoFlashTableImage();
    WriteFileBytes(demo_path, std::string(demo.begin(), demo.end()));
  }
};

}  // namespace tevarro::testing
