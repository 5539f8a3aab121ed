// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entries of every fixed list of the configuration page and of the other lists whose index the
// settings file keeps, with the value each entry stands for. An entry whose text comes from the
// message catalogue names its key; the others are fixed literals.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/catalogue_keys.h"
#include "shell/serial_parameters.h"

namespace tevarro {

// Whether index selects an entry of list (-1 and indexes past the end select none).
template <class List>
bool ValidIndex(int index, const List& list) {
  return index >= 0 && index < static_cast<int>(list.size());
}

// index when it selects an entry of list, else -1 (none).
template <class List>
int IndexOrNone(int index, const List& list) {
  return ValidIndex(index, list) ? index : -1;
}

// No catalogue key: the entry's text is fixed.
inline constexpr std::optional<Key> kFixedText;

struct SpeedEntry {
  std::string_view text;
  int baud;
};
inline constexpr std::array<SpeedEntry, 13> kSpeedEntries = {{
    {"110", 110},     {"300", 300},     {"600", 600},     {"1200", 1200},   {"2400", 2400},
    {"4800", 4800},   {"9600", 9600},   {"14400", 14400}, {"19200", 19200}, {"38400", 38400},
    {"56000", 56000}, {"57600", 57600}, {"115200", 115200},
}};

struct DataBitsEntry {
  std::string_view text;
  int bits;
};
inline constexpr std::array<DataBitsEntry, 3> kDataBitsEntries = {{{"6", 6}, {"7", 7}, {"8", 8}}};

struct ParityEntry {
  std::string_view text;
  std::optional<Key> catalogue_key;
  Parity parity;
};
inline constexpr std::array<ParityEntry, 5> kParityEntries = {{
    {"Ninguna", Key::ParityNone, Parity::None},
    {"Par", Key::ParityEven, Parity::Even},
    {"Impar", Key::ParityOdd, Parity::Odd},
    {"Marca", Key::ParityMark, Parity::Mark},
    {"Espacio", Key::ParitySpace, Parity::Space},
}};

struct StopBitsEntry {
  std::string_view text;
  int bits;
};
inline constexpr std::array<StopBitsEntry, 2> kStopBitsEntries = {{{"1", 1}, {"2", 2}}};

struct FlowEntry {
  std::string_view text;
  std::optional<Key> catalogue_key;
  FlowControl flow;
};
inline constexpr std::array<FlowEntry, 3> kFlowEntries = {{
    {"Ninguno", Key::FlowNone, FlowControl::None},
    {"Software", kFixedText, FlowControl::Software},
    {"Hardware", kFixedText, FlowControl::Hardware},
}};

struct ParallelRangeEntry {
  std::string_view text;
  std::uint16_t base;
};
inline constexpr std::array<ParallelRangeEntry, 4> kParallelRanges = {{
    {"278-27F, 678-67A", 0x278},
    {"378-37F, 778-77A", 0x378},
    {"3BC-3C3, 7BC-7BE", 0x3BC},
    {"A068-A06F, A468-A46F", 0xA068},
}};

// "Posición TCS :" and "Posición TPT :": offsets in steps of 0x10000, at least five digits.
inline constexpr std::array<std::string_view, 32> kTablePositions = {
    "00000",  "10000",  "20000",  "30000",  "40000",  "50000",  "60000",  "70000",
    "80000",  "90000",  "A0000",  "B0000",  "C0000",  "D0000",  "E0000",  "F0000",
    "100000", "110000", "120000", "130000", "140000", "150000", "160000", "170000",
    "180000", "190000", "1A0000", "1B0000", "1C0000", "1D0000", "1E0000", "1F0000",
};

struct CountEntry {
  std::string_view text;
  int row_count;  // grid rows, heading row included
};
// The 2000-channel grid has 2003 rows, not 2001: the decoder's table holds slots up to 2002.
inline constexpr std::array<CountEntry, 2> kChannelCounts = {{{"1000", 1000}, {"2000", 2003}}};
inline constexpr std::array<CountEntry, 2> kTransponderCounts = {{{"100", 100}, {"200", 200}}};

inline constexpr std::array<std::string_view, 5> kTrapAddresses = {"40010000", "C0010000", "40030000", "C0302900",
                                                                   "C0310000"};
inline constexpr std::array<std::string_view, 2> kFlashStartAddresses = {"60000000", "7FE00000"};

struct CaptureSizeEntry {
  std::string_view text;  // width in characters 1 to 3, height in characters 7 to 9
};
inline constexpr std::array<CaptureSizeEntry, 5> kCaptureSizes = {
    {{"352 x 576"}, {"528 x 576"}, {"544 x 576"}, {"704 x 576"}, {"720 x 576"}}};

// Target addresses of the "Firmware (Paralelo+Serie)" page (setting FirmDireccion).
inline constexpr std::array<std::string_view, 4> kFirmwareAddresses = {"7FE00000", "7FF80000", "FFF90000",
                                                                       "FFF82000"};

// Pages of the main window, in tab order (setting PestañaActiva).
inline constexpr int kPageCount = 8;

// The track bars whose values the settings file keeps.
enum class TrackBarId {
  RetardoBusy,
  RetardoStrobe,
  RetardoNegociacion1,
  RetardoNegociacion2,
  RetardoNegociacion3,
  RetardoNegociacion4,
  RetardoApertura1,
  RetardoApertura2,
  RetardoClausura1,
  RetardoClausura2,
  RetardoComienzo,
  RetardoVerificacion,
  RetardoEntreBytes,
  DuracionTCK,
  WStartBits,
  CalidadJPEG,
};
inline constexpr int kTrackBarCount = 16;

struct TrackBarEntry {
  TrackBarId id;
  std::string_view key;  // settings key
  Key label_key;
  std::optional<Key> unit_key;  // "ms" or "ciclos", kFixedText for none
  int min;
  int max;
};
// Parallel-port rows top to bottom, then the JTAG and picture groups.
inline constexpr std::array<TrackBarEntry, kTrackBarCount> kTrackBars = {{
    {TrackBarId::RetardoBusy, "RetardoBusy", Key::BusyDelayCaption, Key::MillisecondsUnit, 50, 700},
    {TrackBarId::RetardoStrobe, "RetardoStrobe", Key::StrobeDelayCaption, Key::CyclesUnit, 1, 100},
    {TrackBarId::RetardoNegociacion1, "RetardoNegociacion1", Key::Negotiation1DelayCaption, Key::CyclesUnit, 1, 100},
    {TrackBarId::RetardoNegociacion2, "RetardoNegociacion2", Key::Negotiation2DelayCaption, Key::MillisecondsUnit, 200, 1000},
    {TrackBarId::RetardoNegociacion3, "RetardoNegociacion3", Key::Negotiation3DelayCaption, Key::MillisecondsUnit, 200, 1000},
    {TrackBarId::RetardoNegociacion4, "RetardoNegociacion4", Key::Negotiation4DelayCaption, Key::CyclesUnit, 1, 100},
    {TrackBarId::RetardoApertura1, "RetardoApertura1", Key::Opening1DelayCaption, Key::MillisecondsUnit, 50, 700},
    {TrackBarId::RetardoApertura2, "RetardoApertura2", Key::Opening2DelayCaption, Key::MillisecondsUnit, 50, 700},
    {TrackBarId::RetardoClausura1, "RetardoClausura1", Key::Closing1DelayCaption, Key::MillisecondsUnit, 200, 1000},
    {TrackBarId::RetardoClausura2, "RetardoClausura2", Key::Closing2DelayCaption, Key::MillisecondsUnit, 200, 1000},
    {TrackBarId::RetardoComienzo, "RetardoComienzo", Key::StartDelayCaption, Key::MillisecondsUnit, 200, 5000},
    {TrackBarId::RetardoVerificacion, "RetardoVerificacion", Key::VerifyDelayCaption, Key::MillisecondsUnit, 200, 2000},
    {TrackBarId::RetardoEntreBytes, "RetardoEntreBytes", Key::ByteDelayCaption, Key::CyclesUnit, 0, 10000},
    {TrackBarId::DuracionTCK, "DuracionTCK", Key::TckDurationCaption, Key::CyclesUnit, 0, 1000},
    {TrackBarId::WStartBits, "WStartBits", Key::WaitStartBitsCaption, kFixedText, 3, 2048},
    {TrackBarId::CalidadJPEG, "CalidadJPEG", Key::JpegQualityCaption, kFixedText, 1, 100},
}};

constexpr const TrackBarEntry& TrackBar(TrackBarId id) { return kTrackBars[static_cast<std::size_t>(id)]; }
struct Settings;
// The value settings hold for a track bar.
int TrackValueIn(TrackBarId id, Settings& settings);

}  // namespace tevarro
