// SPDX-License-Identifier: GPL-3.0-or-later
#include "workshop/restore_job.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "jtag/flash_layout.h"
#include "jtag/tap_driver.h"
#include "shell/hex_text.h"
#include "shell/safe_file.h"
#include "workshop/job_support.h"

namespace tevarro {

namespace {

// Brings a decoder's memories back to what a backup set holds, writing only the blocks that
// differ. RestoreJob::Run takes the busy lease and starts RestoreRun::Go, which checks the set and
// the decoder, compares each chosen memory into r_.plan, asks for confirmation, writes the plan
// and reads the written memories back. The order matters: the later steps use the images
// ReadBackupSet loaded, and the question and Write both work from the plan. A step that returns
// false has already logged, reported and set the outcome, so its caller only returns.
constexpr std::uint32_t kRowBytes = 16;

std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }

std::string AddressText(SetPart part, std::uint64_t address) {
  return part == SetPart::Eeprom ? IntToHex(address, 3) : Hex8(address);
}

// The end is inclusive, so length must not be 0: 7FE00000 with length 0 would print
// 7FE00000-7FDFFFFF.
std::string RangeText(SetPart part, std::uint64_t start, std::uint64_t length) {
  return AddressText(part, start) + "-" + AddressText(part, start + length - 1);
}

// Reverses PartName for the memory names Differences puts in the plan. A name that matches no part
// is taken as the EEPROM.
SetPart PartNamed(const std::string& memory) {
  for (SetPart part : kSetParts) {
    if (memory == PartName(part)) return part;
  }
  return SetPart::Eeprom;
}

// The EEPROM in rows, or a chip in the blocks of its configured layout, as absolute ranges.
struct Block {
  std::uint32_t start;
  std::uint32_t length;
};

// The EEPROM gives 2048 / 16 = 128 rows. A chip's blocks follow the layout in the settings, not
// the one in the set's manifest.
std::vector<Block> BlocksOf(const Settings& s, SetPart part) {
  std::vector<Block> blocks;
  if (part == SetPart::Eeprom) {
    for (std::uint32_t at = 0; at < kEepromBytes; at += kRowBytes) blocks.push_back({at, kRowBytes});
    return blocks;
  }
  const PartRange range = ConfiguredRange(s, part);
  const std::vector<std::uint32_t> offsets = ComparedBlocks(s, part);
  // The offsets are boundaries, so each block needs the next one as its end: 0, 20000, 40000 (hex)
  // make two blocks of 20000. Writing the test as i + 1 keeps an empty list from wrapping below
  // zero.
  for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
    blocks.push_back({range.start + offsets[i], offsets[i + 1] - offsets[i]});
  }
  return blocks;
}

// One run of a restore: the set, the decoder's answers so far, and what was done.
class RestoreRun {
 public:
  RestoreRun(RestoreJobDeps& d, const RestoreRequest& rq, OperationContext& ctx, RestoreResult& r)
      : d_(d), rq_(rq), ctx_(ctx), r_(r), collected_(ctx.dialogs), inner_(InnerContext(ctx, collected_)) {}

  void Go();

 private:
  // Failed means ReadDecoder has already called Refuse; Stopped means nothing was reported yet and
  // the caller must call Stopped().
  enum class Read { Ok, Stopped, Failed };

  // The set's image of part as it lies on the decoder: its start and its bytes.
  std::uint32_t ImageStart(SetPart part) const { return set_.manifest.parts[Index(part)].start; }
  const std::vector<std::uint8_t>& Image(SetPart part) const { return set_.images[Index(part)]; }

  void Refuse(const Message& why);
  void Stopped();
  bool CheckDecoder();
  void OpenRestoreLog();
  Read ReadDecoder(SetPart part, std::uint32_t start, std::uint32_t length, std::vector<std::uint8_t>& out);
  // The parts of the decoder's blocks of part that differ from the set, decoder read from start.
  std::vector<PlannedWrite> Differences(SetPart part, const std::vector<std::uint8_t>& decoder, std::uint32_t start,
                                        const std::vector<Block>& only = {});
  bool Compare();
  bool Write(SetPart part);
  bool Verify(SetPart part);

  RestoreJobDeps& d_;
  const RestoreRequest& rq_;
  OperationContext& ctx_;
  RestoreResult& r_;
  // Declared before inner_, which is built from it; members are initialised in the order of their
  // declaration.
  CollectingDialogs collected_;
  OperationContext inner_;
  BackupSet set_;
  std::vector<SetPart> parts_;
  std::optional<RunLog> run_log_;
  bool log_failed_ = false;
  // Set once the user has confirmed and never cleared; from then on Refuse words a problem as a
  // failed restore.
  bool writing_ = false;
};

void RestoreRun::Refuse(const Message& why) {
  // Once writing began the decoder is no longer as it was: that is a failure, not a refusal.
  const Message text(writing_ ? OwnText::RestoreFailed : OwnText::RestoreRefused, {why});
  d_.log.Append(text);
  ReportError(ctx_, r_, text);
  r_.outcome = Outcome::Failed;
}

void RestoreRun::Stopped() {
  const Message text(OwnText::RestoreStopped, {std::to_string(r_.blocks_written), std::to_string(r_.rows_written)});
  d_.log.Append(text);
  ReportError(ctx_, r_, text);
  r_.outcome = Outcome::Cancelled;
}

void RestoreRun::OpenRestoreLog() {
  // Only lines logged from here on reach restore.log. Go calls this after the set proved sound, so
  // a damaged set gets no log file added to its folder.
  run_log_.emplace(d_.log, d_.clock);
  const std::string path = SetPath(rq_.dir, kRestoreLogFile);
  run_log_->SetSink([this, path](const std::string& line) {
    if (log_failed_) return;
    Message error;
    if (AppendToFile(path, line, false, error)) return;
    // The record is not worth stopping a restore for; said once, the restore goes on.
    log_failed_ = true;
    const Message text(OwnText::RestoreLogUnwritable, {error});
    ReportInformation(ctx_, r_, text);
  });
}

// Reads length bytes from start. out is replaced only on Ok, and then holds exactly length bytes.
RestoreRun::Read RestoreRun::ReadDecoder(SetPart part, std::uint32_t start, std::uint32_t length,
                                         std::vector<std::uint8_t>& out) {
  if (ctx_.stop.Requested()) return Read::Stopped;
  JtagReceiveRequest rq;
  rq.source = part == SetPart::Eeprom ? JtagSource::Eeprom : JtagSource::File;
  rq.address = start;
  rq.length = length;
  rq.hand_over = false;
  rq.within = BusyOwner::Restore;
  JtagReceiveResult got = d_.transfers.Receive(rq, inner_);
  if (got.outcome == Outcome::Cancelled) return Read::Stopped;
  // A short answer counts as a failure even if the transfer says it succeeded, because Differences
  // indexes the buffer by offset without checking its size.
  if (!got.ok() || got.data.size() != length) {
    Refuse(Message(OwnText::PartReadFailed,
                   {std::string(PartName(part)),
                    ReasonOf(got, Message(Key::ErrorAtAddress) + " " +
                                      AddressText(part, got.first_not_done.value_or(start)))}));
    return Read::Failed;
  }
  out = std::move(got.data);
  return Read::Ok;
}

// Compares block by block and returns the ranges to write, in the order of the blocks. decoder
// must hold each byte that is both in a compared block and in the image, with its first byte at
// address start. An empty only means all blocks of the part, not none.
std::vector<PlannedWrite> RestoreRun::Differences(SetPart part, const std::vector<std::uint8_t>& decoder,
                                                  std::uint32_t start, const std::vector<Block>& only) {
  const std::uint64_t image_start = ImageStart(part);
  const std::uint64_t image_end = image_start + Image(part).size();
  std::vector<PlannedWrite> writes;
  for (const Block& b : only.empty() ? BlocksOf(d_.settings, part) : only) {
    // The part of the block the set holds (all of it, unless forced onto another layout).
    const std::uint64_t from = std::max<std::uint64_t>(b.start, image_start);
    // Sums are made in 64 bits so that a range ending at the top of the 32-bit space does not
    // wrap. With a block 7FE00000-7FE1FFFF and an image starting at 7FE10000, only
    // 7FE10000-7FE1FFFF is compared and planned.
    const std::uint64_t to = std::min<std::uint64_t>(std::uint64_t{b.start} + b.length, image_end);
    if (from >= to) continue;
    const auto theirs = decoder.begin() + static_cast<std::ptrdiff_t>(from - start);
    const auto ours = Image(part).begin() + static_cast<std::ptrdiff_t>(from - image_start);
    // One differing byte is enough to plan the whole held part of the block.
    if (std::equal(ours, ours + static_cast<std::ptrdiff_t>(to - from), theirs)) continue;
    writes.push_back({std::string(PartName(part)), static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from)});
  }
  return writes;
}

bool RestoreRun::CheckDecoder() {
  const IdentifyResult id = d_.jtag.IdentifyCpu(IdentifyRequest{BusyOwner::Restore}, inner_);
  // Set before the checks below, so a decoder that was identified and then refused still counts as
  // reached when Run decides whether to emit finished.
  r_.reached_decoder = id.read;
  if (!id.read) {
    Refuse(ReasonOf(id, Message(Key::BadCpuCode)));
    return false;
  }
  const BackupManifest& m = set_.manifest;
  // Returns true when the caller must give up. With force the difference is only logged and the
  // checks go on.
  auto differs = [&](const Message& why) {
    if (!rq_.force) {
      Refuse(why);
      return true;
    }
    d_.log.Append(Message(OwnText::RestoreForced, {why}));
    return false;
  };
  if (id.idcode != m.idcode) {
    const std::string theirs = std::string(ProcessorName(id.idcode));
    if (differs(Message(OwnText::RestoreProcessorDiffers,
                        {Hex8(id.idcode) + (theirs.empty() ? "" : " " + theirs), Hex8(m.idcode) + " " + m.processor}))) {
      return false;
    }
  }
  // Both chips are compared whatever parts were chosen, so an EEPROM-only restore also needs force
  // when the flash layout differs.
  for (SetPart part : {SetPart::Flash1, SetPart::Flash2}) {
    const PartRange ours = ConfiguredRange(d_.settings, part);
    const PartEntry& e = m.parts[Index(part)];
    const std::string chip = ChipName(d_.settings, ChipNumber(part));
    if (ours.start == e.start && ours.size == e.size && chip == e.chip) continue;
    if (differs(Message(OwnText::RestoreLayoutDiffers,
                        {std::string(PartName(part)), e.chip + " " + RangeText(part, e.start, e.size),
                         chip + " " + RangeText(part, ours.start, ours.size)}))) {
      return false;
    }
  }
  // Forced onto another layout, a memory is still written only into its own chip.
  for (SetPart part : parts_) {
    if (part == SetPart::Eeprom) continue;
    const PartRange ours = ConfiguredRange(d_.settings, part);
    const PartEntry& e = m.parts[Index(part)];
    // Force does not lift this check. The ends are added in 64 bits: FFE00000 + 200000 is
    // 100000000, which 32 bits would turn into 0 and let through.
    if (e.start < ours.start || std::uint64_t{e.start} + e.size > std::uint64_t{ours.start} + ours.size) {
      Refuse(Message(OwnText::FlashRangePastChip,
                     {Hex8(e.start), Hex8(std::uint64_t{e.start} + e.size - 1), std::to_string(ChipNumber(part)),
                      Hex8(ours.start), Hex8(std::uint64_t{ours.start} + ours.size - 1)}));
      return false;
    }
  }
  return true;
}

bool RestoreRun::Compare() {
  for (SetPart part : parts_) {
    const std::string name(PartName(part));
    d_.log.Append(Message(OwnText::RestoreComparing, {name}));
    std::vector<std::uint8_t> decoder;
    const Read read = ReadDecoder(part, ImageStart(part), static_cast<std::uint32_t>(Image(part).size()), decoder);
    if (read == Read::Stopped) Stopped();
    if (read != Read::Ok) return false;
    const std::vector<PlannedWrite> writes = Differences(part, decoder, ImageStart(part));
    std::uint64_t bytes = 0;
    for (const PlannedWrite& w : writes) bytes += w.length;
    if (writes.empty()) {
      d_.log.Append(Message(OwnText::RestoreEqual, {name}));
    } else {
      d_.log.Append(Message(part == SetPart::Eeprom ? OwnText::RestoreRowsDiffer : OwnText::RestoreBlocksDiffer,
                            {name, std::to_string(writes.size()), std::to_string(bytes)}));
      for (const PlannedWrite& w : writes) d_.log.Append(Message::Raw(PlanLine(w)));
    }
    // The plan keeps the order of parts_ and, within a part, of its blocks. Write relies on this
    // to find neighbours next to each other.
    r_.plan.insert(r_.plan.end(), writes.begin(), writes.end());
    // total counts the bytes to be written, not those compared; Write raises done towards it.
    r_.total += bytes;
  }
  return true;
}

// Sends the planned ranges of one part, merging those that touch, and stops at the first send that
// fails.
bool RestoreRun::Write(SetPart part) {
  std::vector<PlannedWrite> writes;
  for (const PlannedWrite& w : r_.plan) {
    if (PartNamed(w.memory) == part) writes.push_back(w);
  }
  const std::uint32_t image_start = ImageStart(part);
  const auto& image = Image(part);
  // Neighbouring ranges go in one send: one frame, one pass of the trap's staging.
  for (std::size_t i = 0; i < writes.size();) {
    // j ends up one past the last range that joins on. Rows at 020, 030 and 050 make two sends:
    // 020-03F with j - i = 2, then 050-05F.
    std::size_t j = i + 1;
    std::uint64_t end = std::uint64_t{writes[i].start} + writes[i].length;
    while (j < writes.size() && writes[j].start == end) end += writes[j++].length;
    // A stop is looked for before each send, so ranges already sent stay written and are counted
    // in the message.
    if (ctx_.stop.Requested()) {
      Stopped();
      return false;
    }
    JtagSendRequest rq;
    rq.within = BusyOwner::Restore;
    rq.address = writes[i].start;
    rq.length = end - writes[i].start;
    if (part == SetPart::Eeprom) {
      rq.source = JtagSource::Eeprom;
      // For the EEPROM the whole image is passed, and address and length pick the rows. For flash,
      // data holds just the bytes of the range.
      rq.data = image;
    } else {
      rq.source = JtagSource::File;
      const auto from = image.begin() + static_cast<std::ptrdiff_t>(writes[i].start - image_start);
      rq.data = std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(rq.length));
    }
    collected_.errors.clear();
    const JtagSendResult sent = d_.transfers.Send(rq, inner_);
    if (sent.outcome == Outcome::Cancelled) {
      Stopped();
      return false;
    }
    if (!sent.ok()) {
      r_.first_not_done = sent.first_not_done.value_or(rq.address);
      const Message text(OwnText::RestoreWriteFailed,
                         {std::string(PartName(part)), ReasonOf(sent, Message(Key::ErrorAtAddress) + " " +
                                                                          AddressText(part, *r_.first_not_done))});
      d_.log.Append(text);
      ReportError(ctx_, r_, text);
      r_.outcome = Outcome::Failed;
      return false;
    }
    // Counted only after the whole send succeeded; a send that failed or was cancelled partway
    // adds nothing. The row and block counters count planned ranges, not sends.
    r_.done += rq.length;
    if (part == SetPart::Eeprom) {
      r_.rows_written += static_cast<int>(j - i);
    } else {
      r_.blocks_written += static_cast<int>(j - i);
    }
    i = j;
  }
  return true;
}

// Reads back the whole image of the part, not just what was written, so a block that matched
// before and has changed since is found too.
bool RestoreRun::Verify(SetPart part) {
  const std::string name(PartName(part));
  d_.log.Append(Message(OwnText::RestoreVerifying, {name}));
  std::vector<std::uint8_t> decoder;
  const std::uint32_t start = ImageStart(part);
  const auto size = static_cast<std::uint32_t>(Image(part).size());
  Read read = ReadDecoder(part, start, size, decoder);
  if (read == Read::Stopped) Stopped();
  if (read != Read::Ok) return false;
  std::vector<PlannedWrite> still = Differences(part, decoder, start);
  // A block read wrong on the way is read once more before the restore is called failed.
  std::vector<Block> again;
  for (const PlannedWrite& w : still) again.push_back({w.start, w.length});
  if (!again.empty()) {
    std::vector<PlannedWrite> confirmed;
    for (const Block& b : again) {
      std::vector<std::uint8_t> bytes;
      read = ReadDecoder(part, b.start, b.length, bytes);
      if (read == Read::Stopped) Stopped();
      if (read != Read::Ok) return false;
      // The buffer holds this block alone, so the comparison must be limited to it; with the full
      // block list it would index outside the buffer.
      const auto d = Differences(part, bytes, b.start, {b});
      confirmed.insert(confirmed.end(), d.begin(), d.end());
    }
    still = confirmed;
  }
  if (still.empty()) {
    d_.log.Append(Message(OwnText::RestoreVerified, {name}));
    return true;
  }
  r_.first_not_done = still.front().start;
  const Message text(OwnText::RestoreVerifyDiffers,
                     {name, std::to_string(still.size()), AddressText(part, still.front().start)});
  d_.log.Append(text);
  ReportError(ctx_, r_, text);
  r_.outcome = Outcome::Failed;
  return false;
}

void RestoreRun::Go() {
  // parts_ follows the order of kSetParts, not of the request, and a part named twice is taken
  // once. An empty only chooses all three.
  for (SetPart part : kSetParts) {
    if (rq_.only.empty() || std::find(rq_.only.begin(), rq_.only.end(), part) != rq_.only.end()) parts_.push_back(part);
  }
  // Comes before the set is read. An empty only includes the EEPROM, so it is refused here as
  // well.
  if (rq_.eeprom_over == EepromRoute::Serial && std::find(parts_.begin(), parts_.end(), SetPart::Eeprom) != parts_.end()) {
    return Refuse(OwnText::EepromOverSerialUnavailable);
  }
  if (auto damaged = ReadBackupSet(rq_.dir, set_)) {
    return Refuse(Message(OwnText::SetDamaged, {PrintablePath(rq_.dir), *damaged}));
  }
  r_.set_sound = true;
  r_.manifest = set_.manifest;
  // Both chip definitions must be usable even for an EEPROM-only restore, since CheckDecoder
  // compares the layout of both.
  for (int chip : {1, 2}) {
    const FlashDefinition& f = chip == 1 ? d_.settings.flash1 : d_.settings.flash2;
    if (!f.defect.empty()) return Refuse(f.defect);
    if (FlashEnd(f) == FlashStart(f)) return Refuse(Message(OwnText::NoChipDefinition, {std::to_string(chip)}));
  }
  if (!rq_.dry_run) OpenRestoreLog();
  std::string names;
  for (SetPart part : parts_) names += (names.empty() ? "" : ", ") + std::string(PartName(part));
  d_.log.Append(Message(rq_.dry_run ? OwnText::RestoreStartingDry : OwnText::RestoreStarting,
                        {PrintablePath(rq_.dir), names, set_.manifest.created}));

  if (!CheckDecoder() || !Compare()) return;
  // A dry run ends here with the plan in the result, nothing written and no restore.log.
  if (rq_.dry_run) {
    r_.outcome = Outcome::Done;
    return;
  }
  if (r_.plan.empty()) {
    const Message text(OwnText::RestoreNothingToDo, {PrintablePath(rq_.dir)});
    d_.log.Append(text);
    ReportInformation(ctx_, r_, text);
    r_.outcome = Outcome::Done;
    return;
  }
  RestoreConfirmation question;
  question.set_dir = rq_.dir;
  question.writes = r_.plan;
  for (const PlannedWrite& w : r_.plan) {
    const SetPart part = PartNamed(w.memory);
    question.rows.push_back(Message(OwnText::RestorePlanRow, {w.memory, AddressText(part, w.start),
                                                              AddressText(part, std::uint64_t{w.start} + w.length - 1),
                                                              std::to_string(w.length)}));
  }
  question.text = Message(OwnText::RestoreConfirm,
                          {std::to_string(r_.plan.size()), std::to_string(r_.total), PrintablePath(rq_.dir)});
  if (!ctx_.decisions.ConfirmRestore(question)) {
    r_.declined = true;
    r_.outcome = Outcome::Cancelled;
    d_.log.Append(OwnText::RestoreDeclined);
    return;
  }
  std::vector<SetPart> written;
  writing_ = true;
  for (SetPart part : parts_) {
    const bool planned = std::any_of(r_.plan.begin(), r_.plan.end(),
                                     [part](const PlannedWrite& w) { return PartNamed(w.memory) == part; });
    // A part without differences is neither written nor read back.
    if (!planned) continue;
    written.push_back(part);
    if (!Write(part)) return;
  }
  // Verifying starts only after all parts are written, so a failure in a later Write leaves the
  // earlier parts written but not verified.
  for (SetPart part : written) {
    if (!Verify(part)) return;
  }
  const Message text(OwnText::RestoreDone, {PrintablePath(rq_.dir)});
  d_.log.Append(text);
  ReportInformation(ctx_, r_, text);
  r_.outcome = Outcome::Done;
}

}  // namespace

// Tab-separated, with the length in hex like the address: two rows from 020 give eeprom, 020, 20.
std::string PlanLine(const PlannedWrite& w) {
  const SetPart part = PartNamed(w.memory);
  return w.memory + '\t' + AddressText(part, w.start) + '\t' + IntToHex(w.length, 1);
}

RestoreResult RestoreJob::Run(const RestoreRequest& request, OperationContext& ctx) {
  RestoreResult r;
  // Held until Run returns, so the handlers of finished still run under the lease.
  BusyLease lease(ctx.busy, BusyOwner::Restore);
  if (!lease.taken()) {
    ReportError(ctx, r, OwnText::JtagBusy);
    return r;
  }
  RestoreRun(d_, request, ctx, r).Go();
  // Failed and stopped runs are announced too, and so is one that found nothing to write. A dry
  // run, a declined one and one that could not identify the processor are not.
  if (r.reached_decoder && !request.dry_run && !r.declined) finished.Emit(request, r);
  return r;
}

JobLine RestoreJobLine(const RestoreRequest& request, const RestoreResult& result) {
  JobLine line;
  line.operation = "restore";
  std::string target;
  for (SetPart part : kSetParts) {
    if (!request.only.empty() && std::find(request.only.begin(), request.only.end(), part) == request.only.end()) continue;
    const PartEntry& e = result.manifest.parts[Index(part)];
    target += (target.empty() ? "" : ", ") + std::string(PartName(part));
    // Without a sound set the manifest entries are still zero, and RangeText needs a length above
    // zero, so only the names are listed.
    if (result.set_sound) target += " " + RangeText(part, e.start, e.size);
  }
  line.target = target;
  line.outcome = result.outcome;
  std::error_code ec;
  const std::filesystem::path set = std::filesystem::absolute(request.dir, ec);
  // Records an absolute path, so the line does not depend on the folder the program ran in; if it
  // cannot be formed, the path is kept as given.
  line.detail = "set=" + (ec ? request.dir : set.lexically_normal().string()) + " blocks=" + std::to_string(result.blocks_written) +
                " rows=" + std::to_string(result.rows_written) + " bytes=" + std::to_string(result.done) + "/" +
                std::to_string(result.total) + (request.force ? " force=1" : "");
  if (result.first_not_done) line.detail += " first-not-done=" + Hex8(*result.first_not_done);
  return line;
}

}  // namespace tevarro
