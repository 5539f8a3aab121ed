// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Effects of configuration changes that other subsystems carry out. The configuration rules call
// these at once when a value changes (and during LoadSettings / RestoreDefaultSettings).
#include <cstdint>
#include <string>

namespace tevarro {

class ConfigurationListener {
 public:
  virtual ~ConfigurationListener() = default;
  // The six serial parameters changed; the port name changed when reopen is true.
  virtual void SerialSettingsChanged(bool reopen) { (void)reopen; }
  // The user picked a serial port (listed or typed); name_changed when it is another one.
  virtual void SerialPortChosen(bool name_changed) { (void)name_changed; }
  // The channel grid now has row_count rows (heading row included): 1000 or 2003.
  virtual void ChannelCountChanged(int row_count) { (void)row_count; }
  // The transponder grid now has row_count rows: 100 or 200.
  virtual void TransponderCountChanged(int row_count) { (void)row_count; }
  // Every SAT cell that reads from exactly must now read to (satellite A, then B).
  virtual void SatelliteRenamed(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
  }
  // The SymbolRateTable was reloaded.
  virtual void SymbolRatesChanged() {}
  // A language was loaded: captions, list entries and headings take the catalogue's texts.
  virtual void LanguageChanged() {}
  // The capture size or display format changed (takes effect at the next decoding).
  virtual void CaptureSettingsChanged() {}
  // ParallelBase was set (load, defaults, a choice); the next parallel operation uses it.
  virtual void ParallelBaseChanged(std::uint16_t base) { (void)base; }
  // The way the parallel port is reached (AccesoParalelo) was chosen again.
  virtual void ParallelAccessChanged() {}
};

}  // namespace tevarro
