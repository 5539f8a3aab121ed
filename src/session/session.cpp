// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/session.h"

#include <ctime>
#include "workshop/job_lines.h"

namespace tevarro {

Session::Session(HostServices host_services, DataFolders folders)
    : host(host_services),
      data_dir(folders.user_dir()),
      data_folders(std::move(folders)),
      file_dialogs(*host.dialogs, settings),
      configuration(settings, catalogue, data_folders),
      serial_port_controller(host.serial_port, configuration, *host.dialogs),
      serial_link(SerialLinkDeps{host.serial_port, *host.timers, *host.dialogs, busy}),
      terminal(serial_link, terminal_log),
      eeprom_fields(eeprom_image, settings, catalogue),
      eeprom_transfer(EepromTransferDeps{serial_link, eeprom_image, eeprom_fields, eeprom_log, terminal_log,
                                         *host.clock}),
      eeprom_files(eeprom_image, eeprom_fields, file_dialogs, *host.dialogs, decisions(), catalogue),
      eeprom_editor(EepromEditorDeps{eeprom_image, eeprom_fields, eeprom_files, eeprom_transfer, file_dialogs,
                                     *host.dialogs, catalogue}),
      eeprom_write(EepromGuardedWriteDeps{eeprom_transfer, eeprom_image, eeprom_editor, eeprom_log,
                                          data_dir + "backups/",
                                          [] { return static_cast<std::int64_t>(std::time(nullptr)); }}),
      tuning_tables(settings, *host.dialogs),
      tuning_tab(tuning_tables, settings, catalogue, *host.dialogs, file_dialogs, work_tabs),
      capture(settings, catalogue, *host.dialogs, file_dialogs),
      parallel_port(host.port_io ? *host.port_io : absent_port, *host.clock),
      firmware_upload(FirmwareUploadDeps{serial_link, parallel_port, settings, firmware_log, terminal_log,
                                         file_dialogs, catalogue, channel_list}),
      port_check(serial_link, firmware_log),
      trap_file(std::string(), data_dir),
      jtag(JtagServiceDeps{parallel_port, settings, jtag_log, host.repaint ? *host.repaint : no_repaint}),
      jtag_hand_over(tuning_tables, tuning_tab, capture, eeprom_image, eeprom_fields),
      jtag_transfers(JtagTransferDeps{jtag, parallel_port, settings, catalogue, jtag_log, eeprom_log, file_dialogs,
                                      jtag_hand_over, jtag_hand_over}),
      job_record(data_folders, wall_clock),
      backup(BackupJobDeps{jtag, jtag_transfers, settings, jtag_log, wall_clock}),
      restore(RestoreJobDeps{jtag, jtag_transfers, settings, jtag_log, wall_clock}) {
  // -- the pages follow the busy token: disabled while any operation holds the decoder's links.
  // A terminal command is the exception: the page stays usable while it waits, so that the next
  // line can be typed before the reply comes; other operations are refused meanwhile.
  busy.changed.Connect([this](BusyOwner holder) {
    if (holder == BusyOwner::None || holder == BusyOwner::Terminal) {
      work_tabs.EnableWorkTabs();
    } else {
      work_tabs.DisableWorkTabs();
    }
  });
  // -- tuning: which of several tables in an image to take is the host's question
  tuning_tables.decisions = &decisions();
  // -- serial port: opened, reopened and reconfigured as the configuration changes (the
  // controller follows it by itself)
  // -- serial link: the logs its kind table names
  serial_link.SetLog(LinkLog::Eeprom, &eeprom_log);
  serial_link.SetLog(LinkLog::Firmware, &firmware_log);
  serial_link.SetLog(LinkLog::Terminal, &terminal_log);
  // -- eeprom: the client of the read, write and verify routes
  eeprom_transfer.ConnectToLink();
  eeprom_fields.DecodeEepromFields();  // the erased image, until the first read or load
  // -- tuning tables: slot counts, satellite renames and symbol-rate reloads reach the tables
  configuration.channel_count_applied.Connect([this](int rows) { tuning_tables.ChannelCountChanged(rows); });
  configuration.transponder_count_applied.Connect([this](int rows) { tuning_tables.TransponderCountChanged(rows); });
  configuration.satellite_renamed.Connect(
      [this](const std::string& from, const std::string& to) { tuning_tables.SatelliteRenamed(from, to); });
  configuration.symbol_rates_loaded.Connect([this] { tuning_tables.SymbolRatesChanged(); });
  // -- parallel port: the base follows the "Paralelo" choice
  parallel_port.SetBase(settings.ParallelBase);
  configuration.parallel_base_applied.Connect([this](std::uint16_t base) { parallel_port.SetBase(base); });
  firmware_upload.ConnectToLink();
  port_check.ConnectToLink();
  // -- jtag: the user's trap.bin until a host on the simulated decoder says otherwise
  jtag.SetTrapSource(&trap_file);
  // -- unsaved work: what a send took to the decoder is no longer only here
  jtag_hand_over.SetEepromEditor(&eeprom_editor);
  jtag_hand_over.SetEepromBackups(&eeprom_write);
  jtag_transfers.sent.Connect([this](const JtagSendRequest& request, const JtagSendResult& result) {
    if (!result.ok() || request.data) return;
    if (request.source == JtagSource::Eeprom) jtag_hand_over.EepromSent(static_cast<std::uint32_t>(request.address), request.length);
    if (request.source == JtagSource::RamTable || request.source == JtagSource::FlashTable) tuning_tab.MarkSent();
    unsaved.Refresh();
  });
  firmware_upload.finished.Connect([this](const FirmwareUploadResult& result) {
    if (result.ok() && firmware_upload.source() == FirmwareSource::ChannelList) tuning_tab.MarkSent();
    unsaved.Refresh();
  });
  eeprom_image.rows_changed.Connect([this](int, int) { unsaved.Refresh(); });
  eeprom_editor.marks_changed.Connect([this] { unsaved.Refresh(); });
  tuning_tab.summary_changed.Connect([this] { unsaved.Refresh(); });
  tuning_tab.files_changed.Connect([this] { unsaved.Refresh(); });
  tuning_tab.edited.Connect([this] { unsaved.Refresh(); });
  capture.picture_changed.Connect([this] { unsaved.Refresh(); });
  // A table save disables and enables the work tabs around its write; every operation ends so.
  work_tabs.changed.Connect([this](bool) { unsaved.Refresh(); });
  // -- workshop: the writing operations' completions make the workshop record; those run inside a
  // composed job are the job's to record, in one line of its own
  backup.SetSerialEeprom(&serial_eeprom);
  jtag_transfers.sent.Connect([this](const JtagSendRequest& request, const JtagSendResult& result) {
    if (request.within == BusyOwner::None) RecordJob(JtagSendJobLine(request, result, settings));
  });
  jtag.chip_erased.Connect([this](const ChipEraseRequest& request, const Result& result) {
    if (request.within == BusyOwner::None) RecordJob(ChipEraseJobLine(request, result, settings));
  });
  eeprom_transfer.finished.Connect([this](const EepromTransferResult& result) {
    if (result.direction == EepromDirection::Write && result.ending != EepromEnding::NotStarted) {
      RecordJob(EepromWriteJobLine(result));
    }
  });
  firmware_upload.finished.Connect([this](const FirmwareUploadResult& result) {
    if (result.ending != UploadEnding::NotStarted) RecordJob(UploadJobLine(firmware_upload.last_request(), result));
  });
  restore.finished.Connect(
      [this](const RestoreRequest& request, const RestoreResult& result) { RecordJob(RestoreJobLine(request, result)); });
}

void Session::RecordJob(const JobLine& line) {
  Message error;
  if (!job_record.Append(line, error)) host.dialogs->ShowError(Message(OwnText::JobRecordUnwritable, {error}));
}

Session::~Session() = default;

OperationContext Session::Context() {
  return OperationContext{*host.dialogs, decisions(), host.repaint ? *host.repaint : no_repaint, stop(), *host.clock,
                          busy};
}

void Session::Start(const StartOptions& options) {
  std::vector<SerialPortInfo> ports;
  if (options.ports) {
    ports = *options.ports;
  } else if (host.serial_port != nullptr) {
    ports = host.serial_port->AvailablePorts();
  }
  configuration.KeepStoredPortPath(options.simulated_ports);
  configuration.LoadSettings(std::move(ports));
  // The JTAG page's stored source sets its address and length, whatever DirecJtag and LongJtag held.
  ApplyJtagSourcePreset(settings);
  if (options.open_serial_port && settings.Puerto >= 0) serial_port_controller.Open();
}

}  // namespace tevarro
