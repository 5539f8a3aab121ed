// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Recibir" and "Enviar" of the "Firmware (JTag)" page: a block of target memory received as a RAM
// or flash channel table, a captured frame, the EEPROM or a file, and a table, the EEPROM or a
// file sent back, each checked, reported in the status and handed over to the page that takes it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jtag/jtag_requests.h"
#include "jtag/jtag_service.h"
#include "jtag/received_data.h"
#include "shell/file_dialogs.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"

namespace tevarro {

struct JtagTransferDeps {
  JtagService& jtag;
  PortAccess& port;
  const Settings& settings;
  const MessageCatalogue& catalogue;  // the file dialogs' filters
  LogView& log;                       // JtagLog
  LogView& checksum_log;              // EepromLog: the firmware checksum block's twenty values
  SharedFileDialogs& file_dialogs;
  ReceivedData& received;
  SendData& to_send;
};

class JtagTransfers {
 public:
  explicit JtagTransfers(JtagTransferDeps deps) : d_(deps) {}

  // "Recibir": the request's range read and, when it all arrived (and, read twice, both reads
  // agree), handed over to its page or written to its file.
  JtagReceiveResult Receive(const JtagReceiveRequest& request, OperationContext& ctx);
  // "Enviar"; with "Imagen capturada" it does nothing.
  JtagSendResult Send(const JtagSendRequest& request, OperationContext& ctx);

  // The page's requests, from its fields (the address and length lists) and for "Archivo" the
  // file its dialog gives; nothing when the dialog is cancelled.
  std::optional<JtagReceiveRequest> ReceiveRequestFromPage(JtagSource source, bool read_twice);
  std::optional<JtagSendRequest> SendRequestFromPage(JtagSource source);

  // The errors counted since the last transfer started (" Errores :").
  int ErrorCount() const { return error_count_; }
  // A received source asks for its page to be shown.
  Signal<JtagConsumer> show_page;
  // A send that started ended (refusals of its range and file included; not one refused while
  // the links were busy): what it was asked and how it ended.
  Signal<const JtagSendRequest&, const JtagSendResult&> sent;

 private:
  // Where a send went, for the words of a stop.
  enum class Area : std::uint8_t { Memory, Flash };

  void ReceiveOnPort(const JtagReceiveRequest& request, OperationContext& ctx, JtagReceiveResult& r);
  bool Take(const JtagReceiveRequest& request, std::uint32_t a, std::span<const std::uint8_t> bytes,
            OperationContext& ctx, JtagReceiveResult& r);
  // Logs "Abriendo LPT1", takes the port permission (refused: reported), runs work, logs
  // "Cerrando LPT1" and gives the permission back.
  void OnPort(OperationContext& ctx, Result& r, const std::function<void()>& work);
  void StartStatus(Key task, std::uint32_t address, std::uint64_t maximum, OperationContext& ctx);
  void ClearStatus();
  void CountError();
  // After a send: the address reached, then the success, the first address not sent, the
  // blocks left unwritten, or (a stop) what was and was not written.
  void ReportSend(std::uint32_t a, std::uint64_t done, std::uint64_t count, Outcome ended, Area area,
                  OperationContext& ctx, JtagSendResult& r);
  // Programs count bytes of data at a into the chip holding a.
  FlashProgramResult Program(int chip, std::uint32_t a, const std::vector<std::uint8_t>& data, FlashVariant variant,
                             const JtagSendRequest& request, OperationContext& ctx);
  // The confirmation before count bytes go to a (the EEPROM from offset a for JTAG EEPROM
  // sends); false (outcome Cancelled) when it is declined. A send inside a composed job is not
  // asked about: the job asked for all of it.
  bool ConfirmSend(const JtagSendRequest& rq, std::uint64_t a, std::uint64_t count, WriteSource source,
                   OperationContext& ctx, JtagSendResult& r);
  // A plain RAM write that would run into a flash chip: the words for the refusal.
  std::optional<Message> RamRangeRefusal(std::uint64_t a, std::uint64_t count) const;
  void SendRamTable(const JtagSendRequest& request, OperationContext& ctx, JtagSendResult& r);
  void SendFlashTable(const JtagSendRequest& request, OperationContext& ctx, JtagSendResult& r);
  void SendEeprom(const JtagSendRequest& request, OperationContext& ctx, JtagSendResult& r);
  // Reads the whole EEPROM and has it kept before a write over it; false (said) when either failed.
  bool KeepEepromBackup(OperationContext& ctx, JtagSendResult& r);
  void SendFile(const JtagSendRequest& request, OperationContext& ctx, JtagSendResult& r);

  JtagTransferDeps d_;
  int error_count_ = 0;
};

}  // namespace tevarro
