// SPDX-License-Identifier: GPL-3.0-or-later
#include "workshop/backup_job.h"

#include <algorithm>

#include "jtag/crc32.h"
#include "jtag/flash_layout.h"
#include "jtag/tap_driver.h"
#include "shell/hex_text.h"
#include "shell/safe_file.h"
#include "workshop/job_support.h"

namespace tevarro {

namespace {

// Reads of one block before it counts as never reading the same twice: the two of the whole
// memory and three more of the block alone.
constexpr int kReadsPerBlock = 5;

std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }

// An address of a memory as its messages show it: three digits in the EEPROM, eight in flash.
std::string AddressText(SetPart part, std::uint64_t address) {
  return part == SetPart::Eeprom ? IntToHex(address, 3) : Hex8(address);
}

}  // namespace

std::string ChipName(const Settings& s, int chip) {
  const FlashDefinition& f = chip == 1 ? s.flash1 : s.flash2;
  if (f.type < 0 || static_cast<std::size_t>(f.type) >= s.flash_chips.size()) return "?";
  return s.flash_chips[static_cast<std::size_t>(f.type)];
}

PartRange ConfiguredRange(const Settings& s, SetPart part) {
  if (part == SetPart::Eeprom) return {0, kEepromBytes};
  const FlashDefinition& f = part == SetPart::Flash1 ? s.flash1 : s.flash2;
  const std::uint64_t start = FlashStart(f);
  return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(FlashEnd(f) - start)};
}

std::vector<std::uint32_t> ComparedBlocks(const Settings& s, SetPart part) {
  if (part == SetPart::Eeprom) return {0, kEepromBytes};
  const FlashDefinition& f = part == SetPart::Flash1 ? s.flash1 : s.flash2;
  return {f.block_offsets.begin(), f.block_offsets.begin() + f.NumBlocks + 1};
}

struct BackupJob::RunState {
  RunState(const BackupRequest& rq, OperationContext& outer, LogView& log, WallClock& clock)
      : request(rq), ctx(outer), collected(outer.dialogs), inner(InnerContext(ctx, collected)), run_log(log, clock) {}
  BackupRequest request;
  OperationContext ctx;
  CollectingDialogs collected;
  OperationContext inner;
  RunLog run_log;
  std::vector<std::vector<std::uint8_t>> serial_reads;  // the EEPROM's reads over serial so far
};

BackupJob::BackupJob(BackupJobDeps deps) : d_(deps) {}

BackupJob::~BackupJob() = default;

bool BackupJob::Start(const BackupRequest& request, OperationContext& ctx) {
  result_ = BackupResult{};
  result_.total = std::uint64_t{kEepromBytes} + ConfiguredRange(d_.settings, SetPart::Flash1).size +
                  ConfiguredRange(d_.settings, SetPart::Flash2).size;
  // Everything that can be told without the decoder is told before it is touched.
  auto refuse = [&](const Message& why) {
    d_.log.Append(why);
    ReportError(ctx, result_, why);
    return false;
  };
  if (running() || !ctx.busy.TryTake(BusyOwner::Backup)) return refuse(OwnText::JtagBusy);
  auto give_back = [&] { ctx.busy.Release(BusyOwner::Backup); };
  if (auto refusal = BackupDirRefusal(request.dir)) {
    give_back();
    return refuse(*refusal);
  }
  for (int chip : {1, 2}) {
    const FlashDefinition& f = chip == 1 ? d_.settings.flash1 : d_.settings.flash2;
    std::optional<Message> why;
    if (!f.defect.empty()) why = f.defect;
    if (!why && FlashEnd(f) == FlashStart(f)) why = Message(OwnText::NoChipDefinition, {std::to_string(chip)});
    if (!why && FlashEnd(f) > (std::uint64_t{1} << 32)) {
      why = Message(OwnText::ChipPastAddressSpace,
                    {std::to_string(chip), Hex8(FlashStart(f)), std::to_string(FlashEnd(f) - FlashStart(f))});
    }
    if (why) {
      give_back();
      return refuse(Message(OwnText::BackupFailed, {*why}));
    }
  }
  if (request.eeprom_over == EepromRoute::Serial && serial_ == nullptr) {
    give_back();
    return refuse(OwnText::EepromOverSerialUnavailable);
  }

  run_ = std::make_unique<RunState>(request, ctx, d_.log, d_.clock);
  d_.log.Append(Message(OwnText::BackupStarting, {PrintablePath(request.dir)}));
  const IdentifyResult id = d_.jtag.IdentifyCpu(IdentifyRequest{BusyOwner::Backup}, run_->inner);
  result_.idcode = id.idcode;
  if (!id.ok()) {
    Fail(id.read ? Message(OwnText::BackupUnknownProcessor, {Hex8(id.idcode)})
                 : ReasonOf(id, Message(OwnText::BackupUnknownProcessor, {Hex8(id.idcode)})));
    return true;
  }
  BackupManifest& m = result_.set.manifest;
  m.idcode = id.idcode;
  m.processor = std::string(ProcessorName(id.idcode));
  m.version = request.program_version;
  m.created = IsoUtc(d_.clock.UtcSeconds());
  const Settings& s = d_.settings;
  m.model = s.Model > 0 && static_cast<std::size_t>(s.Model) < s.models.size()
                ? s.models[static_cast<std::size_t>(s.Model)]
                : Render(Key::CustomModel, nullptr);

  if (request.eeprom_over == EepromRoute::Serial) {
    ReadSerialEeprom();
  } else if (ReadPart(SetPart::Eeprom)) {
    AfterEeprom();
  }
  return true;
}

void BackupJob::ReadSerialEeprom() {
  if (run_->ctx.stop.Requested()) return Finish(Outcome::Cancelled);
  d_.log.Append(Message(OwnText::BackupReading,
                        {"eeprom", "000", "7FF", std::to_string(run_->serial_reads.size() + 1)}));
  serial_->Read(BusyOwner::Backup, run_->inner, [this](const Result& r, std::vector<std::uint8_t> bytes) {
    OnSerialEeprom(r, std::move(bytes));
  });
}

void BackupJob::OnSerialEeprom(const Result& r, std::vector<std::uint8_t> bytes) {
  if (!running()) return;
  if (r.outcome == Outcome::Cancelled) return Finish(Outcome::Cancelled);
  if (!r.ok() || bytes.size() != kEepromBytes) {
    return Fail(Message(OwnText::PartReadFailed, {"eeprom", ReasonOf(r, Message(Key::ErrorAtAddress))}));
  }
  // The link checks each row's reply; a second read of the whole is what tells a flaky cable.
  auto& seen = run_->serial_reads;
  const bool agreed = !run_->request.read_twice || std::find(seen.begin(), seen.end(), bytes) != seen.end();
  seen.push_back(std::move(bytes));
  if (agreed) {
    result_.set.images[Index(SetPart::Eeprom)] = seen.back();
    return AfterEeprom();
  }
  if (seen.size() == 2) d_.log.Append(Message(OwnText::BackupReadsDiffer, {"eeprom", "1", "000"}));
  if (static_cast<int>(seen.size()) >= kReadsPerBlock) {
    result_.first_not_done = 0;
    return Fail(Message(OwnText::BackupNeverSame, {"eeprom", "000", std::to_string(seen.size())}));
  }
  ReadSerialEeprom();
}

BackupResult BackupJob::Run(const BackupRequest& request, OperationContext& ctx) {
  BackupRequest jtag = request;
  jtag.eeprom_over = EepromRoute::Jtag;
  Start(jtag, ctx);
  return result_;
}

void BackupJob::AfterEeprom() {
  if (!ReadPart(SetPart::Flash1) || !ReadPart(SetPart::Flash2)) return;

  BackupManifest& m = result_.set.manifest;
  for (SetPart part : kSetParts) {
    const PartRange range = ConfiguredRange(d_.settings, part);
    PartEntry& e = m.parts[Index(part)];
    const auto& image = result_.set.images[Index(part)];
    e.start = range.start;
    e.size = range.size;
    e.chip = part == SetPart::Eeprom ? std::string() : ChipName(d_.settings, ChipNumber(part));
    e.crc32 = Crc32(image.data(), image.size());
    e.read_twice = run_->request.read_twice;
  }
  const std::string dir = run_->request.dir;
  d_.log.Append(Message(OwnText::BackupWriting, {PrintablePath(dir)}));
  Message error;
  if (!WriteBackupSet(dir, result_.set, run_->run_log.Text(), error)) {
    return Fail(Message(OwnText::SetWriteFailed, {PrintablePath(dir), error}));
  }
  result_.written = true;
  result_.done = result_.total;
  const Message done(OwnText::BackupDone, {PrintablePath(dir)});
  d_.log.Append(done);
  ReportInformation(run_->ctx, result_, done);
  Finish(Outcome::Done);
}

bool BackupJob::ReadPart(SetPart part) {
  RunState& run = *run_;
  const PartRange range = ConfiguredRange(d_.settings, part);
  const std::vector<std::uint32_t> blocks = ComparedBlocks(d_.settings, part);
  const std::string name(PartName(part));
  int reads = 0;
  auto read = [&](std::uint32_t offset, std::uint32_t length, std::vector<std::uint8_t>& out) -> bool {
    if (run.ctx.stop.Requested()) {
      Finish(Outcome::Cancelled);
      return false;
    }
    ++reads;
    const std::uint64_t from = std::uint64_t{range.start} + offset;
    d_.log.Append(Message(OwnText::BackupReading, {name, AddressText(part, from),
                                                   AddressText(part, from + length - 1), std::to_string(reads)}));
    JtagReceiveRequest rq;
    rq.source = part == SetPart::Eeprom ? JtagSource::Eeprom : JtagSource::File;
    rq.address = from;
    rq.length = length;
    rq.hand_over = false;
    rq.within = BusyOwner::Backup;
    run.collected.errors.clear();
    JtagReceiveResult r = d_.transfers.Receive(rq, run.inner);
    if (r.outcome == Outcome::Cancelled) {
      Finish(Outcome::Cancelled);
      return false;
    }
    if (!r.ok() || r.data.size() != length) {
      result_.first_not_done = r.first_not_done.value_or(from);
      Fail(Message(OwnText::PartReadFailed, {name, ReasonOf(r, Message(Key::ErrorAtAddress) + " " +
                                                                    AddressText(part, *result_.first_not_done))}));
      return false;
    }
    out = std::move(r.data);
    return true;
  };

  std::vector<std::uint8_t> a;
  if (!read(0, range.size, a)) return false;
  auto& image = result_.set.images[Index(part)];
  if (!run.request.read_twice) {
    image = std::move(a);
    return true;
  }
  std::vector<std::uint8_t> b;
  if (!read(0, range.size, b)) return false;

  // Compared block by block: only the blocks whose reads differ are read again.
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
    if (!std::equal(a.begin() + blocks[i], a.begin() + blocks[i + 1], b.begin() + blocks[i])) differing.push_back(i);
  }
  image = b;
  if (differing.empty()) return true;
  d_.log.Append(Message(OwnText::BackupReadsDiffer, {name, std::to_string(differing.size()),
                                                     AddressText(part, range.start + blocks[differing.front()])}));
  for (std::size_t i : differing) {
    const std::uint32_t offset = blocks[i];
    const std::uint32_t length = blocks[i + 1] - offset;
    std::vector<std::vector<std::uint8_t>> seen = {{a.begin() + offset, a.begin() + offset + length},
                                                   {b.begin() + offset, b.begin() + offset + length}};
    bool agreed = false;
    while (!agreed && static_cast<int>(seen.size()) < kReadsPerBlock) {
      std::vector<std::uint8_t> again;
      if (!read(offset, length, again)) return false;
      agreed = std::find(seen.begin(), seen.end(), again) != seen.end();
      if (agreed) std::copy(again.begin(), again.end(), image.begin() + offset);
      seen.push_back(std::move(again));
    }
    if (!agreed) {
      result_.first_not_done = range.start + offset;
      Fail(Message(OwnText::BackupNeverSame,
                   {name, AddressText(part, range.start + offset), std::to_string(seen.size())}));
      return false;
    }
  }
  return true;
}

void BackupJob::Fail(const Message& why) {
  const Message text(OwnText::BackupFailed, {why});
  d_.log.Append(text);
  ReportError(run_->ctx, result_, text);
  Finish(Outcome::Failed);
}

void BackupJob::Finish(Outcome outcome) {
  if (!running()) return;
  if (outcome == Outcome::Cancelled) {
    const Message text(OwnText::BackupStopped, {PrintablePath(run_->request.dir)});
    d_.log.Append(text);
    ReportError(run_->ctx, result_, text);
  }
  result_.outcome = outcome;
  OperationContext ctx = run_->ctx;
  run_.reset();
  ctx.busy.Release(BusyOwner::Backup);
  finished.Emit(result_);
}

}  // namespace tevarro
