// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Recibir" and "Enviar" of the "Firmware (JTag)" page: a block of target memory received as a RAM
// or flash channel table, a captured frame, the EEPROM or a file, and a table, the EEPROM or a
// file sent back, each checked, reported in the status and handed to its consumer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/capture_state.h"
#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_image.h"
#include "jtag/jtag_fields.h"
#include "jtag/jtag_service.h"
#include "shell/catalogue_keys.h"
#include "shell/file_dialogs.h"
#include "shell/observable.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"

namespace tevarro {

// The page a received source is shown on.
enum class JtagConsumer { Tuning, Picture, Eeprom };

struct JtagTransferDeps {
  JtagService& jtag;
  PortAccess& port;
  Settings& settings;
  const MessageCatalogue& catalogue;
  LogView& log;
  DialogHost& dialogs;
  RepaintHost& repaint;
  WorkTabs& tabs;
  SharedFileDialogs& file_dialogs;
  TuningTables& tables;
  TuningTab& tuning_tab;
  CaptureState& capture;
  EepromImage& eeprom_image;
  EepromFields& eeprom_fields;
};

// What a transfer ended with, for the command line.
struct JtagTransferResult {
  bool done = false;             // every byte was transferred and the data taken
  std::uint64_t transferred = 0;
};

class JtagTransfers {
 public:
  explicit JtagTransfers(JtagTransferDeps deps) : d_(deps) {}

  // "Recibir" for the source the page has selected.
  JtagTransferResult Receive(JtagSource source);
  // "Enviar"; with "Imagen capturada" it does nothing.
  JtagTransferResult Send(JtagSource source);

  // The errors counted since the last transfer started (" Errores :").
  int ErrorCount() const { return error_count_; }
  // A received source asks for its page to be shown.
  Signal<JtagConsumer> show_page;

 private:
  bool CheckReceive(JtagSource source, std::int64_t a, std::int64_t l) const;
  void TakeReceived(JtagSource source, std::uint32_t a, std::uint64_t l, const std::vector<std::uint8_t>& buffer,
                    std::uint64_t n, const std::string& file, bool& taken);
  void StartStatus(Key task, std::uint32_t address, std::uint64_t maximum);
  void ClearStatus();
  void CountError();
  // After a send: the address reached, then the success or the first address not sent.
  bool ReportSend(std::uint32_t a, std::uint64_t done, std::uint64_t count);
  // The port opened for a send of l bytes to the page's address (negative: 0), the status started,
  // `program` run with the address as typed and as used, and its count of bytes written reported.
  JtagTransferResult SendToPageAddress(std::uint64_t l,
                                       const std::function<std::uint64_t(std::int64_t a, std::uint32_t address)>& program);
  JtagTransferResult SendRamTable();
  JtagTransferResult SendFlashTable();
  JtagTransferResult SendEeprom();
  JtagTransferResult SendFile();

  JtagTransferDeps d_;
  int error_count_ = 0;
};

}  // namespace tevarro
