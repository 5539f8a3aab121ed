// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_transfers.h"

#include <algorithm>

#include "jtag/firmware_checksum.h"
#include "jtag/jtag_signals.h"
#include "shell/catalogue_keys.h"
#include "shell/hex.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

constexpr std::uint32_t kRamStart = 0x40000000;
constexpr std::uint32_t kRamTableEnd = 0x401FFFFF;
constexpr std::uint32_t kFrameStart = 0xC0000000;
constexpr std::uint64_t kRamTableLength = 0x7600;
constexpr std::uint64_t kFlashTableLength = 0x50000;
constexpr std::uint64_t kFrameLength = 0x98000;
constexpr std::uint64_t kEepromSize = 2048;

std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }

bool InChip(const FlashDefinition& chip, std::uint64_t a) {
  return FlashStart(chip) <= a && a < FlashEnd(chip);
}

}  // namespace

void JtagTransfers::StartStatus(Key task, std::uint32_t address, std::uint64_t maximum) {
  JtagDisplay& d = d_.jtag.display;
  error_count_ = 0;
  d.task = d_.catalogue.Text(task);
  d.address = Hex8(address);
  d.errors = "0";
  d.speed.clear();
  d.time_left.clear();
  d.progress_max = static_cast<std::int64_t>(maximum);
  d.progress = 0;
  d.Changed();
  d_.repaint.ShowProgressNow();
}

void JtagTransfers::ClearStatus() {
  JtagDisplay& d = d_.jtag.display;
  d.task.clear();
  d.address.clear();
  d.errors.clear();
  d.speed.clear();
  d.time_left.clear();
  d.progress = 0;
  d.Changed();
}

void JtagTransfers::CountError() {
  ++error_count_;
  d_.jtag.display.errors = std::to_string(error_count_);
  d_.jtag.display.Changed();
}

bool JtagTransfers::CheckReceive(JtagSource source, std::int64_t a, std::int64_t l) const {
  if (a < 0 || l < 0) return false;
  const auto ua = static_cast<std::uint64_t>(a);
  const auto ul = static_cast<std::uint64_t>(l);
  switch (source) {
    case JtagSource::RamTable: return ua >= kRamStart && ua <= kRamTableEnd && ul >= kRamTableLength;
    case JtagSource::FlashTable: return InChip(d_.settings.flash2, ua) && ul >= kFlashTableLength;
    case JtagSource::Frame: return ua >= kFrameStart && ul >= kFrameLength;
    case JtagSource::Eeprom: return ua < kEepromSize && ua + ul <= kEepromSize;
    case JtagSource::File: return true;
  }
  return false;
}

JtagTransferResult JtagTransfers::Receive(JtagSource source) {
  const MessageCatalogue& t = d_.catalogue;
  JtagTransferResult result;
  std::string file;
  if (source == JtagSource::File) {
    auto choice = d_.file_dialogs.Save(t.Text(Key::ReceiveFileFilter), "", 1);
    if (!choice) return result;
    file = choice->path;
  }
  d_.log.Append(t.Text(Key::OpeningLpt));
  PortOperation operation(d_.port, d_.tabs, d_.dialogs, t);
  if (!operation.ok()) return result;
  d_.repaint.ShowProgressNow();

  const std::int64_t l = HexToInt64(d_.settings.LongJtag);
  const std::int64_t a = HexToInt64(d_.settings.DirecJtag);
  if (!CheckReceive(source, a, l) || a > 0xFFFFFFFF) {
    d_.dialogs.ShowError(t.Text(Key::BadAddressOrLength));
  } else {
    const auto address = static_cast<std::uint32_t>(a);
    const auto length = static_cast<std::uint64_t>(l);
    // Whole blocks arrive: a length off the 256-byte grid is read up to the end of its block.
    const std::uint64_t n = length % 256 != 0 ? (length | 0xFF) : length;
    std::vector<std::uint8_t> buffer(std::max<std::uint64_t>(n + 1, 257), 0);
    StartStatus(Key::TaskRead, address, length);

    std::uint64_t received = 0;
    TapDriver& tap = d_.jtag.tap;
    if (source == JtagSource::Eeprom) {
      tap.StartJtag(d_.log, t);
      std::uint32_t status = 0;
      if (d_.jtag.memory.ReadWord(jtag::kDcuStatus, status) && d_.jtag.trap.LoadTrap(d_.jtag.trap.TrapAddress())) {
        const std::int64_t got = d_.jtag.trap.ReadEeprom(buffer, address, n, d_.jtag.trap.TrapAddress());
        received = got < 0 ? 0 : static_cast<std::uint64_t>(got);
        d_.jtag.memory.ReadWord(jtag::kDcuStatus, status);
      }
      tap.EndJtag(d_.log, t);
    } else {
      tap.StartJtag(d_.log, t);
      d_.log.Append(t.Text(Key::ReceivingData));
      received = d_.jtag.memory.ReadMemory(buffer, address, n);
      tap.EndJtag(d_.log, t);
      d_.jtag.display.address = Hex8(address + received - 1);
      d_.jtag.display.progress = static_cast<std::int64_t>(received);
      d_.jtag.display.Changed();
    }
    result.transferred = std::min(received, n);

    if (received < n) {
      CountError();
      d_.jtag.display.address = Hex8(address + received);
      d_.jtag.display.Changed();
      d_.dialogs.ShowError(t.Text(Key::ErrorAtAddress) + " " + Hex8(address + received));
    } else {
      const Key message = source == JtagSource::Eeprom ? Key::EepromRead : Key::FirmwareRead;
      d_.log.Append(t.Text(message));
      d_.dialogs.ShowInformation(t.Text(message));
      bool taken = false;
      TakeReceived(source, address, length, buffer, n, file, taken);
      result.done = taken;
    }
    ClearStatus();
  }
  d_.log.Append(t.Text(Key::ClosingLpt));
  return result;
}

void JtagTransfers::TakeReceived(JtagSource source, std::uint32_t a, std::uint64_t l,
                                 const std::vector<std::uint8_t>& buffer, std::uint64_t n, const std::string& file,
                                 bool& taken) {
  const MessageCatalogue& t = d_.catalogue;
  const std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(n));
  switch (source) {
    case JtagSource::RamTable:
      d_.tables.image.Assign(bytes);
      d_.tables.image.TableImageLoaded = true;
      d_.tables.ParseRamTable();
      d_.tuning_tab.files_changed.Emit();
      show_page.Emit(JtagConsumer::Tuning);
      taken = true;
      break;
    case JtagSource::FlashTable: {
      d_.tables.image.Assign(bytes);
      d_.tables.image.TableImageLoaded = true;
      const int parsed = d_.tables.ParseFlashTables(d_.tables.image.Bytes(), false);
      if (parsed != kParseOk) {
        d_.dialogs.ShowError(t.Text(parsed == kNoTransponderTable ? Key::NoTransponderTable : Key::NoChannelTable));
        d_.tables.EmptyTables();
      } else {
        taken = true;
      }
      d_.tuning_tab.files_changed.Emit();
      if (taken) show_page.Emit(JtagConsumer::Tuning);
      break;
    }
    case JtagSource::Frame:
      d_.capture.DecodeFrame(buffer.data(), static_cast<std::size_t>(n));
      show_page.Emit(JtagConsumer::Picture);
      taken = true;
      break;
    case JtagSource::Eeprom:
      d_.eeprom_image.FillEepromGrid(buffer.data(), static_cast<int>(a), static_cast<int>(std::min<std::uint64_t>(n, kEepromSize)));
      d_.eeprom_fields.DecodeEepromFields();
      show_page.Emit(JtagConsumer::Eeprom);
      taken = true;
      break;
    case JtagSource::File: {
      // Exactly the length asked for, not the rounded count read.
      Message error;
      if (WriteFileSafely(file, std::string_view(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(l)),
                          error)) {
        taken = true;
      } else {
        d_.log.Append(error);
        d_.dialogs.ShowError(error);
      }
      break;
    }
  }
}

bool JtagTransfers::ReportSend(std::uint32_t a, std::uint64_t done, std::uint64_t count) {
  const MessageCatalogue& t = d_.catalogue;
  d_.jtag.display.address = Hex8(a + done - 1);
  d_.jtag.display.progress = static_cast<std::int64_t>(done);
  d_.jtag.display.Changed();
  d_.repaint.ShowProgressNow();
  const bool good = done >= count;
  if (!good) {
    CountError();
    const std::string text = t.Text(Key::ErrorAtAddress) + Hex8(a + done);
    d_.log.Append(text);
    d_.dialogs.ShowError(text);
  } else {
    d_.log.Append(t.Text(Key::DataSent));
    d_.dialogs.ShowInformation(t.Text(Key::DataSent));
  }
  ClearStatus();
  return good;
}

JtagTransferResult JtagTransfers::Send(JtagSource source) {
  switch (source) {
    case JtagSource::RamTable: return SendRamTable();
    case JtagSource::FlashTable: return SendFlashTable();
    case JtagSource::Eeprom: return SendEeprom();
    case JtagSource::File: return SendFile();
    case JtagSource::Frame: break;
  }
  return {};
}

JtagTransferResult JtagTransfers::SendToPageAddress(
    std::uint64_t l, const std::function<std::uint64_t(std::int64_t a, std::uint32_t address)>& program) {
  const MessageCatalogue& t = d_.catalogue;
  JtagTransferResult result;
  d_.log.Append(t.Text(Key::OpeningLpt));
  PortOperation operation(d_.port, d_.tabs, d_.dialogs, t);
  if (!operation.ok()) return result;
  d_.repaint.ShowProgressNow();
  const std::int64_t a = HexToInt64(d_.settings.DirecJtag);
  const auto address = static_cast<std::uint32_t>(a < 0 ? 0 : a);
  StartStatus(Key::TaskWrite, address, l);
  const std::uint64_t done = program(a, address);
  result.transferred = done;
  result.done = ReportSend(address, done, l);
  d_.log.Append(t.Text(Key::ClosingLpt));
  return result;
}

JtagTransferResult JtagTransfers::SendRamTable() {
  const MessageCatalogue& t = d_.catalogue;
  JtagTransferResult result;
  if (!d_.tables.image.TableImageLoaded || !d_.tables.image.RamTableMode) {
    d_.dialogs.ShowError(t.Text(Key::NoChannelListLoaded));
    return result;
  }
  const std::uint64_t count = d_.settings.NumCanales == 1 ? 0xEC00 : 0x7600;
  std::vector<std::uint8_t> buffer(count, 0);
  d_.tables.WriteChannelRecords(buffer, 0);
  d_.log.Append(t.Text(Key::OpeningLpt));
  PortOperation operation(d_.port, d_.tabs, d_.dialogs, t);
  if (!operation.ok()) return result;
  d_.repaint.ShowProgressNow();
  const std::int64_t a = HexToInt64(d_.settings.DirecJtag);
  if (a < kRamStart || a > 0xFFFFFFFF) {
    d_.dialogs.ShowError(t.Text(Key::BadAddress));
  } else {
    const auto address = static_cast<std::uint32_t>(a);
    StartStatus(Key::TaskWrite, address, count);
    result.transferred = d_.jtag.memory.WriteRam(buffer.data(), address, count);
    result.done = ReportSend(address, result.transferred, count);
  }
  d_.log.Append(t.Text(Key::ClosingLpt));
  return result;
}

JtagTransferResult JtagTransfers::SendFlashTable() {
  const MessageCatalogue& t = d_.catalogue;
  JtagTransferResult result;
  if (!d_.tables.image.TableImageLoaded || d_.tables.image.RamTableMode) {
    d_.dialogs.ShowError(t.Text(Key::NoChannelListLoaded));
    return result;
  }
  d_.tables.BuildFlashImage();
  const std::vector<std::uint8_t> buffer(d_.tables.image.buffer.begin(),
                                         d_.tables.image.buffer.begin() +
                                             static_cast<std::ptrdiff_t>(d_.tables.image.length + 1));
  const std::uint64_t l = d_.tables.image.length;
  return SendToPageAddress(l, [&](std::int64_t a, std::uint32_t address) -> std::uint64_t {
    if (a < 0 || !InChip(d_.settings.flash2, static_cast<std::uint64_t>(a))) {
      d_.dialogs.ShowError(t.Text(Key::BadAddress));
      return 0;
    }
    return d_.jtag.flash.ProgramFlashRange(2, address, buffer.data(), l, FlashVariant::Table);
  });
}

JtagTransferResult JtagTransfers::SendEeprom() {
  const MessageCatalogue& t = d_.catalogue;
  JtagTransferResult result;
  const std::int64_t l = HexToInt64(d_.settings.LongJtag);
  const auto bytes = d_.eeprom_image.EepromBytes();
  d_.log.Append(t.Text(Key::OpeningLpt));
  PortOperation operation(d_.port, d_.tabs, d_.dialogs, t);
  if (!operation.ok()) return result;
  d_.repaint.ShowProgressNow();
  const std::int64_t a = HexToInt64(d_.settings.DirecJtag);
  if (a < 0 || l < 0 || a > 2047 || a + l > 2048) {
    d_.dialogs.ShowError(t.Text(Key::BadAddress));
  } else {
    TapDriver& tap = d_.jtag.tap;
    tap.StartJtag(d_.log, t);
    std::uint32_t status = 0;
    if (d_.jtag.memory.ReadWord(jtag::kDcuStatus, status) && d_.jtag.trap.LoadTrap(d_.jtag.trap.TrapAddress())) {
      const auto offset = static_cast<std::uint32_t>(a);
      if (d_.jtag.trap.WriteEeprom(bytes.data() + offset, offset, static_cast<std::uint64_t>(l),
                                   d_.jtag.trap.TrapAddress())) {
        d_.log.Append(t.Text(Key::EepromWritten));
        d_.dialogs.ShowInformation(t.Text(Key::EepromWritten));
        result.done = true;
        result.transferred = static_cast<std::uint64_t>(l);
      } else {
        d_.log.Append(t.Text(Key::EepromWriteFailed));
        d_.dialogs.ShowError(t.Text(Key::EepromWriteFailed));
      }
      d_.jtag.memory.ReadWord(jtag::kDcuStatus, status);
    }
    tap.EndJtag(d_.log, t);
    ClearStatus();
  }
  d_.log.Append(t.Text(Key::ClosingLpt));
  return result;
}

JtagTransferResult JtagTransfers::SendFile() {
  const MessageCatalogue& t = d_.catalogue;
  JtagTransferResult result;
  auto choice = d_.file_dialogs.Open(t.Text(Key::FirmwareFileFilter), 1);
  if (!choice) return result;
  std::string bytes;
  Message error;
  if (!ReadWholeFile(choice->path, bytes, error)) {
    d_.dialogs.ShowError(t.Text(Key::FileInUse));
    return result;
  }
  std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
  const std::uint64_t l = buffer.size();
  return SendToPageAddress(l, [&](std::int64_t, std::uint32_t address) -> std::uint64_t {
    if (InChip(d_.settings.flash1, address)) {
      if (d_.settings.AddFirmwareCRC && l >= kChecksumBlockOffset + kChecksumBlockSize) {
        PlaceFirmwareChecksumBlock(buffer, d_.log);
      }
      return d_.jtag.flash.ProgramFlashRange(1, address, buffer.data(), l, FlashVariant::File);
    }
    if (InChip(d_.settings.flash2, address)) {
      return d_.jtag.flash.ProgramFlashRange(2, address, buffer.data(), l, FlashVariant::File);
    }
    // Neither chip: straight into RAM, without the trap.
    return d_.jtag.memory.WriteRam(buffer.data(), address, l);
  });
}

}  // namespace tevarro
