// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/jtag_transfers.h"

#include <algorithm>

#include "jtag/firmware_checksum.h"
#include "jtag/jtag_fields.h"
#include "jtag/jtag_files.h"
#include "jtag/jtag_frame.h"
#include "jtag/jtag_signals.h"
#include "shell/hex_text.h"
#include "shell/safe_file.h"

namespace tevarro {

namespace {

// Moves blocks between the target and the program over JTAG, one transfer at a time, for five
// kinds of source. Receive and Send take the busy lease first, and the work that needs the links
// then runs as a callback inside OnPort. A receive is checked, read once or twice, judged, and
// only then passed to Take, which stores the bytes, files them or returns them. A send fetches its
// bytes, asks for confirmation, opens the port, checks the range and writes. The shared display
// and error_count_ follow each transfer, while the result object gathers the outcome, the counts
// and the first address not done.
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;
// Lowest address SendRamTable accepts; the upper limit comes from RamRangeRefusal.
constexpr std::uint32_t kRamStart = 0x40000000;
// Valid EEPROM offsets run from 0 to 0x7FF, which is why Hex3 is wide enough to print them.
constexpr std::uint64_t kEepromSize = 2048;

// The mask keeps the text at 32 bits: an address just past the top, 0x100000000, prints as
// 00000000 and not with nine digits.
std::string Hex8(std::uint64_t v) { return IntToHex(v & 0xFFFFFFFFu, 8); }
std::string Hex3(std::uint64_t v) { return IntToHex(v, 3); }

// The bytes of a receive that the source takes (and that a second read must agree on).
std::uint64_t TakenCount(JtagSource source, std::uint32_t a, std::uint64_t length, std::uint64_t n) {
  // A file gets exactly the length asked for, although the read itself may have been rounded up.
  if (source == JtagSource::File) return length;
  // Cuts a rounded read at the end of the EEPROM: from 0x780 with length 0x40, n is 0xFF but only
  // 0x80 bytes exist there, so 0x80 are taken. The subtraction needs a to be no more than 2048,
  // which the acceptance check has to ensure before this is called.
  if (source == JtagSource::Eeprom) return std::min<std::uint64_t>(n, kEepromSize - a);
  // Tables and frames keep the rounded count, so their taker can get more bytes than the length
  // field says.
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Status and reports

void JtagTransfers::StartStatus(Key task, std::uint32_t address, std::uint64_t maximum, OperationContext& ctx) {
  // Resets the counter together with the display, so errors add up per transfer. The fields are
  // filled between Clear and Changed, so the change is announced once with the new values in
  // place. The maximum is the length asked for, not the rounded count that is read.
  JtagDisplay& d = d_.jtag.display;
  error_count_ = 0;
  d.Clear();
  d.task = task;
  d.address = address;
  d.errors = 0;
  d.progress_max = static_cast<std::int64_t>(maximum);
  d.started_ms = ctx.clock.NowMs();
  d.Changed();
  ctx.repaint.ShowProgressNow();
}

// Leaves error_count_ alone, so ErrorCount still answers for the finished transfer after the
// display has been emptied.
void JtagTransfers::ClearStatus() {
  d_.jtag.display.Clear();
  d_.jtag.display.Changed();
}

// error_count_ is the master and the display only a copy of it; raise it here and nowhere else, or
// the two drift apart.
void JtagTransfers::CountError() {
  ++error_count_;
  d_.jtag.display.errors = error_count_;
  d_.jtag.display.Changed();
}

void JtagTransfers::OnPort(OperationContext& ctx, Result& r, const std::function<void()>& work) {
  d_.log.Append(Key::OpeningLpt);
  // Holds the port for the rest of this function and releases it in its destructor, so it must
  // outlive work().
  PortOperation port(d_.port);
  if (!port.ok()) {
    // On a refusal work never runs and no closing line is logged; the caller sees only what was
    // reported into r.
    ReportError(ctx, r, port.error());
    return;
  }
  ctx.repaint.ShowProgressNow();
  // An early return inside a callback leaves only the callback, so the closing line below is still
  // logged after a refused range.
  work();
  d_.log.Append(Key::ClosingLpt);
}

// ---------------------------------------------------------------------------------------------
// Receive

std::optional<JtagReceiveRequest> JtagTransfers::ReceiveRequestFromPage(JtagSource source, bool read_twice) {
  JtagReceiveRequest request;
  request.source = source;
  // Address and length are taken over as the fields give them; range checks wait until
  // ReceiveOnPort.
  request.address = JtagFieldNumber(d_.settings.DirecJtag);
  request.length = JtagFieldNumber(d_.settings.LongJtag);
  request.read_twice = read_twice;
  if (source == JtagSource::File) {
    auto choice = d_.file_dialogs.Save(d_.catalogue.Text(Key::ReceiveFileFilter), "", 1);
    // Tells the caller not to call Receive at all, which differs from a request whose file is
    // empty: Take answers that one with the bytes in the result.
    if (!choice) return std::nullopt;
    request.file = choice->path;
  }
  return request;
}

JtagReceiveResult JtagTransfers::Receive(const JtagReceiveRequest& request, OperationContext& ctx) {
  JtagReceiveResult r;
  r.total = request.length;
  // The lease comes before the port, so a second transfer is turned away without touching the port
  // or the display. request.within names the owner of an enclosing job, when there is one.
  BusyLease lease(ctx.busy, BusyOwner::Jtag, request.within);
  if (!lease.taken()) {
    ReportError(ctx, r, OwnText::JtagBusy);
    return r;
  }
  // Capturing by reference is fine here because OnPort runs the callback before it returns.
  OnPort(ctx, r, [&] { ReceiveOnPort(request, ctx, r); });
  return r;
}

// Works in a fixed order: refuse, start the status, read, release the target, judge the read, hand
// over. The refusals return before StartStatus, so they leave the display and the error counter
// untouched.
void JtagTransfers::ReceiveOnPort(const JtagReceiveRequest& rq, OperationContext& ctx, JtagReceiveResult& r) {
  const FlashDefinition& flash2 = d_.settings.flash2;
  // Checked before ReceiveAccepted, because the flash table's allowed range comes from this chip's
  // definition. The other sources can be received even while that definition has a defect.
  if (rq.source == JtagSource::FlashTable && !flash2.defect.empty()) {
    ReportError(ctx, r, flash2.defect);
    return;
  }
  // A range past the top of the address space would wrap round to 0.
  if (rq.address >= kAddressSpace || rq.length > kAddressSpace - rq.address ||
      !ReceiveAccepted(rq.source, rq.address, rq.length, flash2)) {
    ReportError(ctx, r, Key::BadAddressOrLength);
    return;
  }
  // Loses nothing, since addresses of 2^32 and more were refused above.
  const auto a = static_cast<std::uint32_t>(rq.address);
  const std::uint64_t l = rq.length;
  // Whole blocks arrive: a length off the 256-byte grid is read up to the end of its block.
  const std::uint64_t n = l % 256 != 0 ? (l | 0xFF) : l;
  const std::uint64_t taken = TakenCount(rq.source, a, l, n);
  // One byte more than n and never under 257: n = 0x76FF gives 0x7700 bytes, and n = 0 still gives
  // 257.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max<std::uint64_t>(n + 1, 257)), 0);
  std::vector<std::uint8_t> again;
  StartStatus(Key::TaskRead, a, l, ctx);

  JtagService& jtag = d_.jtag;
  // One stop record serves both reads, so a stop during either of them is seen by the single test
  // further down.
  BlockStop stop{&ctx.stop};
  std::uint64_t received = 0;
  auto read = [&](std::vector<std::uint8_t>& into) -> std::uint64_t {
    if (rq.source != JtagSource::Eeprom) return jtag.memory.ReadMemory(into, a, n, &stop);
    const std::int64_t got = jtag.trap.ReadEeprom(into, a, n, jtag.trap.TrapAddress(), &stop);
    // A negative count means failure; as an unsigned number it would look like a huge successful
    // read, so it becomes 0.
    return got < 0 ? 0 : static_cast<std::uint64_t>(got);
  };
  {
    // The inner block ends the frame, and the trap session inside it, before anything is judged or
    // reported. The session is declared after the frame and so ends first; keep that order.
    JtagFrame frame(jtag.tap, d_.log);
    if (rq.source == JtagSource::Eeprom) {
      TrapSession session(jtag.memory, jtag.trap, d_.log, ctx, r);
      if (session.ready()) {
        received = read(buffer);
        // The second read is made only after a complete first one, inside the same session. Its
        // count replaces the first, so a stop or failure in the second read is reported at the
        // point that read had reached.
        if (rq.read_twice && received >= n && !stop.stopped) {
          again.assign(buffer.size(), 0);
          received = read(again);
        }
      }
    } else {
      d_.log.Append(Key::ReceivingData);
      received = read(buffer);
      if (rq.read_twice && received >= n && !stop.stopped) {
        again.assign(buffer.size(), 0);
        received = read(again);
      }
    }
  }
  if (rq.source != JtagSource::Eeprom) {
    // Address of the last byte that arrived. If the read fell short, the branch below replaces it
    // with the first missing address.
    jtag.display.address = static_cast<std::uint32_t>(a + received - 1);
    jtag.display.progress = static_cast<std::int64_t>(received);
    jtag.display.Changed();
  }
  // n can be larger than l, so the count reported is capped at what was asked for.
  r.done = std::min(received, l);

  // A stop is tested before the short count, since a stopped read is usually short as well and
  // would otherwise be counted as an error. With a = 40000000, l = 0x7600 and 0x100 bytes done,
  // the text gives 40000000 to 400000FF as read and 40000100 to 400075FF as left.
  if (stop.stopped) {
    r.outcome = Outcome::Cancelled;
    r.first_not_done = a + r.done;
    const std::uint64_t last = a + l - 1;
    const auto hex = rq.source == JtagSource::Eeprom ? Hex3 : Hex8;
    const Message left = r.done == 0 ? Message(OwnText::JtagNothingRead, {hex(a), hex(last)})
                                     : Message(OwnText::JtagReadAndLeft, {hex(a), hex(a + r.done - 1),
                                                                          hex(a + r.done), hex(last)});
    d_.log.Append(left);
    ReportError(ctx, r, left);
  } else if (received < n) {
    // A trap session that was not ready leaves received at 0 and also ends here, with the start
    // address as the first one not read.
    CountError();
    jtag.display.address = static_cast<std::uint32_t>(a + received);
    jtag.display.Changed();
    r.first_not_done = a + received;
    Message text = Message(Key::ErrorAtAddress) + " " + Hex8(a + received);
    if (rq.source == JtagSource::Eeprom && !jtag.trap.last_failure().empty()) text = text + "\n" + jtag.trap.last_failure();
    ReportError(ctx, r, text);
  } else if (rq.read_twice && !std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(taken),
                                          again.begin())) {
    // Reaching this branch means both reads were complete, so the second buffer is filled and
    // covers every index compared. Only the bytes the source takes count; a difference in the
    // surplus of a rounded read is ignored.
    std::uint64_t differing = 0;
    std::optional<std::uint64_t> first;
    for (std::uint64_t i = 0; i < taken; ++i) {
      if (buffer[static_cast<std::size_t>(i)] == again[static_cast<std::size_t>(i)]) continue;
      ++differing;
      if (!first) first = i;
    }
    CountError();
    r.reads_differ = true;
    // first is certainly set: the branch is entered only when at least one byte differs.
    r.first_not_done = a + *first;
    const auto hex = rq.source == JtagSource::Eeprom ? Hex3 : Hex8;
    const Message text(OwnText::ReadTwiceDiffer, {std::to_string(differing), hex(a + *first)});
    d_.log.Append(text);
    ReportError(ctx, r, text);
  } else {
    // This message is about the read alone. The outcome becomes Done only once Take has accepted
    // the bytes.
    const Key success = PresetOf(rq.source).success;
    d_.log.Append(success);
    ReportInformation(ctx, r, success);
    if (Take(rq, a, std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(taken)), ctx, r)) {
      r.outcome = Outcome::Done;
      r.done = l;
    } else {
      // A refused hand-over counts as nothing done from the start address on, although the bytes
      // had arrived.
      r.first_not_done = a;
    }
  }
  // Every path after StartStatus must come through here, or the display keeps showing a finished
  // transfer.
  ClearStatus();
}

// Returns false only after reporting why, so the caller adds no message of its own. The page is
// asked for at the very end, once its data is in place; results that go to a file or back to the
// caller return earlier and bring up no page.
bool JtagTransfers::Take(const JtagReceiveRequest& rq, std::uint32_t a, std::span<const std::uint8_t> bytes,
                         OperationContext& ctx, JtagReceiveResult& r) {
  const JtagConsumer consumer = PresetOf(rq.source).consumer;
  // The caller wants the bytes themselves, so no page data is replaced.
  if (!rq.hand_over) {
    r.data.assign(bytes.begin(), bytes.end());
    return true;
  }
  switch (rq.source) {
    case JtagSource::RamTable:
    case JtagSource::FlashTable:
      if (auto refusal = d_.received.TakeTableImage(bytes, rq.source == JtagSource::RamTable)) {
        ReportError(ctx, r, *refusal);
        return false;
      }
      break;
    case JtagSource::Frame: d_.received.TakeFrame(bytes); break;
    case JtagSource::Eeprom: d_.received.TakeEeprom(bytes, a); break;
    case JtagSource::File: {
      if (rq.file.empty()) {
        r.data.assign(bytes.begin(), bytes.end());
        return true;
      }
      // Exactly the length asked for, not the rounded count read.
      Message error;
      // The span was already cut to the requested length by TakenCount, so its size can be written
      // as it is.
      if (!WriteFileSafely(rq.file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                           error)) {
        d_.log.Append(error);
        ReportError(ctx, r, error);
        return false;
      }
      return true;
    }
  }
  show_page.Emit(consumer);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Send

std::optional<JtagSendRequest> JtagTransfers::SendRequestFromPage(JtagSource source) {
  JtagSendRequest request;
  request.source = source;
  request.address = JtagFieldNumber(d_.settings.DirecJtag);
  request.length = JtagFieldNumber(d_.settings.LongJtag);
  // The setting is copied into the request, so SendFile obeys the request and does not look at the
  // settings for it.
  request.add_checksum = d_.settings.AddFirmwareCRC;
  if (source == JtagSource::File) {
    auto choice = d_.file_dialogs.Open(d_.catalogue.Text(Key::FirmwareFileFilter), 1);
    if (!choice) return std::nullopt;
    request.file = choice->path;
  }
  return request;
}

JtagSendResult JtagTransfers::Send(const JtagSendRequest& request, OperationContext& ctx) {
  JtagSendResult r;
  // Answered before the lease is taken, so it succeeds even while the links are busy, and sent is
  // not emitted for it.
  if (request.source == JtagSource::Frame) {
    // "Enviar" with "Imagen capturada" does nothing: there is nothing to be asked for.
    r.outcome = Outcome::Done;
    return r;
  }
  BusyLease lease(ctx.busy, BusyOwner::Jtag, request.within);
  if (!lease.taken()) {
    ReportError(ctx, r, OwnText::JtagBusy);
    return r;
  }
  switch (request.source) {
    case JtagSource::RamTable: SendRamTable(request, ctx, r); break;
    case JtagSource::FlashTable: SendFlashTable(request, ctx, r); break;
    case JtagSource::Eeprom: SendEeprom(request, ctx, r); break;
    case JtagSource::File: SendFile(request, ctx, r); break;
    case JtagSource::Frame: break;
  }
  // Runs while the lease is still held, since lease lives until the return.
  sent.Emit(request, r);
  return r;
}

// Judges a send by comparing done with count; from ended only a stop is read, and it is tested
// first. Callers that rejected the address pass done = 0 and so land in the short branch, which
// names the start address.
void JtagTransfers::ReportSend(std::uint32_t a, std::uint64_t done, std::uint64_t count, Outcome ended, Area area,
                               OperationContext& ctx, JtagSendResult& r) {
  JtagDisplay& d = d_.jtag.display;
  // The last address written: a = 401289A0 with 0x7600 bytes done gives 4012FF9F.
  d.address = static_cast<std::uint32_t>(a + done - 1);
  d.progress = static_cast<std::int64_t>(done);
  d.Changed();
  ctx.repaint.ShowProgressNow();
  r.done = done;
  if (ended == Outcome::Cancelled) {
    r.outcome = Outcome::Cancelled;
    r.first_not_done = a + done;
    // A flash range says itself what it wrote; a plain write is said here.
    if (area == Area::Memory) {
      const std::uint64_t last = a + count - 1;
      const Message left = done == 0 ? Message(OwnText::MemoryNothingWritten, {Hex8(a), Hex8(last)})
                                     : Message(OwnText::MemoryWrittenAndLeft,
                                               {Hex8(a), Hex8(a + done - 1), Hex8(a + done), Hex8(last)});
      d_.log.Append(left);
      ReportError(ctx, r, left);
    }
  } else if (done < count) {
    // Counts one error for the whole send, however many bytes are lacking.
    CountError();
    r.first_not_done = a + done;
    const Message text = Message(Key::ErrorAtAddress) + Hex8(a + done);
    d_.log.Append(text);
    ReportError(ctx, r, text);
  } else if (!r.ignored_blocks.empty()) {
    // Every byte was handled, but not every block written: that is no success.
    CountError();
    r.outcome = Outcome::Short;
    // An ignored block may begin below the range when the range starts in its middle: with a =
    // 0x10100 and block 0x10000, the first address not done is 0x10100.
    r.first_not_done = std::max<std::uint64_t>(a, r.ignored_blocks.front());
    std::string blocks;
    for (std::uint32_t b : r.ignored_blocks) blocks += (blocks.empty() ? "" : ", ") + Hex8(b);
    const Message text(OwnText::IgnoredBlocksNotWritten, {std::to_string(r.ignored_blocks.size()), blocks});
    d_.log.Append(text);
    ReportError(ctx, r, text);
  } else {
    r.outcome = Outcome::Done;
    d_.log.Append(Key::DataSent);
    ReportInformation(ctx, r, Key::DataSent);
  }
  ClearStatus();
}

FlashProgramResult JtagTransfers::Program(int chip, std::uint32_t a, const std::vector<std::uint8_t>& data,
                                          FlashVariant variant, const JtagSendRequest& request,
                                          OperationContext& ctx) {
  FlashProgramRequest program;
  program.chip = chip;
  program.address = a;
  // Only a pointer is passed, so data has to stay alive and unresized until ProgramFlashRange
  // returns.
  program.data = data.data();
  program.count = data.size();
  program.variant = variant;
  program.on_block_failure = request.on_block_failure;
  program.within = BusyOwner::Jtag;  // inside the send's lease
  return d_.jtag.flash.ProgramFlashRange(program, ctx);
}

// Each sender calls this before OnPort, so the port is not held while the question is open. The
// range checks come later, so the summary may describe an address that is then refused.
bool JtagTransfers::ConfirmSend(const JtagSendRequest& rq, std::uint64_t a, std::uint64_t count, WriteSource source,
                                OperationContext& ctx, JtagSendResult& r) {
  if (rq.within != BusyOwner::None) return true;
  WriteSummary summary;
  summary.first_address = a;
  summary.byte_count = count;
  summary.source = source;
  if (source == WriteSource::File) summary.source_file = rq.file;
  if (rq.source == JtagSource::Eeprom) {
    summary.target = Message(OwnText::WriteTargetEepromJtag);
    summary.address_digits = 3;
    // The command line names the file it loaded the image from.
    if (rq.file.empty()) {
      // For the EEPROM the source argument is overridden: either the page's data says where it
      // came from, or the request's file does.
      summary.source = d_.to_send.EepromSource(summary.source_file);
    } else {
      summary.source = WriteSource::File;
      summary.source_file = rq.file;
    }
    const std::string folder = d_.to_send.EepromBackupsFolder();
    // The backup is announced only when it was requested and there is a folder to keep it in.
    if (rq.backup && !folder.empty()) summary.note = Message(OwnText::EepromBackupFirst, {PrintablePath(folder)});
  } else {
    // RAM is the assumption until a chip claims the start address. Only the start is looked at
    // here; a range that begins in RAM and runs into a chip is caught by RamRangeRefusal.
    summary.target = Message(OwnText::WriteTargetRam);
    for (int chip : {1, 2}) {
      const FlashDefinition& f = chip == 1 ? d_.settings.flash1 : d_.settings.flash2;
      if (!f.defect.empty() || !InChip(f, a)) continue;
      // The type is a stored number, so it is checked against the list before indexing; an unknown
      // one shows as "?".
      const std::string type = f.type >= 0 && static_cast<std::size_t>(f.type) < d_.settings.flash_chips.size()
                                   ? d_.settings.flash_chips[static_cast<std::size_t>(f.type)]
                                   : std::string("?");
      summary.target = Message(OwnText::WriteTargetFlash, {std::to_string(chip), type});
      break;
    }
  }
  if (ConfirmWrite(ctx, summary)) return true;
  // Nothing was opened or written yet, so the first address not done is the start.
  r.outcome = Outcome::Cancelled;
  r.first_not_done = a;
  return false;
}

std::optional<Message> JtagTransfers::RamRangeRefusal(std::uint64_t a, std::uint64_t count) const {
  // The order matters: a is known to lie below 2^32 before it is subtracted, so the unsigned
  // difference cannot wrap.
  if (a >= kAddressSpace || count > kAddressSpace - a) return Message(Key::BadAddress);
  const std::uint64_t end = a + count;
  for (int chip : {1, 2}) {
    const FlashDefinition& f = chip == 1 ? d_.settings.flash1 : d_.settings.flash2;
    // Both ranges are half-open, so merely touching is allowed. With a chip at 0x1000 to 0x2000
    // and a start of 0xF00, 0x100 bytes end exactly at the chip and pass, while 0x101 are refused.
    // An empty write or an empty chip never overlaps.
    const std::uint64_t s = FlashStart(f);
    const std::uint64_t e = FlashEnd(f);
    // Plain bus writes into a flash chip are command cycles to it, not data.
    if (count != 0 && e > s && a < e && s < end) {
      return Message(OwnText::RamRangeIntoFlash, {Hex8(a), Hex8(end - 1), std::to_string(chip), Hex8(s), Hex8(e - 1)});
    }
  }
  return std::nullopt;
}

void JtagTransfers::SendRamTable(const JtagSendRequest& rq, OperationContext& ctx, JtagSendResult& r) {
  if (d_.to_send.LoadedTable() != SendData::Table::Ram) {
    ReportError(ctx, r, Key::NoChannelListLoaded);
    return;
  }
  // The size follows the channel setting and not the request's length; the two values match the
  // lengths in the RAM table's preset.
  const std::uint64_t count = d_.settings.NumCanales == 1 ? 0xEC00 : 0x7600;
  const std::vector<std::uint8_t> buffer = d_.to_send.RamTableRecords(static_cast<std::size_t>(count));
  r.total = count;
  if (!ConfirmSend(rq, rq.address, count, WriteSource::ChannelList, ctx, r)) return;
  OnPort(ctx, r, [&] {
    // These two refusals leave before StartStatus, so they count no error and no ReportSend
    // follows them.
    if (rq.address < kRamStart) {
      ReportError(ctx, r, Key::BadAddress);
      return;
    }
    if (auto refusal = RamRangeRefusal(rq.address, count)) {
      ReportError(ctx, r, *refusal);
      return;
    }
    const auto a = static_cast<std::uint32_t>(rq.address);
    StartStatus(Key::TaskWrite, a, count, ctx);
    BlockStop stop{&ctx.stop};
    // Returns the number of bytes written, which ReportSend compares with count to tell a full
    // write from a short one.
    const std::uint64_t written = d_.jtag.memory.WriteRam(buffer.data(), a, count, &stop);
    ReportSend(a, written, count, stop.stopped ? Outcome::Cancelled : Outcome::Done, Area::Memory, ctx, r);
  });
}

void JtagTransfers::SendFlashTable(const JtagSendRequest& rq, OperationContext& ctx, JtagSendResult& r) {
  if (d_.to_send.LoadedTable() != SendData::Table::Flash) {
    ReportError(ctx, r, Key::NoChannelListLoaded);
    return;
  }
  const std::vector<std::uint8_t> image = d_.to_send.FlashTableImage();
  // The image decides the length; the request's length plays no part here.
  const std::uint64_t l = image.size();
  r.total = l;
  if (!ConfirmSend(rq, rq.address, l, WriteSource::ChannelList, ctx, r)) return;
  OnPort(ctx, r, [&] {
    // Clamped for display and reporting only: a plain cast would turn 0x100000010 into the
    // believable address 10. The checks below use the unclamped rq.address.
    const auto a = static_cast<std::uint32_t>(std::min<std::uint64_t>(rq.address, 0xFFFFFFFF));
    StartStatus(Key::TaskWrite, a, l, ctx);
    std::uint64_t done = 0;
    Outcome ended = Outcome::Done;
    const FlashDefinition& flash2 = d_.settings.flash2;
    if (!flash2.defect.empty()) {
      ReportError(ctx, r, flash2.defect);
    } else if (rq.address >= kAddressSpace || !InChip(flash2, rq.address)) {
      ReportError(ctx, r, Key::BadAddress);
    } else {
      // Always chip 2, because the check above accepts only addresses inside it.
      const FlashProgramResult programmed = Program(2, a, image, FlashVariant::Table, rq, ctx);
      done = programmed.done;
      ended = programmed.outcome;
      r.ignored_blocks = programmed.ignored_blocks;
      // Appended, so messages already in r are kept.
      r.messages.insert(r.messages.end(), programmed.messages.begin(), programmed.messages.end());
    }
    // A rejected address is reported with the start address too: nothing of the table was sent.
    ReportSend(a, done, l, ended, Area::Flash, ctx, r);
  });
}

// Needs the trap session that SendEeprom has open. It reads all 2048 bytes whatever range is about
// to be written, so the copy is complete even for a partial send.
bool JtagTransfers::KeepEepromBackup(OperationContext& ctx, JtagSendResult& r) {
  JtagService& jtag = d_.jtag;
  std::vector<std::uint8_t> current(kEepromSize, 0xFF);
  BlockStop stop{&ctx.stop};
  const std::int64_t got = jtag.trap.ReadEeprom(current, 0, kEepromSize, jtag.trap.TrapAddress(), &stop);
  Message said;
  bool kept = false;
  if (stop.stopped) {
    r.outcome = Outcome::Cancelled;
    said = Message(OwnText::EepromBackupStopped);
  } else if (got != static_cast<std::int64_t>(kEepromSize)) {
    // Any count but the full 2048 is a failure. A negative one is shown as offset 000, a partial
    // one as the offset where the read ended.
    said = Message(OwnText::EepromBackupReadFailed,
                   {Message(Key::ErrorAtAddress) + " " + Hex3(static_cast<std::uint64_t>(std::max<std::int64_t>(got, 0)))});
  } else {
    kept = d_.to_send.KeepEepromBackup(current, said);
  }
  // Whatever KeepEepromBackup of the send data put into said is logged on success too; only a
  // failure is also reported as an error.
  if (!said.empty()) d_.log.Append(said);
  if (!kept) {
    CountError();
    ReportError(ctx, r, said);
  }
  return kept;
}

void JtagTransfers::SendEeprom(const JtagSendRequest& rq, OperationContext& ctx, JtagSendResult& r) {
  // An image in the request goes before the page's own; the all-FF test below applies only to the
  // page's.
  const std::vector<std::uint8_t> bytes = rq.data ? *rq.data : d_.to_send.EepromBytes();
  const std::uint64_t l = rq.length;
  r.total = l;
  // The page's image, as the EEPROM page would write it: one that holds nothing of a decoder's
  // would erase the configuration.
  if (!rq.data && !rq.force) {
    // The whole image is tested, not just the range to be sent. An empty image also counts as
    // blank, since all_of is true for no elements.
    const bool blank = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
    if (blank) {
      ReportError(ctx, r, Message(OwnText::EepromAllFF));
      return;
    }
  }
  if (!ConfirmSend(rq, rq.address, l, WriteSource::EditedHere, ctx, r)) return;
  OnPort(ctx, r, [&] {
    // The tests build on each other: the first keeps the subtraction from wrapping, and the second
    // keeps the sum from overflowing. From 0x7F0, 0x10 bytes fit and 0x11 are refused. The last
    // test makes sure the image itself covers the range.
    if (rq.address > kEepromSize - 1 || l > kEepromSize - rq.address || rq.address + l > bytes.size()) {
      ReportError(ctx, r, Key::BadAddress);
      return;
    }
    const auto offset = static_cast<std::uint32_t>(rq.address);
    JtagService& jtag = d_.jtag;
    {
      JtagFrame frame(jtag.tap, d_.log);
      TrapSession session(jtag.memory, jtag.trap, d_.log, ctx, r);
      // The backup reads through the trap, so the session must be ready first. If the backup
      // fails, this branch is taken and the write is skipped. Inside a composed job no backup is
      // made here.
      if (session.ready() && rq.backup && rq.within == BusyOwner::None && !KeepEepromBackup(ctx, r)) {
        r.first_not_done = offset;
      } else if (session.ready()) {
        BlockStop stop{&ctx.stop};
        // The offset applies to image and EEPROM alike: address 0x100 with length 0x80 writes
        // image bytes 0x100 to 0x17F to the same places.
        const bool written = jtag.trap.WriteEeprom(bytes.data() + offset, offset, l, jtag.trap.TrapAddress(), &stop);
        if (stop.stopped) {
          // Stopped while the bytes were staged: the EEPROM itself was not touched.
          r.outcome = Outcome::Cancelled;
          r.first_not_done = offset;
          const Message left(OwnText::EepromNothingWritten, {Hex3(offset), Hex3(offset + l - 1)});
          d_.log.Append(left);
          ReportError(ctx, r, left);
        } else if (written) {
          r.outcome = Outcome::Done;
          r.done = l;
          d_.log.Append(Key::EepromWritten);
          ReportInformation(ctx, r, Key::EepromWritten);
        } else {
          r.first_not_done = offset;
          d_.log.Append(Key::EepromWriteFailed);
          Message text(Key::EepromWriteFailed);
          if (!jtag.trap.last_failure().empty()) text = text + "\n" + jtag.trap.last_failure();
          ReportError(ctx, r, text);
        }
      } else {
        r.first_not_done = offset;
      }
    }
    ClearStatus();
  });
}

void JtagTransfers::SendFile(const JtagSendRequest& rq, OperationContext& ctx, JtagSendResult& r) {
  std::vector<std::uint8_t> buffer;
  if (rq.data) {
    // A copy, because the checksum block may be written into the buffer later and the request's
    // data must stay as it was.
    buffer = *rq.data;
  } else {
    std::string content;
    Message error;
    ReadFailure why = ReadFailure::None;
    if (!ReadJtagFile(rq.file, kDefaultMaxReadBytes, content, error, why)) {
      // The file-in-use text covers a file that cannot be opened; the rest need their own words.
      ReportError(ctx, r, why == ReadFailure::CannotOpen ? Message(Key::FileInUse) : error);
      return;
    }
    buffer.assign(content.begin(), content.end());
  }
  const std::uint64_t l = buffer.size();
  r.total = l;
  // Confirmed with the real size of the content; the request's length is not used for a file.
  if (!ConfirmSend(rq, rq.address, l, rq.data ? WriteSource::EditedHere : WriteSource::File, ctx, r)) return;
  OnPort(ctx, r, [&] {
    const auto a = static_cast<std::uint32_t>(std::min<std::uint64_t>(rq.address, 0xFFFFFFFF));
    StartStatus(Key::TaskWrite, a, l, ctx);
    const FlashDefinition& flash1 = d_.settings.flash1;
    const FlashDefinition& flash2 = d_.settings.flash2;
    std::uint64_t done = 0;
    Outcome ended = Outcome::Done;
    Area area = Area::Flash;
    if (!flash1.defect.empty() || !flash2.defect.empty()) {
      // Which chip the address lies in cannot be told while a chip's layout is unknown.
      if (!flash1.defect.empty()) ReportError(ctx, r, flash1.defect);
      if (!flash2.defect.empty()) ReportError(ctx, r, flash2.defect);
    } else if (rq.address >= kAddressSpace || l > kAddressSpace - rq.address) {
      ReportError(ctx, r, Key::BadAddress);
    } else if (InChip(flash1, a) || InChip(flash2, a)) {
      // Chip 1 wins should both definitions cover the address.
      const int chip = InChip(flash1, a) ? 1 : 2;
      // The block goes only into an image for chip 1 that is long enough to contain it; a shorter
      // one is sent unchanged.
      if (chip == 1 && rq.add_checksum && l >= kChecksumBlockOffset + kChecksumBlockSize) {
        PlaceFirmwareChecksumBlock(buffer, d_.checksum_log);
      }
      const FlashProgramResult programmed = Program(chip, a, buffer, FlashVariant::File, rq, ctx);
      done = programmed.done;
      ended = programmed.outcome;
      r.ignored_blocks = programmed.ignored_blocks;
      r.messages.insert(r.messages.end(), programmed.messages.begin(), programmed.messages.end());
    } else if (auto refusal = RamRangeRefusal(a, l)) {
      // Reached when the start lies outside both chips but the range runs into one of them.
      ReportError(ctx, r, *refusal);
    } else {
      // Neither chip: straight into RAM, without the trap.
      area = Area::Memory;
      BlockStop stop{&ctx.stop};
      done = d_.jtag.memory.WriteRam(buffer.data(), a, l, &stop);
      if (stop.stopped) ended = Outcome::Cancelled;
    }
    // The refusals above come here as well, with done still 0, so a non-empty file is also
    // reported as not sent from its start address.
    ReportSend(a, done, l, ended, area, ctx, r);
  });
}

}  // namespace tevarro
