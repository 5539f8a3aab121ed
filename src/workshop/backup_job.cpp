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

// Paired reads of one block, after the pair of the whole memory disagreed, before the block counts
// as never reading the same twice.
constexpr int kAttemptsPerBlock = 3;

// Addresses are computed in 64 bits; masking keeps the low 32, which fit in eight digits.
std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }

// An address of a memory as its messages show it: three digits in the EEPROM, eight in flash.
std::string AddressText(SetPart part, std::uint64_t address) {
  return part == SetPart::Eeprom ? IntToHex(address, 3) : Hex8(address);
}

}  // namespace

// Any chip number other than 1 means the second chip. The type is an index into flash_chips, and
// one outside the list gives "?".
std::string ChipName(const Settings& s, int chip) {
  const FlashDefinition& f = chip == 1 ? s.flash1 : s.flash2;
  if (f.type < 0 || static_cast<std::size_t>(f.type) >= s.flash_chips.size()) return "?";
  return s.flash_chips[static_cast<std::size_t>(f.type)];
}

// The end is exclusive and may be 0x100000000, which does not fit in 32 bits, so the subtraction
// is done in 64 before narrowing: a start of 0xFFF00000 then gives a size of 0x100000.
PartRange ConfiguredRange(const Settings& s, SetPart part) {
  if (part == SetPart::Eeprom) return {0, kEepromBytes};
  const FlashDefinition& f = part == SetPart::Flash1 ? s.flash1 : s.flash2;
  const std::uint64_t start = FlashStart(f);
  return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(FlashEnd(f) - start)};
}

// Block i runs from entry i to entry i + 1, which is why NumBlocks + 1 offsets are copied. The
// EEPROM's two entries make a single block of 2048 bytes.
std::vector<std::uint32_t> ComparedBlocks(const Settings& s, SetPart part) {
  if (part == SetPart::Eeprom) return {0, kEepromBytes};
  const FlashDefinition& f = part == SetPart::Flash1 ? s.flash1 : s.flash2;
  return {f.block_offsets.begin(), f.block_offsets.begin() + f.NumBlocks + 1};
}

// What one run needs, alive from Start until Finish; running() is true exactly as long as it
// exists. Members are initialised in the order they are declared, so ctx and collected must stay
// ahead of inner, which is built from both.
struct BackupJob::RunState {
  RunState(const BackupRequest& rq, OperationContext& outer, LogView& log, WallClock& clock)
      : request(rq), ctx(outer), collected(outer.dialogs), inner(InnerContext(ctx, collected)), run_log(log, clock) {}
  // A copy, because over serial the run can go on after Start has returned to its caller.
  BackupRequest request;
  OperationContext ctx;
  CollectingDialogs collected;
  OperationContext inner;
  RunLog run_log;
  std::vector<std::vector<std::uint8_t>> serial_reads;  // the EEPROM's reads over serial so far
};

BackupJob::BackupJob(BackupJobDeps deps) : d_(deps) {}

// Defined here, where RunState is complete, because the unique_ptr's deleter needs the whole type.
BackupJob::~BackupJob() = default;

// The return value tells whether a run began, not whether it succeeded: an unknown processor ends
// the run through Fail, which emits finished, and still returns true. A refusal returns false and
// emits nothing.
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
  // running() is tested first so that the links are not asked for while a run exists. Once they
  // are taken, each refusal below has to give them back itself, since Finish does nothing without
  // a run.
  if (running() || !ctx.busy.TryTake(BusyOwner::Backup)) return refuse(OwnText::JtagBusy);
  auto give_back = [&] { ctx.busy.Release(BusyOwner::Backup); };
  // Checked before the long reading starts; WriteBackupSet checks again, as the folder may have
  // changed by then.
  if (auto refusal = BackupDirRefusal(request.dir)) {
    give_back();
    return refuse(*refusal);
  }
  for (int chip : {1, 2}) {
    const FlashDefinition& f = chip == 1 ? d_.settings.flash1 : d_.settings.flash2;
    // The first reason found is the one shown: the definition's own defect, then an empty range,
    // then a range past 32 bits.
    std::optional<Message> why;
    if (!f.defect.empty()) why = f.defect;
    if (!why && FlashEnd(f) == FlashStart(f)) why = Message(OwnText::NoChipDefinition, {std::to_string(chip)});
    // The end is exclusive, so exactly 4 GiB is allowed: 0xFF800000 plus 0x800000 passes, one byte
    // more does not.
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

  // From here on the run has to end through Finish, which drops the state, releases the links and
  // emits the result.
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
  // Model 0, a negative one and one past the list all get the custom model's text.
  m.model = s.Model > 0 && static_cast<std::size_t>(s.Model) < s.models.size()
                ? s.models[static_cast<std::size_t>(s.Model)]
                : Render(Key::CustomModel, nullptr);

  // Both routes may have ended the run and freed run_ by the time they return, so nothing after
  // them may use it.
  if (request.eeprom_over == EepromRoute::Serial) {
    ReadSerialEeprom();
  } else if (ReadPart(SetPart::Eeprom)) {
    AfterEeprom();
  }
  return true;
}

// Makes one read; OnSerialEeprom decides whether another follows. serial_ is set here because
// Start refuses this route without it.
void BackupJob::ReadSerialEeprom() {
  if (run_->ctx.stop.Requested()) return Finish(Outcome::Cancelled);
  d_.log.Append(Message(OwnText::BackupReading,
                        {"eeprom", "000", "7FF", std::to_string(run_->serial_reads.size() + 1)}));
  // The reply may arrive before Read returns and may end the run, so this call must stay the last
  // step.
  serial_->Read(BusyOwner::Backup, run_->inner, [this](const Result& r, std::vector<std::uint8_t> bytes) {
    OnSerialEeprom(r, std::move(bytes));
  });
}

void BackupJob::OnSerialEeprom(const Result& r, std::vector<std::uint8_t> bytes) {
  // A reply that comes after the run has ended must not touch run_, which is null by then.
  if (!running()) return;
  if (r.outcome == Outcome::Cancelled) return Finish(Outcome::Cancelled);
  if (!r.ok() || bytes.size() != kEepromBytes) {
    return Fail(Message(OwnText::PartReadFailed, {"eeprom", ReasonOf(r, Message(Key::ErrorAtAddress))}));
  }
  // The link checks each row's reply; a second read of the whole is what tells a flaky cable.
  auto& seen = run_->serial_reads;
  // The read is compared with all earlier ones, not just the last: A, B, A agrees at the third.
  // The search has to come before push_back, or the read would find itself. With single reads the
  // first one is taken as it is.
  const bool agreed = !run_->request.read_twice || std::find(seen.begin(), seen.end(), bytes) != seen.end();
  seen.push_back(std::move(bytes));
  if (agreed) {
    result_.set.images[Index(SetPart::Eeprom)] = seen.back();
    return AfterEeprom();
  }
  // The count is 2 just once in a run, so the disagreement is logged a single time.
  if (seen.size() == 2) d_.log.Append(Message(OwnText::BackupReadsDiffer, {"eeprom", "1", "000"}));
  // The limit is 2 * (3 + 1) = 8 reads, as many as a flash block gets over JTAG: the pair of the
  // whole and three pairs of its own.
  if (static_cast<int>(seen.size()) >= 2 * (kAttemptsPerBlock + 1)) {
    result_.first_not_done = 0;
    return Fail(Message(OwnText::BackupNeverSame, {"eeprom", "000", std::to_string(seen.size())}));
  }
  ReadSerialEeprom();
}

// Forcing the JTAG route makes the run end inside Start, so result_ is final when it is returned.
// After a refusal it holds the reason.
BackupResult BackupJob::Run(const BackupRequest& request, OperationContext& ctx) {
  BackupRequest jtag = request;
  jtag.eeprom_over = EepromRoute::Jtag;
  Start(jtag, ctx);
  return result_;
}

void BackupJob::AfterEeprom() {
  // When ReadPart returns false the run has already ended and run_ is gone, so there is nothing
  // left to report here.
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
  // The log's text is taken before the closing message is appended, so the copy in the set ends
  // without that line.
  if (!WriteBackupSet(dir, result_.set, run_->run_log.Text(), error)) {
    return Fail(Message(OwnText::SetWriteFailed, {PrintablePath(dir), error}));
  }
  // Set before Finish, because Finish hands result_ to the listeners.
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
  const std::string name(PartName(part));
  int reads = 0;
  // Over means that read has already ended the run through Finish or Fail. The reference run then
  // points at freed memory, so the caller has to return at once.
  enum class Got { Ok, Differ, Over };
  // One receive of the range, read twice by the receive itself unless asked once.
  auto read = [&](std::uint32_t offset, std::uint32_t length, std::vector<std::uint8_t>& out) -> Got {
    // A stop request is looked at before each receive, so it takes effect between blocks too.
    if (run.ctx.stop.Requested()) {
      Finish(Outcome::Cancelled);
      return Got::Over;
    }
    ++reads;
    const std::uint64_t from = std::uint64_t{range.start} + offset;
    d_.log.Append(Message(OwnText::BackupReading, {name, AddressText(part, from),
                                                   AddressText(part, from + length - 1), std::to_string(reads)}));
    JtagReceiveRequest rq;
    rq.source = part == SetPart::Eeprom ? JtagSource::Eeprom : JtagSource::File;
    rq.address = from;
    rq.length = length;
    rq.read_twice = run.request.read_twice;
    rq.hand_over = false;
    rq.within = BusyOwner::Backup;
    // Cleared so that the list holds the errors of this receive alone and not those of an earlier
    // attempt.
    run.collected.errors.clear();
    JtagReceiveResult r = d_.transfers.Receive(rq, run.inner);
    if (r.outcome == Outcome::Cancelled) {
      Finish(Outcome::Cancelled);
      return Got::Over;
    }
    // Tested ahead of ok(), because a pair that differs leads to another attempt and must not end
    // the backup.
    if (r.reads_differ) return Got::Differ;
    if (!r.ok() || r.data.size() != length) {
      // When the receive names no address, the start of the range stands in. It has to be set
      // before the message below, which reads it back.
      result_.first_not_done = r.first_not_done.value_or(from);
      Fail(Message(OwnText::PartReadFailed, {name, ReasonOf(r, Message(Key::ErrorAtAddress) + " " +
                                                                    AddressText(part, *result_.first_not_done))}));
      return Got::Over;
    }
    out = std::move(r.data);
    return Got::Ok;
  };

  auto& image = result_.set.images[Index(part)];
  const Got whole = read(0, range.size, image);
  if (whole != Got::Differ) return whole == Got::Ok;

  // The two reads of the whole differed somewhere: the memory is read again block by block, each
  // block twice, so that one bad stretch costs its own blocks and not the whole chip once more.
  const std::vector<std::uint32_t> blocks = ComparedBlocks(d_.settings, part);
  d_.log.Append(Message(OwnText::BackupReadsDiffer,
                        {name, std::to_string(blocks.size() - 1), AddressText(part, range.start)}));
  // The image gets its full size first, because each block is copied to its own offset.
  image.assign(range.size, 0xFF);
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
    const std::uint32_t offset = blocks[i];
    // With offsets 0, 0x4000 and 0x6000, the second block starts at 0x4000 and is 0x2000 long.
    const std::uint32_t length = blocks[i + 1] - offset;
    std::vector<std::uint8_t> bytes;
    int attempts = 0;
    Got got = Got::Differ;
    while (got == Got::Differ && attempts < kAttemptsPerBlock) {
      ++attempts;
      got = read(offset, length, bytes);
    }
    if (got == Got::Over) return false;
    if (got == Got::Differ) {
      result_.first_not_done = range.start + offset;
      // The count shown includes the first pair over the whole memory: three attempts give 2 * (3
      // + 1) = 8 reads.
      Fail(Message(OwnText::BackupNeverSame,
                   {name, AddressText(part, range.start + offset), std::to_string(2 * (attempts + 1))}));
      return false;
    }
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
  }
  return true;
}

// Logs and shows the reason while run_ still holds the context; Finish frees it, so it comes last.
void BackupJob::Fail(const Message& why) {
  const Message text(OwnText::BackupFailed, {why});
  d_.log.Append(text);
  ReportError(run_->ctx, result_, text);
  Finish(Outcome::Failed);
}

void BackupJob::Finish(Outcome outcome) {
  // The first end of a run counts; a later call finds no run and does nothing.
  if (!running()) return;
  if (outcome == Outcome::Cancelled) {
    const Message text(OwnText::BackupStopped, {PrintablePath(run_->request.dir)});
    d_.log.Append(text);
    ReportError(run_->ctx, result_, text);
  }
  result_.outcome = outcome;
  // Copied out because the original goes with run_. The state is dropped and the links are
  // released before the signal, so listeners find running() false and the links free.
  OperationContext ctx = run_->ctx;
  run_.reset();
  ctx.busy.Release(BusyOwner::Backup);
  finished.Emit(result_);
}

}  // namespace tevarro
