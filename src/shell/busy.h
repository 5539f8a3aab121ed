// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who holds the decoder's links. One token per session: an operation takes it for as long as it
// talks to the decoder and names itself; while it is held no other operation starts, and work that
// another client would do meanwhile (a reply time-out that came due at a refresh point) waits for
// the release. The pages and the command line only observe it.
#include <cstdint>
#include <functional>
#include <vector>

#include "shell/message.h"
#include "shell/observable.h"

namespace tevarro {

enum class BusyOwner : std::uint8_t {
  None,
  EepromTransfer,
  Terminal,
  FirmwareUpload,
  PortCheck,
  Jtag,
  // The parallel port's data register written and read back (the bench doctor's port check).
  ParallelReadBack,
  // Composed jobs: they hold the token for the whole job and run their operations inside it.
  Doctor,
  Backup,
  Restore,
};

class BusyToken {
 public:
  // Takes the links for who. Fails, changing nothing, while another holds them, unless that holder
  // is within: the composed job the operation runs inside of.
  bool TryTake(BusyOwner who, BusyOwner within = BusyOwner::None);
  // Gives back what who took; at the last release the work deferred meanwhile runs.
  void Release(BusyOwner who);

  // The outermost holder, None when free.
  BusyOwner holder() const { return holders_.empty() ? BusyOwner::None : holders_.front(); }
  // The innermost holder: the operation running now.
  BusyOwner current() const { return holders_.empty() ? BusyOwner::None : holders_.back(); }
  bool Held() const { return !holders_.empty(); }
  bool HeldBy(BusyOwner who) const;

  // Runs work now when the token is free or held by who; otherwise when it is released.
  void RunWhenFreeOf(BusyOwner who, std::function<void()> work);

  // The outermost holder changed (None: released).
  Signal<BusyOwner> changed;

 private:
  std::vector<BusyOwner> holders_;
  std::vector<std::function<void()>> deferred_;
};

// The words for a holder ("an EEPROM transfer"), and the refusal of a start while it holds the
// links: what the page or the command line shows instead of starting.
Message HolderText(BusyOwner holder);
Message BusyRefusal(BusyOwner holder);

// Holds the token for one synchronous operation; gives it back however the operation ends.
class BusyLease {
 public:
  BusyLease(BusyToken& token, BusyOwner who, BusyOwner within = BusyOwner::None)
      : token_(token), who_(who), taken_(token.TryTake(who, within)) {}
  ~BusyLease() {
    if (taken_) token_.Release(who_);
  }
  BusyLease(const BusyLease&) = delete;
  BusyLease& operator=(const BusyLease&) = delete;
  // False: someone else holds the links; the operation must not start.
  bool taken() const { return taken_; }

 private:
  BusyToken& token_;
  BusyOwner who_;
  bool taken_;
};

}  // namespace tevarro
