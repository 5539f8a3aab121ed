// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/message.h"

#include "shell/message_catalogue.h"

namespace tevarro {

Message::Message(Key key) { parts_.push_back({Kind::Catalogue, static_cast<std::uint16_t>(key), {}, {}}); }

// Each value is stored as a message, not as finished text, so Render can still word it in the
// language chosen later.
Message::Message(OwnText id, std::initializer_list<Arg> values) {
  Part part{Kind::Own, static_cast<std::uint16_t>(id), {}, {}};
  part.values.reserve(values.size());
  for (const Arg& v : values) part.values.push_back(v.message());
  parts_.push_back(std::move(part));
}

Message Message::Raw(std::string text) {
  Message m;
  // An empty text adds no part, so Raw of nothing compares equal to a default Message and empty()
  // is true for it.
  if (!text.empty()) m.parts_.push_back({Kind::Raw, 0, std::move(text), {}});
  return m;
}

Message& Message::operator+=(const Message& next) {
  for (const Part& p : next.parts_) {
    // Neighbouring raw words are one value; keeping them together keeps messages comparable
    // however they were put together.
    if (p.kind == Kind::Raw && !parts_.empty() && parts_.back().kind == Kind::Raw) {
      // Appending "1F" to a message that ends in the raw word "0x" leaves one part, "0x1F", equal
      // to Raw("0x1F").
      parts_.back().raw += p.raw;
    } else {
      parts_.push_back(p);
    }
  }
  return *this;
}

Message& Message::operator+=(std::string_view raw) { return *this += Raw(std::string(raw)); }

// Searches depth first: a key inside a value of an own text counts, at whatever depth it is
// nested. Raw words are not searched.
bool Message::Mentions(Key key) const {
  for (const Part& p : parts_) {
    if (p.kind == Kind::Catalogue && p.id == static_cast<std::uint16_t>(key)) return true;
    for (const Message& v : p.values)
      if (v.Mentions(key)) return true;
  }
  return false;
}

bool Message::Mentions(OwnText id) const {
  for (const Part& p : parts_) {
    if (p.kind == Kind::Own && p.id == static_cast<std::uint16_t>(id)) return true;
    for (const Message& v : p.values)
      if (v.Mentions(id)) return true;
  }
  return false;
}

bool operator==(const Message::Part& a, const Message::Part& b) {
  return a.kind == b.kind && a.id == b.id && a.raw == b.raw && a.values == b.values;
}

bool operator==(const Message& a, const Message& b) { return a.parts_ == b.parts_; }

// Joins the parts in order with nothing between them, so blanks have to come from the texts or the
// raw words.
std::string Render(const Message& message, const MessageCatalogue* catalogue) {
  std::string out;
  for (const Message::Part& p : message.parts_) {
    switch (p.kind) {
      case Message::Kind::Raw: out += p.raw; break;
      case Message::Kind::Catalogue: {
        const auto key = static_cast<Key>(p.id);
        if (catalogue != nullptr) {
          out += catalogue->Text(key);
        } else {
          out += MessageCatalogue::DefaultText(key);
        }
        break;
      }
      case Message::Kind::Own: {
        const auto id = static_cast<OwnText>(p.id);
        const std::string_view wording = catalogue != nullptr ? std::string_view(catalogue->Own(id)) : OwnTextFor(id, "");
        std::vector<std::string> values;
        values.reserve(p.values.size());
        // Values are rendered with the same catalogue before they are filled in, which keeps a
        // nested reason in the language of the sentence around it.
        for (const Message& v : p.values) values.push_back(Render(v, catalogue));
        out += FillPlaceholders(wording, values);
        break;
      }
    }
  }
  return out;
}

}  // namespace tevarro
