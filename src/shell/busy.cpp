// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/busy.h"

#include <algorithm>

namespace tevarro {

bool BusyToken::TryTake(BusyOwner who, BusyOwner within) {
  if (who == BusyOwner::None) return false;
  if (!holders_.empty() && (within == BusyOwner::None || !HeldBy(within))) return false;
  const bool was_free = holders_.empty();
  holders_.push_back(who);
  if (was_free) changed.Emit(who);
  return true;
}

void BusyToken::Release(BusyOwner who) {
  // The innermost lease of who; leases end in reverse order, but a stray release must not take
  // someone else's.
  const auto it = std::find(holders_.rbegin(), holders_.rend(), who);
  if (it == holders_.rend()) return;
  holders_.erase(std::next(it).base());
  if (!holders_.empty()) return;
  changed.Emit(BusyOwner::None);
  // Work deferred while the links were held runs now, in the order it came; work that defers
  // itself again (the token taken meanwhile) waits for the next release.
  std::vector<std::function<void()>> work;
  work.swap(deferred_);
  for (auto& w : work) {
    if (Held()) {
      deferred_.push_back(std::move(w));
    } else {
      w();
    }
  }
}

bool BusyToken::HeldBy(BusyOwner who) const {
  return std::find(holders_.begin(), holders_.end(), who) != holders_.end();
}

void BusyToken::RunWhenFreeOf(BusyOwner who, std::function<void()> work) {
  if (!Held() || HeldBy(who)) {
    work();
    return;
  }
  deferred_.push_back(std::move(work));
}

Message HolderText(BusyOwner holder) {
  switch (holder) {
    case BusyOwner::EepromTransfer: return Message(OwnText::HolderEepromTransfer);
    case BusyOwner::Terminal: return Message(OwnText::HolderTerminal);
    case BusyOwner::FirmwareUpload: return Message(OwnText::HolderFirmwareUpload);
    case BusyOwner::PortCheck: return Message(OwnText::HolderPortCheck);
    case BusyOwner::ParallelReadBack: return Message(OwnText::HolderParallelReadBack);
    case BusyOwner::Jtag: return Message(OwnText::HolderJtag);
    case BusyOwner::Doctor: return Message(OwnText::HolderDoctor);
    case BusyOwner::Backup: return Message(OwnText::HolderBackup);
    case BusyOwner::Restore: return Message(OwnText::HolderRestore);
    case BusyOwner::None: break;
  }
  return Message();
}

Message BusyRefusal(BusyOwner holder) { return Message(OwnText::LinksBusy, {HolderText(holder)}); }

}  // namespace tevarro
