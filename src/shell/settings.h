// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values of the configuration page and of the other controls the settings file keeps.
// One instance lives in the session; every consumer reads the current value when it needs it.
// Member names follow the settings keys (hyphenated and accented keys are spelt as identifiers).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/message.h"

namespace tevarro {

// One flash chip as its definition file describes it.
struct FlashDefinition {
  std::string start_address = "60000000";  // 8 hex digits, read as a 32-bit address when used
  int type = 0;                            // index into the flash-type list, -1 for none
  int NumBlocks = 1;                       // 0..1024
  std::uint8_t ErasureMode = 0x30;
  std::array<std::uint32_t, 1025> block_offsets{};
  // Why the chip file was refused (empty when it was taken or there was none): a refused file
  // leaves the chip without blocks, and the operations that would use the chip say this instead.
  Message defect{};
};

struct Settings {
  // Window and dialog geometry.
  int Top = 0;
  int Left = 0;
  int WindowHeight = 657;
  int WindowWidth = 736;
  int Form2Width = 430;
  int Form2Height = 367;
  int Form3Width = 430;
  int Form3Height = 358;

  // Lists built at start-up from the list keys whose files exist (models: entry 0 is the custom
  // entry, the catalogue's Key::CustomModel).
  std::vector<std::string> serial_ports;  // device names, sorted
  std::vector<std::string> serial_port_descriptions;
  std::vector<std::string> serial_port_by_id;  // beside serial_ports; empty where a port has none
  std::vector<std::string> languages;
  std::vector<std::string> flash_chips;
  std::vector<std::string> models;
  std::vector<std::string> symbol_rate_files;

  // Selections: an index into the control's entries, -1 for none.
  int Idioma = 0;
  int Puerto = 0;
  int Velocidad = 6;
  int BitsDatos = 1;
  int ControlFlujo = 1;
  int FirmDireccion = 0;
  int Paridad = 2;
  int BitsParada = 0;
  int Paralelo = 1;
  int TCS = 0;
  int TPT = 1;
  int SR = 2;
  int NumCanales = 0;
  int NumTransp = 0;
  int Model = 0;
  int Tamano = 4;
  int PestanaActiva = 0;  // key "PestañaActiva"

  // Field texts.
  std::string DirecJtag = "7FE00000";
  std::string LongJtag = "50000";
  std::string TrapAdr = "40010000";
  std::string LnbLow = "9750";    // key "LNB-low"
  std::string LnbHigh = "10600";  // key "LNB-high"
  std::string SatA = "A";         // key "Sat-A"
  std::string SatB = "B";         // key "Sat-B"
  // The chosen serial device as a path (its /dev/serial/by-id name where it has one), kept beside
  // the Puerto index, which means whatever sorts there today. A key of our own; it wins over
  // Puerto when present.
  std::string PuertoRuta;
  std::string OpenDLgInitialDir;
  // How the parallel port is reached: "auto" (the ppdev device serving ParallelBase, else direct
  // register access), "direct", "ppdev" or "ppdev:/dev/parportN". A key of our own.
  std::string AccesoParalelo = "auto";
  std::string SaveDLgInitialDir;

  // Check boxes and choices.
  bool FirmComando1 = true;
  bool FirmComando2 = false;
  bool FirmComando3 = false;
  bool Fase1y2 = true;
  bool Checksum = true;
  bool Progreso = true;
  bool UsarFirmPsFlash = false;     // "Usar-firm-p+s-flash"
  bool UsarFirmPsArchivo = true;    // "Usar-firm-p+s-archivo"
  bool UsarFirmJtagRamTable = false;    // key "Usar-firm-jtag-flash": holds the RAM table choice
  bool UsarFirmJtagFlashTable = false;  // key "Usar-firm-jtag-ram": holds the FLASH table choice
  bool UsarFirmJtagImagen = false;  // "Usar-firm-jtag-imagen"
  bool UsarFirmJtagEeprom = false;  // "Usar-firm-jtag-eeprom"
  bool UsarFirmJtagArchivo = true;  // "Usar-firm-jtag-archivo"
  bool Formato4_3 = true;           // "Formato4:3"
  bool Formato16_9 = false;         // "Formato16:9"
  bool FormatoOriginal = false;
  bool VerificarJtag = true;
  bool ForzarJtag = false;
  bool AddFirmwareCRC = false;
  // Drain the JTAG debug link before every request, not only when its state is unknown: for a
  // target that needs it. A key of our own.
  bool VaciarEnlaceJtag = false;

  // Track-bar values, in the widths the program stores them.
  std::uint8_t RetardoStrobe = 10;
  std::uint8_t RetardoNegociacion1 = 10;
  std::int64_t RetardoNegociacion2 = 500;
  std::int64_t RetardoNegociacion3 = 500;
  std::uint8_t RetardoNegociacion4 = 10;
  std::int64_t RetardoApertura1 = 100;
  std::int64_t RetardoApertura2 = 100;
  std::int64_t RetardoClausura1 = 500;
  std::int64_t RetardoClausura2 = 500;
  std::int64_t RetardoBusy = 300;
  std::int64_t RetardoComienzo = 2000;
  std::int64_t RetardoVerificacion = 1000;
  std::int64_t RetardoEntreBytes = 0;
  std::int64_t DuracionTCK = 0;
  std::uint8_t CalidadJPEG = 100;
  std::int32_t WStartBits = 1024;

  // Values derived from the selections, kept up to date by the configuration rules.
  std::array<std::int32_t, 16> SymbolRateTable{};
  std::uint16_t ParallelBase = 0x378;
  int CaptureWidth = 720;
  int CaptureHeight = 576;
  int ChannelRowCount = 1000;     // rows of the channel grid, heading row included
  int TransponderRowCount = 100;  // rows of the transponder grid, heading row included
  std::string RememberedSatA = "A";  // names last written into the SAT column of the tuning grids
  std::string RememberedSatB = "B";
  FlashDefinition flash1{"7FE00000"};
  FlashDefinition flash2{"60000000"};
  bool flash_fields_locked = false;  // a decoder model is chosen
};

}  // namespace tevarro
