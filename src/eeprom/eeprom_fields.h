// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Datos Interpretados" view of the EEPROM image: each field's list selection, text box and
// hex display, decoded from the image and written back by the field's own editing rules. The
// page binds its widgets to this model; the command line drives the same calls.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eeprom/eeprom_field_map.h"
#include "eeprom/eeprom_image.h"
#include "shell/message.h"
#include "shell/message_catalogue.h"
#include "shell/observable.h"
#include "shell/settings.h"

namespace tevarro {

// What one field's editors show. All texts are UTF-8.
struct FieldState {
  int selection = -1;         // list index; -1 for fields without a list
  std::string text;           // the box the user types into: hex box, decimal or digit box, name
  std::string hex;            // the read-only hex display of NumberWithHex and DigitsWithHex fields
  bool text_enabled = true;   // hex boxes of list fields are editable only with "otro"
};

class EepromFields {
 public:
  EepromFields(EepromImage& image, const Settings& settings, const MessageCatalogue& catalogue);

  // The field's definition; satellite fields give their address as an offset (see Address).
  static const FieldDef& Def(FieldId id);
  // The satellite block of a satellite field (0 or 1), -1 for the others.
  static int SatelliteOf(FieldId id);
  // The image address of the field's first byte.
  static int Address(FieldId id);
  // Stored width of a satellite name field, or the field's byte count.
  static int Length(FieldId id);
  // The command line's key: "country", ..., "sat1.name", ..., "sat2.lnb".
  static std::string Key(FieldId id);
  static std::optional<FieldId> FindKey(std::string_view key);
  static FieldKind Kind(FieldId id) { return Def(id).kind; }
  // The field's default text (names: the block's default name).
  static std::string DefaultText(FieldId id);

  // The caption, for the host to show in its language.
  static Message Caption(FieldId id);
  // The list entries, for the host to show; empty for fields without a list.
  static std::vector<Message> Entries(FieldId id);
  // The list entries' texts in the current language (what FindEntry matches and ShownText gives).
  std::vector<std::string> EntryTexts(FieldId id) const;
  // The entry whose text is text, in the current language or the Spanish default.
  std::optional<int> FindEntry(FieldId id, std::string_view text) const;

  const FieldState& State(FieldId id) const { return states_[static_cast<std::size_t>(id)]; }
  // The selected entry's text for list fields (but names), otherwise the text box.
  std::string ShownText(FieldId id) const;
  // The hex box or hex display where the field has one, else empty.
  std::string BoxText(FieldId id) const;
  // True when the field has a box the user can type into at the moment.
  bool CanType(FieldId id) const;

  // Sets every field from the image; never writes to it.
  void DecodeEepromFields();
  // Choosing a list entry writes the field at once.
  void Choose(FieldId id, int index);
  // The box's text changed to new_text: filtered at once (allowed characters, length, default for
  // an empty box, the range rules of the decimal boxes); writes nothing. Returns the box's text.
  const std::string& EditText(FieldId id, std::string_view new_text);
  // Replaces the box's contents by typing text one character at a time, each through EditText.
  void TypeText(FieldId id, std::string_view text);
  // Leaving the box: padding, range rules, and the write of the field and its check pair.
  void Leave(FieldId id);

  // A field's state changed (a choice, a filtered text, a write).
  Signal<FieldId> field_changed;
  // Every field was decoded again.
  Signal<> decoded;

 private:
  FieldState& Mutable(FieldId id) { return states_[static_cast<std::size_t>(id)]; }
  std::string CellsJoined(int address, int count) const;
  void WriteHex(int address, std::string_view hex);
  void WriteChoiceField(FieldId id);
  void DecodeField(FieldId id);

  EepromImage& image_;
  const Settings& settings_;
  const MessageCatalogue& catalogue_;
  std::vector<FieldState> states_;
};

}  // namespace tevarro
