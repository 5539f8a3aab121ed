// SPDX-License-Identifier: GPL-3.0-or-later
#include "eeprom/eeprom_fields.h"

#include <cctype>

#include "shell/hex.h"
#include "shell/text_encoding.h"

namespace tevarro {

using namespace eeprom_map;

namespace {

bool IsSatelliteField(FieldId id) { return static_cast<int>(id) >= kFirstSatelliteField; }

int SatelliteIndex(FieldId id) { return (static_cast<int>(id) - kFirstSatelliteField) / kEepromSatelliteFieldCount; }

int SatelliteSlot(FieldId id) { return (static_cast<int>(id) - kFirstSatelliteField) % kEepromSatelliteFieldCount; }

bool IsOther(const ChoiceEntry& e) { return e.key == Key::OtherChoice; }

std::string FilterChars(std::string_view text, bool (*keep)(unsigned char)) {
  std::string out;
  for (char c : text) {
    if (keep(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

bool IsUpperHexDigit(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

std::string LeftPad(std::string text, std::size_t width, char pad) {
  if (text.size() < width) text.insert(0, width - text.size(), pad);
  return text;
}

// Decimal value of a digit text; saturates rather than overflowing on absurd input.
long long DecimalValue(std::string_view digits) {
  long long v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    if (v > 1'000'000'000LL) return v;
  }
  return v;
}

// The first max_chars characters of a UTF-8 text, counted as the Windows-1252 bytes they become.
std::string LimitChars(const std::string& utf8, std::size_t max_chars) {
  std::string bytes = Utf8ToCp1252(utf8);
  if (bytes.size() <= max_chars) return utf8;
  return Cp1252ToUtf8(bytes.substr(0, max_chars));
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

EepromFields::EepromFields(EepromImage& image, const Settings& settings, const MessageCatalogue& catalogue)
    : image_(image), settings_(settings), catalogue_(catalogue), states_(kEepromFieldCount) {}

const FieldDef& EepromFields::Def(FieldId id) {
  if (!IsSatelliteField(id)) return kFields[static_cast<int>(id)];
  return kSatelliteFields[SatelliteSlot(id)];
}

int EepromFields::SatelliteOf(FieldId id) { return IsSatelliteField(id) ? SatelliteIndex(id) : -1; }

int EepromFields::Address(FieldId id) {
  const FieldDef& d = Def(id);
  return IsSatelliteField(id) ? kSatellites[SatelliteIndex(id)].base + d.address : d.address;
}

int EepromFields::Length(FieldId id) {
  if (Def(id).kind == FieldKind::SatelliteName) return kSatellites[SatelliteIndex(id)].name_width;
  return Def(id).length;
}

std::string EepromFields::Key(FieldId id) {
  if (!IsSatelliteField(id)) return std::string(Def(id).key);
  return std::string(kSatellites[SatelliteIndex(id)].key_prefix) + std::string(Def(id).key);
}

std::optional<FieldId> EepromFields::FindKey(std::string_view key) {
  for (int i = 0; i < kEepromFieldCount; ++i) {
    if (Key(static_cast<FieldId>(i)) == key) return static_cast<FieldId>(i);
  }
  return std::nullopt;
}

std::string EepromFields::DefaultText(FieldId id) {
  if (Def(id).kind == FieldKind::SatelliteName) return std::string(kSatellites[SatelliteIndex(id)].default_name);
  return std::string(Def(id).default_text);
}

Message EepromFields::Caption(FieldId id) { return Message(Def(id).caption); }

std::vector<Message> EepromFields::Entries(FieldId id) {
  std::vector<Message> out;
  for (const ChoiceEntry& e : Def(id).entries) out.push_back(e.key ? Message(*e.key) : Message::Raw(std::string(e.text)));
  return out;
}

std::vector<std::string> EepromFields::EntryTexts(FieldId id) const {
  std::vector<std::string> out;
  for (const Message& e : Entries(id)) out.push_back(Render(e, catalogue_));
  return out;
}

std::optional<int> EepromFields::FindEntry(FieldId id, std::string_view text) const {
  auto entries = EntryTexts(id);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == text) return static_cast<int>(i);
  }
  const auto& defs = Def(id).entries;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    std::string_view spanish = defs[i].key ? MessageCatalogue::DefaultText(*defs[i].key) : defs[i].text;
    if (spanish == text) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::string EepromFields::ShownText(FieldId id) const {
  const FieldState& s = State(id);
  switch (Kind(id)) {
    case FieldKind::ChoiceWithHexBox:
    case FieldKind::Choice: {
      auto entries = EntryTexts(id);
      if (s.selection < 0 || s.selection >= static_cast<int>(entries.size())) return std::string();
      return entries[static_cast<std::size_t>(s.selection)];
    }
    default:
      return s.text;
  }
}

std::string EepromFields::BoxText(FieldId id) const {
  switch (Kind(id)) {
    case FieldKind::ChoiceWithHexBox: return State(id).text;
    case FieldKind::NumberWithHex:
    case FieldKind::DigitsWithHex: return State(id).hex;
    default: return std::string();
  }
}

bool EepromFields::CanType(FieldId id) const {
  if (Kind(id) == FieldKind::Choice) return false;
  return State(id).text_enabled;
}

std::string EepromFields::CellsJoined(int address, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) text += image_.Cell(address + i);
  return text;
}

void EepromFields::WriteHex(int address, std::string_view hex) {
  for (std::size_t i = 0; 2 * i < hex.size(); ++i) image_.SetCell(address + static_cast<int>(i), std::string(hex.substr(2 * i, 2)));
}

// ---- decoding ----

void EepromFields::DecodeEepromFields() {
  for (int i = 0; i < kEepromFieldCount; ++i) DecodeField(static_cast<FieldId>(i));
  decoded.Emit();
}

void EepromFields::DecodeField(FieldId id) {
  const FieldDef& d = Def(id);
  const int address = Address(id);
  FieldState& s = Mutable(id);
  switch (d.kind) {
    case FieldKind::ChoiceWithHexBox: {
      s.text = CellsJoined(address, d.length);
      s.selection = static_cast<int>(d.entries.size()) - 1;  // "otro" unless a value matches
      for (int i = 0; i < d.decoded_entries; ++i) {
        if (d.entries[static_cast<std::size_t>(i)].value == s.text) {
          s.selection = i;
          break;
        }
      }
      s.text_enabled = IsOther(d.entries[static_cast<std::size_t>(s.selection)]);
      break;
    }
    case FieldKind::NumberWithHex: {
      s.hex = CellsJoined(address, d.length);
      long long value = 0;
      for (int i = 0; i < d.length; ++i) value = value * 256 + image_.ByteAt(address + i);
      s.text = std::to_string(value);
      EditText(id, std::string(s.text));  // the box's own rule: a stored 65535 channel shows 0
      break;
    }
    case FieldKind::DigitsWithHex: {
      s.hex = CellsJoined(address, d.length);
      std::string chars;
      for (int i = 0; i < d.length; ++i) chars += static_cast<char>(image_.ByteAt(address + i));
      EditText(id, chars);
      break;
    }
    case FieldKind::SatelliteName: {
      const SatelliteBlock& sat = kSatellites[SatelliteIndex(id)];
      std::string bytes;
      bool terminated = false;
      for (int i = 0; i < sat.name_width; ++i) {
        std::uint8_t b = image_.ByteAt(address + i);
        if (b == 0) {
          terminated = true;
          break;
        }
        bytes += static_cast<char>(b);
      }
      // A name that fills the whole field without a zero byte is shown when it reads as text;
      // an erased block (all FF) still shows the default name.
      bool printable = !bytes.empty();
      for (unsigned char c : bytes) printable = printable && c >= 0x20 && c < 0x7F;
      if (!terminated && !printable) bytes.clear();
      s.selection = -1;
      if (bytes.empty()) {
        s.text = std::string(sat.default_name);
      } else {
        s.text = AsciiUpper(Cp1252ToUtf8(bytes));
      }
      for (std::size_t i = 0; i < d.entries.size(); ++i) {
        if (d.entries[i].text == s.text) s.selection = static_cast<int>(i);
      }
      break;
    }
    case FieldKind::Choice: {
      std::uint8_t v = image_.ByteAt(address);
      if (d.entries.data() == kSymbolRates) {
        // The byte is an index into the model's symbol-rate table; the list offers only two rates.
        s.selection = (v < 16 && settings_.SymbolRateTable[v] == 22000) ? 0 : 1;
      } else if (d.entries.data() == kFecs) {
        s.selection = v < 6 ? v : 0;
      } else {
        s.selection = v == 0 ? 0 : 1;
      }
      break;
    }
    case FieldKind::Number: {
      long long value = image_.ByteAt(address) * 256 + image_.ByteAt(address + 1);
      // Only the transponder frequency is range-tested on decoding; the LNB shows what is stored.
      bool tested = id == FieldId::Sat1Frequency || id == FieldId::Sat2Frequency;
      if (tested && (value < d.leave_min || value > d.leave_max)) {
        s.text = std::string(d.default_text);
      } else {
        s.text = std::to_string(value);
      }
      break;
    }
  }
  field_changed.Emit(id);
}

// ---- editing ----

void EepromFields::Choose(FieldId id, int index) {
  const FieldDef& d = Def(id);
  if (index < 0 || index >= static_cast<int>(d.entries.size())) return;
  FieldState& s = Mutable(id);
  switch (d.kind) {
    case FieldKind::ChoiceWithHexBox: {
      s.selection = index;
      const ChoiceEntry& e = d.entries[static_cast<std::size_t>(index)];
      s.text_enabled = IsOther(e);
      if (!IsOther(e)) s.text = std::string(e.value);
      WriteChoiceField(id);
      break;
    }
    case FieldKind::Choice:
      s.selection = index;
      image_.SetByte(Address(id), static_cast<std::uint8_t>(index));
      break;
    case FieldKind::SatelliteName:
      // Picking a name is a complete edit: it is written as if the list had been left.
      s.selection = index;
      s.text = std::string(d.entries[static_cast<std::size_t>(index)].text);
      Leave(id);
      return;
    default:
      return;
  }
  field_changed.Emit(id);
}

void EepromFields::WriteChoiceField(FieldId id) {
  const FieldDef& d = Def(id);
  const int address = Address(id);
  std::string hex = LeftPad(State(id).text, static_cast<std::size_t>(2 * d.length), d.pad);
  WriteHex(address, hex);
  if (d.pair_address >= 0) WriteHex(d.pair_address, FieldCheckPair(hex));
  if (d.copy_address >= 0) {
    for (int i = 0; i < d.length; ++i) image_.SetCell(d.copy_address + i, image_.Cell(address + i));
  }
}

const std::string& EepromFields::EditText(FieldId id, std::string_view new_text) {
  const FieldDef& d = Def(id);
  FieldState& s = Mutable(id);
  std::string text;
  switch (d.kind) {
    case FieldKind::ChoiceWithHexBox:
      text = FilterChars(new_text, IsUpperHexDigit);
      break;
    case FieldKind::NumberWithHex:
    case FieldKind::Number:
    case FieldKind::DigitsWithHex:
      text = FilterChars(new_text, IsDecimalDigit);
      break;
    case FieldKind::SatelliteName:
      text = LimitChars(AsciiUpper(new_text), static_cast<std::size_t>(Length(id)));
      break;
    case FieldKind::Choice:
      return s.text;
  }
  if (d.max_chars > 0 && text.size() > static_cast<std::size_t>(d.max_chars)) text.resize(static_cast<std::size_t>(d.max_chars));
  if (text.empty()) text = DefaultText(id);
  if (d.type_limit >= 0 && DecimalValue(text) > d.type_limit) text = "0";
  if (d.kind == FieldKind::SatelliteName) {
    s.selection = -1;
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
      if (d.entries[i].text == text) s.selection = static_cast<int>(i);
    }
  }
  if (text != s.text) {
    s.text = std::move(text);
    field_changed.Emit(id);
  }
  return s.text;
}

void EepromFields::TypeText(FieldId id, std::string_view text) {
  // The first character replaces the whole box, as when its contents are selected and typed over.
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t len = 1;
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    std::string ch(text.substr(i, len));
    EditText(id, i == 0 ? ch : State(id).text + ch);
    i += len;
  }
  if (text.empty()) EditText(id, "");
}

void EepromFields::Leave(FieldId id) {
  const FieldDef& d = Def(id);
  FieldState& s = Mutable(id);
  const int address = Address(id);
  switch (d.kind) {
    case FieldKind::ChoiceWithHexBox:
      s.text = LeftPad(s.text, static_cast<std::size_t>(2 * d.length), d.pad);
      WriteChoiceField(id);
      break;
    case FieldKind::NumberWithHex: {
      s.hex = IntToHex(static_cast<std::uint64_t>(DecimalValue(s.text)), 2 * d.length);
      WriteHex(address, s.hex);
      if (d.pair_address >= 0) WriteHex(d.pair_address, FieldCheckPair(s.hex));
      break;
    }
    case FieldKind::Number: {
      long long value = DecimalValue(s.text);
      if (value < d.leave_min || value > d.leave_max) {
        s.text = std::string(d.default_text);
        value = DecimalValue(s.text);
      }
      WriteHex(address, IntToHex(static_cast<std::uint64_t>(value), 4));
      break;
    }
    case FieldKind::DigitsWithHex: {
      s.text = LeftPad(s.text, static_cast<std::size_t>(d.length), '0');
      s.hex.clear();
      for (int i = 0; i < d.length; ++i) s.hex += IntToHex(static_cast<unsigned char>(s.text[static_cast<std::size_t>(i)]), 2);
      WriteHex(address, s.hex);
      break;
    }
    case FieldKind::SatelliteName: {
      std::string bytes = Utf8ToCp1252(s.text);
      bytes.resize(static_cast<std::size_t>(Length(id)), '\0');
      for (int i = 0; i < Length(id); ++i) image_.SetByte(address + i, static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]));
      break;
    }
    case FieldKind::Choice:
      return;
  }
  field_changed.Emit(id);
}

}  // namespace tevarro
