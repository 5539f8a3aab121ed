// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The session owns the state of every subsystem, the settings and the host interfaces. Each
// host's main creates one; a test creates a fresh one. There are no other globals.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_state.h"
#include "eeprom/eeprom_editor.h"
#include "eeprom/eeprom_fields.h"
#include "eeprom/eeprom_guarded_write.h"
#include "eeprom/eeprom_files.h"
#include "eeprom/eeprom_image.h"
#include "eeprom/eeprom_transfer.h"
#include "parallel/port_io.h"
#include "serial/serial_device_probe.h"
#include "serial/serial_link.h"
#include "serial/serial_port.h"
#include "serial/serial_port_controller.h"
#include "serial/terminal.h"
#include "shell/busy.h"
#include "shell/configuration.h"
#include "shell/data_dir.h"
#include "shell/decisions.h"
#include "shell/file_dialogs.h"
#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/message_catalogue.h"
#include "shell/operation.h"
#include "shell/settings.h"
#include "shell/silent_dialogs.h"
#include "shell/stop.h"
#include "shell/timer.h"
#include "shell/work_tabs.h"
#include "tuning/tuning_tab.h"
#include "tuning/tuning_tables.h"
#include "parallel/absent_port_io.h"
#include "parallel/firmware_upload.h"
#include "parallel/port_access.h"
#include "parallel/port_check.h"
#include "jtag/jtag_service.h"
#include "jtag/jtag_transfers.h"
#include "jtag/trap_image.h"
#include "session/jtag_hand_over.h"
#include "session/unsaved_work.h"
#include "workshop/backup_job.h"
#include "workshop/job_record.h"
#include "workshop/restore_job.h"
#include "workshop/serial_eeprom.h"
#include "workshop/wall_clock.h"

namespace tevarro {

// What a host hands to the session. The session does not own these.
struct HostServices {
  DialogHost* dialogs = nullptr;
  RepaintHost* repaint = nullptr;
  TimerFactory* timers = nullptr;
  Clock* clock = nullptr;
  SerialPort* serial_port = nullptr;  // may be null: a host that never talks to the decoder
  PortIo* port_io = nullptr;
  // Who answers the operations' questions; null: nobody (every question gets its safe answer:
  // abort, do not erase, the first section).
  Decisions* decisions = nullptr;
  // The host's way to stop a long operation (a stop button, a signal); null: none.
  const StopRequest* stop = nullptr;
  // What the system says of a serial device without opening it (the bench doctor); null: nothing,
  // and the port's own open tells what it can.
  SerialDeviceProbe* serial_probe = nullptr;
};

// How a session starts.
struct StartOptions {
  // Open the configured serial port (the windowed program, the commands that talk to the
  // decoder); an offline start only reads and applies the settings.
  bool open_serial_port = true;
  // The serial ports present; unset: those the host's serial port lists (none without one).
  std::optional<std::vector<SerialPortInfo>> ports;
  // The ports are the simulated decoder's (the demonstration): the stored device is kept as it is.
  bool simulated_ports = false;
};

// An offline start: settings read and applied, no port opened.
inline StartOptions OfflineStart(std::optional<std::vector<SerialPortInfo>> ports = std::nullopt) {
  StartOptions options;
  options.open_serial_port = false;
  options.ports = std::move(ports);
  return options;
}

class Session {
 public:
  // Every host service but serial_port must be set.
  Session(HostServices host, DataFolders folders);

  // The start sequence: the settings file read, the lists built, the language loaded, every
  // setting applied and, unless offline, the configured serial port opened (a failure is shown
  // and the program goes on without it).
  void Start(const StartOptions& options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  HostServices host;
  // The folder the session writes to (settings, history, backups), ending with the separator;
  // what it reads may also come from the shipped folder beneath it.
  std::string data_dir;
  DataFolders data_folders;

  Settings settings;
  MessageCatalogue catalogue;
  // Who holds the decoder's links; the work tabs follow it.
  BusyToken busy;
  WorkTabs work_tabs;
  SharedFileDialogs file_dialogs;

  LogView eeprom_log{&catalogue};
  LogView terminal_log{&catalogue};
  LogView firmware_log{&catalogue};
  LogView jtag_log{&catalogue};

  // What an operation started by a page or a command runs with.
  OperationContext Context();
  Decisions& decisions() { return host.decisions != nullptr ? *host.decisions : silent_decisions_; }
  const StopRequest& stop() const { return host.stop != nullptr ? *host.stop : never_stop_; }

  // -- shell (settings and configuration rules)
  // The configuration page's rules; LoadSettings at start, SaveSettings at close.
  Configuration configuration;
  // -- serial link and terminal
  // Opens and reopens the port as the configuration changes.
  SerialPortController serial_port_controller;
  // Installs itself as the port's receive handler.
  SerialLink serial_link;
  Terminal terminal;
  // -- eeprom
  // The EEPROM image both editors show, its interpreted fields, its transfers and files.
  EepromImage eeprom_image;
  EepromFields eeprom_fields;
  EepromTransfer eeprom_transfer;
  EepromFiles eeprom_files;
  // The hex editor's marks, history, compare and find.
  EepromEditor eeprom_editor;
  // "Enviar": refused for an image with nothing of the decoder's, confirmed, and preceded by a
  // backup of the decoder's EEPROM in backups/.
  EepromGuardedWrite eeprom_write;
  // -- tuning tables
  // MemoryImage with the channel and transponder tables shown on "Sintonización", and the tab's
  // file commands; told of the channel/transponder counts, satellite names and symbol rates.
  TuningTables tuning_tables;
  TuningTab tuning_tab;
  // -- capture
  // The picture last decoded (JTAG frame read or "Leer archivo...") and its displayed form.
  CaptureState capture;
  // -- parallel port
  // Stands in for host.port_io when a host gives none: every parallel operation is refused.
  AbsentPortIo absent_port;
  // Register access over the chosen backend, at ParallelBase (kept up to date from the
  // configuration's changes).
  PortAccess parallel_port;
  // The channel list "Tabla canales FLASH" uploads: the tuning tables, rebuilt as a flash image.
  struct TuningChannelList final : ChannelListSource {
    explicit TuningChannelList(TuningTables& t) : tables(t) {}
    State ChannelListState() const override {
      if (!tables.image.TableImageLoaded) return State::NothingLoaded;
      return tables.image.RamTableMode ? State::RamTable : State::FlashTable;
    }
    std::vector<std::uint8_t> BuildFlashImageBytes() override {
      tables.BuildFlashImage();
      const auto bytes = tables.image.Bytes();
      return {bytes.begin(), bytes.end()};
    }
    TuningTables& tables;
  } channel_list{tuning_tables};
  // "Enviar" and "Comprobar LPT" of the "Firmware (Paralelo+Serie)" page.
  FirmwareUpload firmware_upload;
  ParallelPortCheck port_check;
  // -- jtag
  // Stands in for host.repaint when a host gives none (the progress is then only in the models).
  struct NoRepaint final : RepaintHost {
    void ShowProgressNow() override {}
  } no_repaint;
  // trap.bin as real hardware needs it, in the program's folder (set by the host) or beside
  // DataDir; a host on the simulated decoder hands the JTAG service the simulator's source instead.
  TrapFileSource trap_file;
  // The driver stack and the operations of "Firmware (JTag)", over parallel_port, logging in
  // jtag_log.
  JtagService jtag;
  // What "Recibir" hands to the tables, the picture and the EEPROM page, and what "Enviar" takes.
  JtagHandOver jtag_hand_over;
  // "Recibir" and "Enviar": target memory to and from the tables, the picture, the EEPROM, files.
  JtagTransfers jtag_transfers;
  // -- the window's data holders with work not yet saved or sent
  UnsavedWork unsaved{UnsavedWorkDeps{eeprom_editor, tuning_tables, tuning_tab, capture}};
  // -- workshop
  // The date and time of the workshop record and of backup sets.
  SystemWallClock wall_clock;
  // jobs.log: every operation that wrote to a decoder, fed from their completions.
  JobRecord job_record;
  // The backup's EEPROM over the serial link, through the EEPROM page's transfer.
  TransferSerialEeprom serial_eeprom{eeprom_transfer, eeprom_image};
  // "Copia de seguridad..." and "Restaurar copia..." of the JTAG page.
  BackupJob backup;
  RestoreJob restore;

 private:
  // Appends the line to jobs.log; a failure is shown, the operation itself is over.
  void RecordJob(const JobLine& line);

  SilentDecisions silent_decisions_;
  NeverStop never_stop_;
};

}  // namespace tevarro
