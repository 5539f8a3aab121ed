// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/unsaved_work.h"

namespace tevarro {

// Works out on demand whether the EEPROM, the tables or the picture hold unsaved work, by asking
// their editors and models each time. The only state kept here is last_, the answers Refresh saw
// last, which lets it signal changes alone. Save runs a page's own command, then refreshes and
// asks again.
bool UnsavedWork::Dirty(DataHolder holder) const {
  switch (holder) {
    case DataHolder::Eeprom: return d_.eeprom_editor.HasChanges();
    case DataHolder::Tables: return d_.tables.image.TableImageLoaded && d_.tuning_tab.history().Modified();
    case DataHolder::Picture: return d_.capture.HasPicture() && d_.capture.unsaved();
  }
  return false;
}

std::vector<DataHolder> UnsavedWork::DirtyHolders() const {
  std::vector<DataHolder> dirty;
  // The result follows the order of kDataHolders, so Question names the holders in that order when
  // given this list.
  for (DataHolder h : kDataHolders) {
    if (Dirty(h)) dirty.push_back(h);
  }
  return dirty;
}

std::optional<DataHolder> UnsavedWork::ReplacedBy(JtagSource source) {
  switch (source) {
    case JtagSource::RamTable:
    case JtagSource::FlashTable: return DataHolder::Tables;
    case JtagSource::Frame: return DataHolder::Picture;
    case JtagSource::Eeprom: return DataHolder::Eeprom;
    case JtagSource::File: break;
  }
  return std::nullopt;
}

bool UnsavedWork::Save(DataHolder holder) {
  switch (holder) {
    case DataHolder::Eeprom: d_.eeprom_editor.SaveCommand(); break;
    // Saved as a table image: the text and HTML exports of the same dialog leave the tables unsaved.
    case DataHolder::Tables: d_.tuning_tab.SaveCommand(TableKind::Channels); break;
    case DataHolder::Picture: d_.capture.SaveDisplayedPictureAs(); break;
  }
  Refresh();
  // Asking Dirty again is what detects a cancelled dialog or failed write, as the save commands'
  // results are not used here.
  return !Dirty(holder);
}

Message UnsavedWork::Name(DataHolder holder) {
  switch (holder) {
    case DataHolder::Tables: return Message(OwnText::UnsavedTables);
    case DataHolder::Picture: return Message(OwnText::UnsavedPicture);
    case DataHolder::Eeprom: break;
  }
  return Message(OwnText::UnsavedEeprom);
}

Message UnsavedWork::Question(const std::vector<DataHolder>& holders, Replacing what) {
  Message names;
  for (std::size_t i = 0; i < holders.size(); ++i) {
    // Two holders read "A and B", three "A, B and C": only the last name, where i + 1 equals the
    // size, gets the conjunction.
    if (i > 0) names += i + 1 == holders.size() ? Message::Raw(" ") + Message(OwnText::UnsavedAnd) + " " : Message::Raw(", ");
    names += Name(holders[i]);
  }
  OwnText question = OwnText::UnsavedBeforeClose;
  if (what == Replacing::Load) question = OwnText::UnsavedBeforeLoad;
  if (what == Replacing::Receive) question = OwnText::UnsavedBeforeReceive;
  return Message(OwnText::UnsavedChangesIn, {names}) + "\n\n" + Message(question);
}

void UnsavedWork::Refresh() {
  bool flipped = false;
  for (DataHolder h : kDataHolders) {
    const bool now = Dirty(h);
    // The enum value is the index, so a new DataHolder needs a larger last_.
    bool& last = last_[static_cast<int>(h)];
    if (now != last) flipped = true;
    last = now;
  }
  // Emitted once, after last_ is fully updated, so a handler that calls Refresh again finds no
  // flip unless a state has changed since.
  if (flipped) changed.Emit();
}

}  // namespace tevarro
