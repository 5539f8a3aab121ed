// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/channel_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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

// Captions of the eight fields, in the order of the channel fields they edit.
constexpr std::array<Key, 8> kFieldCaptions = {
    Key::NameCaption, Key::TransponderCaption, Key::ServiceIdCaption, Key::VideoPidCaption,
    Key::AudioPidCaption, Key::VideoEcmCaption, Key::AudioEcmCaption, Key::PcrPidCaption};

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The dialog's model works on the session's tuning tables, while this class moves text and check
// marks between it and the widgets. The widgets are made without captions; Retranslate at the end
// supplies them, so each one it touches must exist by then.
TForm2::TForm2(Session& session, QWidget* parent)
    : SlotDialog(session.settings.Form2Width, session.settings.Form2Height, kForm2MinWidth, kForm2MinHeight, parent),
      session_(session),
      model_(session.tuning_tables, session.tuning_tab) {
  setObjectName("TForm2");
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* grid = new QGridLayout;
  for (int i = 0; i < 8; ++i) {
    captions_[static_cast<std::size_t>(i)] = new QLabel(this);
    auto* field = new QLineEdit(this);
    fields_[static_cast<std::size_t>(i)] = field;
    // The name holds 16 characters, the transponder 3 digits, the PIDs 5.
    SetMinimumChars(field, i == 0 ? 16 : i == 1 ? 3 : 5);
    // Two blocks of four rows, caption left of field: field 1 goes to row 1, columns 0 and 1, and
    // field 5 to row 1, columns 2 and 3.
    grid->addWidget(captions_[static_cast<std::size_t>(i)], i % 4, (i / 4) * 2, Qt::AlignRight);
    grid->addWidget(field, i % 4, (i / 4) * 2 + 1);
    // textEdited fires for the user's typing and not for setText, so putting the filtered text
    // back below does not call this handler again.
    connect(field, &QLineEdit::textEdited, this, [this, i, field](const QString& text) {
      auto& before = shown_[static_cast<std::size_t>(i)];
      // The model gets the last accepted text as well as the new one and answers with the text to
      // keep, which may differ from what was typed.
      std::string kept = model_.Edit(i, before, text.toStdString());
      if (kept != text.toStdString()) {
        int cursor = field->cursorPosition();
        field->setText(Q(kept));
        // setText moves the cursor to the end. It goes back to where the user was typing, or to
        // the end if the kept text is now shorter than that.
        field->setCursorPosition(std::min(cursor, static_cast<int>(field->text().size())));
      }
      before = kept;
    });
    // On Enter or loss of focus the model may rewrite the finished text. shown_ has to follow
    // here, because setText does not run the textEdited handler that otherwise updates it.
    connect(field, &QLineEdit::editingFinished, this, [this, i, field] {
      std::string left = model_.Leave(i, field->text().toStdString());
      if (Q(left) != field->text()) field->setText(Q(left));
      shown_[static_cast<std::size_t>(i)] = left;
    });
  }
  top->addLayout(grid, 1);

  status_box_ = new QGroupBox(this);
  auto* status = new QVBoxLayout(status_box_);
  active_ = new QCheckBox(status_box_);
  parental_ = new QCheckBox(status_box_);
  favourite_ = new QCheckBox(status_box_);
  unknown_ = new QCheckBox(status_box_);
  encryption_caption_ = new QLabel(status_box_);
  encryption_ = new QComboBox(status_box_);
  for (auto* w : {static_cast<QWidget*>(active_), static_cast<QWidget*>(parental_), static_cast<QWidget*>(favourite_),
                  static_cast<QWidget*>(unknown_), static_cast<QWidget*>(encryption_caption_),
                  static_cast<QWidget*>(encryption_)})
    status->addWidget(w);
  top->addWidget(status_box_);
  layout->addLayout(top);

  AddChannelList(session, layout);

  auto* bottom = new QHBoxLayout;
  transponder_box_ = new QGroupBox(this);
  auto* info = new QGridLayout(transponder_box_);
  frequency_caption_ = new QLabel(transponder_box_);
  polarisation_caption_ = new QLabel(transponder_box_);
  satellite_caption_ = new QLabel(transponder_box_);
  frequency_ = new QLabel(transponder_box_);
  polarisation_ = new QLabel(transponder_box_);
  satellite_ = new QLabel(transponder_box_);
  info->addWidget(frequency_caption_, 0, 0);
  info->addWidget(frequency_, 0, 1);
  info->addWidget(polarisation_caption_, 0, 2);
  info->addWidget(polarisation_, 0, 3);
  info->addWidget(satellite_caption_, 0, 4);
  info->addWidget(satellite_, 0, 5);
  bottom->addWidget(transponder_box_, 1);
  ok_ = new QPushButton(this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(this);
  bottom->addWidget(ok_);
  bottom->addWidget(cancel_);
  layout->addLayout(bottom);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // The slot is written before the dialog closes, so a caller that sees Edit return true finds
    // the new values in place.
    Apply();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  Retranslate();
}

void TForm2::Retranslate() {
  const auto& c = session_.catalogue;
  setWindowTitle(Q(c.Text(Key::ChannelDialogTitle)));
  for (std::size_t i = 0; i < 8; ++i) captions_[i]->setText(Q(c.Text(kFieldCaptions[i])));
  status_box_->setTitle(Q(c.Text(Key::StatusCaption)));
  active_->setText(Q(c.Text(Key::ActiveCaption)));
  parental_->setText(Q(c.Text(Key::ParentalLockCaption)));
  favourite_->setText(Q(c.Text(Key::FavouriteCaption)));
  unknown_->setText(Q(c.Text(Key::UnknownCaption)));
  encryption_caption_->setText(Q(c.Text(Key::EncryptionCaption)));
  // The entries are translated, so they are rebuilt, and clear() drops the selection; the row is
  // remembered across it. On the first call the combo is empty and the index is -1, which becomes
  // row 0.
  int chosen = encryption_->currentIndex();
  encryption_->clear();
  for (const auto& e : kEncryptionChoices)
    encryption_->addItem(e.catalogue_key ? Q(c.Text(*e.catalogue_key)) : Q(std::string(e.name)));
  encryption_->setCurrentIndex(chosen < 0 ? 0 : chosen);
  list_caption_->setText(Q(c.Text(Key::ChannelsOnTransponderCaption)));
  transponder_box_->setTitle(Q(c.Text(Key::TransponderInfoCaption)));
  frequency_caption_->setText(Q(c.Text(Key::FrequencyCaption)));
  polarisation_caption_->setText(Q(c.Text(Key::PolarisationCaption)));
  satellite_caption_->setText(Q(c.Text(Key::SatelliteCaption)));
  ok_->setText(Q(c.Text(Key::Ok)));
  cancel_->setText(Q(c.Text(Key::Cancel)));
}

// Opens the slot in the model, then copies the model's values into the widgets. Retranslate has
// already filled the encryption combo, so its row can be selected here.
void TForm2::Fill(int slot) {
  model_.Open(slot);
  for (std::size_t i = 0; i < 8; ++i) {
    fields_[i]->setText(Q(model_.texts[i]));
    // setText does not emit textEdited, so shown_ is set by hand. Otherwise the first key typed
    // would be filtered against the text of the slot shown before.
    shown_[i] = model_.texts[i];
  }
  active_->setChecked(model_.active);
  parental_->setChecked(model_.parental);
  favourite_->setChecked(model_.favourite);
  unknown_->setChecked(model_.unknown);
  encryption_->setCurrentIndex(model_.encryption_choice);
  list_model_->SetSlots(model_.listed_channels);
  frequency_->setText(Q(model_.frequency));
  polarisation_->setText(Q(model_.polarisation));
  satellite_->setText(Q(model_.satellite));
}

// Takes the widgets as they stand, including a field whose editing has not been finished, and lets
// the model write them. It acts on the slot last given to Fill, so Fill must have run first.
void TForm2::Apply() {
  for (std::size_t i = 0; i < 8; ++i) model_.texts[i] = fields_[i]->text().toStdString();
  model_.active = active_->isChecked();
  model_.parental = parental_->isChecked();
  model_.favourite = favourite_->isChecked();
  model_.unknown = unknown_->isChecked();
  model_.encryption_choice = encryption_->currentIndex();
  model_.Ok();
}

// Fills before showing, so that values typed earlier and then cancelled do not reappear.
bool TForm2::Edit(int slot) {
  Fill(slot);
  return ExecAtRememberedSize();
}

}  // namespace tevarro
