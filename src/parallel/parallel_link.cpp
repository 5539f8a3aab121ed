// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/parallel_link.h"

#include "parallel/port_registers.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

namespace {

using namespace lpt::control;
namespace status = lpt::status;

constexpr std::int64_t kRecoveryLimitMs = 500;  // fixed: the loaders release PError well within it

std::uint32_t Ms(std::int64_t value) { return value < 0 ? 0u : static_cast<std::uint32_t>(value); }

}  // namespace

ParallelLink::ParallelLink(PortAccess& port, const Settings& settings, DialogHost& dialogs, RepaintHost* repaint)
    : port_(port), settings_(settings), dialogs_(&dialogs), repaint_(repaint) {}

std::uint16_t ParallelLink::Status() const { return static_cast<std::uint16_t>(port_.base() + lpt::kStatus); }
std::uint16_t ParallelLink::Control() const { return static_cast<std::uint16_t>(port_.base() + lpt::kControl); }

template <typename Condition>
bool ParallelLink::PollUntil(Condition done, std::int64_t limit_ms) {
  const std::uint64_t start = port_.clock().NowMs();
  const std::uint64_t end = start + Ms(limit_ms);
  for (;;) {
    if (done()) return true;
    if (port_.clock().NowMs() > end) return false;
  }
}

void ParallelLink::OpenLink() {
  // A new operation: whatever happened on the port since the last one, its control values come
  // from the register again.
  control_.reset();
  port_.PortOut(Data(), 0x00);
  std::uint8_t c = ReadControl();
  c = static_cast<std::uint8_t>((c | kSelectIn | kInit) & ~(kIrqEnable | kAutoFeed | kStrobe));
  WriteControl(c);
  port_.PortOut(static_cast<std::uint16_t>(port_.base() + lpt::kExtendedControl), lpt::kExtendedControlPs2);
  c = ReadControl();
  c = static_cast<std::uint8_t>(c & ~kInit);  // the peripheral's interface is held in reset
  WriteControl(c);
  port_.DelayMs(Ms(settings_.RetardoApertura1));
  c = static_cast<std::uint8_t>((c | kInit) & ~kDirection);
  WriteControl(c);
  port_.DelayMs(Ms(settings_.RetardoApertura2));
  if (repaint_ != nullptr) repaint_->ShowProgressNow();  // the log lines written so far

  switch (Negotiate()) {
    case NegotiationResult::NoData: link_state_ = "DNA"; break;
    case NegotiationResult::DataAvailable: link_state_ = "DA"; break;
    case NegotiationResult::Failed: link_state_ = "ERROR"; break;
  }
  if (link_state_ == "DNA") {
    // The reverse idle condition, held until CloseLink.
    c = static_cast<std::uint8_t>(ReadControl() | kIrqEnable);
    WriteControl(c);
    c = static_cast<std::uint8_t>(c | kAutoFeed);
    WriteControl(c);
  }
}

NegotiationResult ParallelLink::Fail(Key message) {
  dialogs_->ShowError(message);
  ForceIdle();
  return NegotiationResult::Failed;
}

NegotiationResult ParallelLink::Negotiate() {
  port_.PortOut(Data(), 0x00);  // the extensibility request byte
  std::uint8_t c = ReadControl();
  c = static_cast<std::uint8_t>((c | kAutoFeed) & ~kSelectIn);
  port_.DelayCycles(settings_.RetardoNegociacion1);
  WriteControl(c);

  // Phase 2: each line is its own status read, as the peripheral may be changing them.
  auto answered = [this] {
    return !port_.StatusBit(status::kAck) && port_.StatusBit(status::kFault) && port_.StatusBit(status::kSelect) &&
           port_.StatusBit(status::kPaperError);
  };
  PollUntil(answered, settings_.RetardoNegociacion2);
  if (!answered()) return Fail(Key::Phase2TimedOut);

  c = static_cast<std::uint8_t>(ReadControl() | kStrobe);
  WriteControl(c);
  port_.DelayCycles(settings_.RetardoNegociacion4);
  c = static_cast<std::uint8_t>(c & ~(kAutoFeed | kStrobe));
  WriteControl(c);

  // Phase 6.
  PollUntil([this] { return port_.StatusBit(status::kAck); }, settings_.RetardoNegociacion3);
  if (!port_.StatusBit(status::kAck)) return Fail(Key::Phase6AckLow);
  // For request 0x00 the peripheral accepts the mode with Select low.
  if (port_.StatusBit(status::kSelect)) return Fail(Key::Phase6SelectHigh);
  return port_.StatusBit(status::kFault) ? NegotiationResult::NoData : NegotiationResult::DataAvailable;
}

bool ParallelLink::CloseLink() {
  if (link_state_ == "DNA") WriteControl(static_cast<std::uint8_t>(ReadControl() & ~kIrqEnable));
  std::uint8_t c = ReadControl();
  c = static_cast<std::uint8_t>((c | kSelectIn) & ~kAutoFeed);
  WriteControl(c);
  bool clean = PollUntil([this] { return !port_.StatusBit(status::kAck); }, settings_.RetardoClausura1);
  if (clean) {
    c = static_cast<std::uint8_t>(c | kAutoFeed);
    WriteControl(c);
    clean = PollUntil([this] { return port_.StatusBit(status::kAck); }, settings_.RetardoClausura2);
    if (clean) {
      c = static_cast<std::uint8_t>(c & ~kAutoFeed);
      WriteControl(c);
      link_state_ = "CPT";
    }
  }
  if (!clean) ForceIdle();
  return clean;
}

ByteResult ParallelLink::SendLinkByte(std::uint8_t value) {
  // The usual case costs one status read and no clock read: the peripheral is already free.
  if (!port_.StatusBit(status::kBusy)) {  // Busy reads inverted: 0 is busy
    bool free = false;
    PollUntil([&] { return free = port_.StatusBit(status::kBusy); }, settings_.RetardoBusy);
    if (!free) return ByteResult::Busy;  // the data lines keep the previous byte
  }
  port_.PortOut(Data(), value);
  // The strobe starts from the control value this operation wrote last, not from a read of the
  // register: nothing but this operation writes the control register while it runs (JTAG never
  // does), so the value is the one a read would return and the port gets the same two writes.
  // That saves one of the six accesses of every byte; on ppdev the read was free anyway.
  std::uint8_t c = static_cast<std::uint8_t>(OwnControl() | kStrobe);
  WriteControl(c);
  port_.DelayCycles(settings_.RetardoStrobe);
  c = static_cast<std::uint8_t>(c & ~kStrobe);
  WriteControl(c);
  return port_.StatusBit(status::kAck) ? ByteResult::Sent : ByteResult::NotAcknowledged;
}

bool ParallelLink::RecoverLink() {
  std::uint8_t c = static_cast<std::uint8_t>(ReadControl() & ~kInit);
  WriteControl(c);
  port_.DelayMs(1);
  c = static_cast<std::uint8_t>(c | kInit);
  WriteControl(c);
  const bool released = PollUntil([this] { return !port_.StatusBit(status::kPaperError); }, kRecoveryLimitMs);
  ForceIdle();
  if (released) ReleaseInterfaceReset();
  return !released;
}

void ParallelLink::ReleaseInterfaceReset() {
  // The idle pattern holds nInit low, and a peripheral whose interface is held in reset takes no
  // byte: after a failed negotiation or a recovery every later byte would go unanswered.
  const std::uint8_t c = OwnControl();
  if ((c & kInit) == 0) WriteControl(static_cast<std::uint8_t>(c | kInit));
}

void ParallelLink::ForceIdle() {
  // Bits 5 to 7 keep the value read.
  const std::uint8_t c =
      static_cast<std::uint8_t>((ReadControl() | kSelectIn) & ~(kStrobe | kAutoFeed | kInit | kIrqEnable));
  WriteControl(c);
  link_state_ = "CPT";
}

}  // namespace tevarro
