// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/transponder_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "session/session.h"
#include "ui/field_width.h"
#include "ui/tuning_table_model.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

namespace {

// Captions in the order of the controls: transponder frequency, tuner frequency, transponder ID,
// network ID, FEC, polarity, symbol rate, 22 kHz, channels, satellite, band.
constexpr Key kCaptions[11] = {
    Key::TransponderFrequencyCaption, Key::TunerFrequencyCaption, Key::TransponderIdCaption,
    Key::NetworkIdCaption, Key::FecCaption, Key::PolarityCaption, Key::SymbolRateCaption, Key::Tone22kCaption,
    Key::ChannelsCaption, Key::SatelliteCaption, Key::BandCaption};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A value missing from the list is put into the edit line instead, so an unusual FEC or symbol
// rate read from a slot is still shown. That works only on editable boxes, and Apply gets it back
// because it reads currentText rather than the index.
void SelectText(QComboBox* box, const std::string& text) {
  int i = box->findText(Q(text));
  if (i >= 0) box->setCurrentIndex(i);
  else box->setEditText(Q(text));
}

}  // namespace

// Makes a line edit whose typing is filtered by a model rule. The rule receives the last accepted
// text and the new one and returns what to keep. shown holds that accepted text between keystrokes
// and must live as long as the field, so callers pass members of this dialog. textEdited fires for
// user edits only, so the setText inside the handler does not call it again.
QLineEdit* TForm3::DigitField(EditRule rule, std::string* shown) {
  auto* field = new QLineEdit(this);
  connect(field, &QLineEdit::textEdited, this, [this, field, rule, shown](const QString& text) {
    std::string kept = (model_.*rule)(*shown, text.toStdString());
    if (Q(kept) != text) {
      // setText moves the cursor to the end, so its place is saved and put back, limited to the
      // new length: a cursor at 6 in a text cut to 5 characters goes to 5.
      int cursor = field->cursorPosition();
      field->setText(Q(kept));
      field->setCursorPosition(std::min(cursor, static_cast<int>(field->text().size())));
    }
    *shown = kept;
  });
  return field;
}

TForm3::TForm3(Session& session, QWidget* parent)
    : SlotDialog(session.settings.Form3Width, session.settings.Form3Height, kForm3MinWidth, kForm3MinHeight, parent),
      session_(session),
      model_(session.tuning_tables, session.tuning_tab) {
  setObjectName("TForm3");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (auto& c : captions_) c = new QLabel(this);

  transponder_frequency_ = new QLabel(this);
  tuner_ = DigitField(&TransponderDialogModel::EditTuner, &tuner_shown_);
  id_ = DigitField(&TransponderDialogModel::EditTransponderId, &id_shown_);
  network_ = DigitField(&TransponderDialogModel::EditNetworkId, &network_shown_);
  channels_ = DigitField(&TransponderDialogModel::EditChannels, &channels_shown_);
  fec_ = new QComboBox(this);
  fec_->setEditable(true);
  polarity_ = new QComboBox(this);
  polarity_->addItems({"H", "V"});
  symbol_rate_ = new QComboBox(this);
  symbol_rate_->setEditable(true);
  tone_ = new QComboBox(this);
  tone_->addItems({"On", "Off"});
  satellite_ = new QComboBox(this);
  band_ = new QComboBox(this);
  band_->setEditable(true);
  band_->addItems({"Ku", "C"});
  for (const auto& f : TransponderDialogModel::FecEntries()) fec_->addItem(Q(f));
  SetMinimumChars(tuner_, 11);
  for (QLineEdit* f : {id_, network_}) SetMinimumChars(f, 5);
  SetMinimumChars(channels_, 3);

  // The order must be that of kCaptions, because the same index picks the caption and its control.
  QWidget* controls[11] = {transponder_frequency_, tuner_, id_, network_, fec_, polarity_,
                           symbol_rate_, tone_, channels_, satellite_, band_};
  for (int i = 0; i < 11; ++i) {
    // The first two controls take a full row each. The other nine fill columns of five from row 2
    // down: index 8 gives row 2 + 6 % 5 = 3 and column (6 / 5) * 2 = 2, so its caption is in
    // column 2 and its control in column 3.
    int row = i < 2 ? i : 2 + (i - 2) % 5;
    int col = i < 2 ? 0 : ((i - 2) / 5) * 2;
    grid->addWidget(captions_[i], row, col, Qt::AlignRight);
    grid->addWidget(controls[i], row, col + 1, 1, i < 2 ? 3 : 1);
  }
  layout->addLayout(grid);

  // Leaving the field can change its text, so the accepted text is updated as well; otherwise the
  // next keystroke would be compared with an old value. The frequency label is read from the model
  // after LeaveTuner, not before.
  connect(tuner_, &QLineEdit::editingFinished, this, [this] {
    std::string left = model_.LeaveTuner(tuner_->text().toStdString());
    if (Q(left) != tuner_->text()) tuner_->setText(Q(left));
    tuner_shown_ = left;
    transponder_frequency_->setText(Q(model_.transponder_frequency));
  });
  // The IDs are limited to 65535 and the channel count to 255. The handlers keep pointers to the
  // accepted texts, which are members, so they stay valid after the loop ends.
  for (auto [field, shown, limit] : {std::tuple{id_, &id_shown_, 65535}, std::tuple{network_, &network_shown_, 65535},
                                     std::tuple{channels_, &channels_shown_, 255}}) {
    // Copied by init-capture: clang 14 does not let a lambda capture a structured binding.
    connect(field, &QLineEdit::editingFinished, this, [field = field, shown = shown, limit = limit] {
      std::string left = LeaveLimitedField(field->text().toStdString(), limit);
      if (Q(left) != field->text()) field->setText(Q(left));
      *shown = left;
    });
  }

  AddChannelList(session, layout);

  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(this);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Apply runs before accept() because exec() only tells whether the dialog was accepted. Its
  // answer is kept in listed_ for Edit to return.
  connect(ok_, &QPushButton::clicked, this, [this] {
    listed_ = Apply(channel_slot_);
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  Retranslate();
}

void TForm3::Retranslate() {
  const auto& c = session_.catalogue;
  setWindowTitle(Q(c.Text(Key::TransponderDialogTitle)));
  for (int i = 0; i < 11; ++i) captions_[i]->setText(Q(c.Text(kCaptions[i])));
  list_caption_->setText(Q(c.Text(Key::TransponderChannelsCaption)));
  ok_->setText(Q(c.Text(Key::Ok)));
  cancel_->setText(Q(c.Text(Key::Cancel)));
}

// Loads a slot into the model, then copies the model into the controls. Open has to come first,
// since the symbol rate and satellite entries are asked of the model afterwards. Each accepted
// text is assigned together with its field, because setText does not fire textEdited and the
// typing rule would otherwise start from the previous slot's text.
void TForm3::Fill(int slot) {
  model_.Open(slot);
  transponder_frequency_->setText(Q(model_.transponder_frequency));
  tuner_->setText(Q(tuner_shown_ = model_.tuner_frequency));
  id_->setText(Q(id_shown_ = model_.transponder_id));
  network_->setText(Q(network_shown_ = model_.network_id));
  channels_->setText(Q(channels_shown_ = model_.channels));
  SelectText(fec_, model_.fec);
  polarity_->setCurrentIndex(model_.horizontal ? 0 : 1);
  symbol_rate_->clear();
  for (const auto& r : model_.SymbolRateEntries()) symbol_rate_->addItem(Q(r));
  SelectText(symbol_rate_, model_.symbol_rate);
  tone_->setCurrentIndex(model_.tone_on ? 0 : 1);
  satellite_->clear();
  for (const auto& s : model_.SatelliteEntries()) satellite_->addItem(Q(s));
  satellite_->setCurrentIndex(model_.satellite_b ? 1 : 0);
  band_->setCurrentIndex(model_.band_c ? 1 : 0);
  list_model_->SetSlots(model_.listed_channels);
}

// Copies the controls back into the model and lets the model's Ok finish the job. The index
// meanings mirror Fill: 0 is horizontal and tone on, 1 is satellite B. Fill must have run before,
// so that the model has a slot open.
bool TForm3::Apply(int channel_slot) {
  model_.tuner_frequency = tuner_->text().toStdString();
  model_.transponder_id = id_->text().toStdString();
  model_.network_id = network_->text().toStdString();
  model_.channels = channels_->text().toStdString();
  model_.fec = fec_->currentText().toStdString();
  model_.horizontal = polarity_->currentIndex() == 0;
  model_.symbol_rate = symbol_rate_->currentText().toStdString();
  model_.tone_on = tone_->currentIndex() == 0;
  model_.satellite_b = satellite_->currentIndex() == 1;
  return model_.Ok(channel_slot);
}

bool TForm3::Edit(int slot, int channel_slot, bool* accepted) {
  Fill(slot);
  channel_slot_ = channel_slot;
  // Reset before each run, so that Cancel cannot return the answer of an earlier Ok.
  listed_ = false;
  bool ok = ExecAtRememberedSize();
  if (accepted) *accepted = ok;
  // False can mean Cancel or an Ok whose channel was not listed; a caller that must tell them
  // apart passes accepted, which is true in the second case.
  return ok && listed_;
}

}  // namespace tevarro
