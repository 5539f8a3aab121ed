// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <iterator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "session/session.h"
#include "shell/catalogue_keys.h"
#include "shell/own_texts.h"
#include "ui/log_view_widget.h"

namespace tevarro {

namespace {

// Connects a command line and a log view to the session's terminal. Enter goes through OnEnter,
// which passes the typed text and the chosen line end to the terminal; Up and Down are caught by
// an event filter and replace the text from the terminal's history. The check boxes only change
// how the log is shown and saved. The log and the history belong to the session, which the page
// holds by reference and which must outlive it.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TerminalPage::TerminalPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* options = new QHBoxLayout;
  timestamps_ = new QCheckBox(this);
  hex_view_ = new QCheckBox(this);
  mark_direction_ = new QCheckBox(this);
  clear_ = new QPushButton(this);
  options->addWidget(timestamps_);
  options->addWidget(hex_view_);
  options->addWidget(mark_direction_);
  options->addStretch();
  options->addWidget(clear_);

  log_ = new LogViewWidget(session_, session_.terminal_log, this);
  input_ = new QLineEdit(this);
  // The filter sees each key before the line edit does, which lets Up and Down be taken over
  // without subclassing it.
  input_->installEventFilter(this);
  line_ending_caption_ = new QLabel(this);
  line_ending_ = new QComboBox(this);
  line_ending_caption_->setBuddy(line_ending_);
  auto* command_row = new QHBoxLayout;
  command_row->addWidget(input_, 1);
  command_row->addWidget(line_ending_caption_);
  command_row->addWidget(line_ending_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(options);
  layout->addWidget(log_, 1);
  layout->addLayout(command_row);
  connect(input_, &QLineEdit::returnPressed, this, &TerminalPage::OnEnter);
  // toggled also fires when code changes a box, so a box set by the program takes effect just like
  // a click.
  for (auto* box : {timestamps_, hex_view_, mark_direction_})
    connect(box, &QCheckBox::toggled, this, [this] { ApplyOptions(); });
  connect(clear_, &QPushButton::clicked, this, [this] { session_.terminal_log.Clear(); });

  // Lines get the time of day they arrive at, for the "Hora" view and the saved log.
  session_.terminal_log.SetTimeSource(
      [] { return static_cast<std::int64_t>(QTime::currentTime().msecsSinceStartOfDay()); });
  Message error;
  // A failure to open the history is shown here and recorded, so OnEnter does not report a history
  // error again. The page is still built and usable.
  if (!session_.terminal.history().Open(session_.data_dir + TerminalHistory::kFileName, error)) {
    session_.host.dialogs->ShowError(error);
    history_error_shown_ = true;
  }
  Retranslate();
}

void TerminalPage::Retranslate() {
  timestamps_->setText(Q(session_.catalogue.Own(OwnText::Timestamps)));
  hex_view_->setText(Q(session_.catalogue.Own(OwnText::HexView)));
  mark_direction_->setText(Q(session_.catalogue.Own(OwnText::MarkDirectionInSavedLog)));
  clear_->setText(Q(session_.catalogue.Text(Key::LogClearCaption)));
  clear_->setToolTip(Q(session_.catalogue.Own(OwnText::TerminalClearHint)));
  line_ending_caption_->setText(Q(session_.catalogue.Own(OwnText::LineEndingCaption)));
  line_ending_->setToolTip(Q(session_.catalogue.Own(OwnText::LineEndingHint)));
  // clear() drops the current index, so it is saved first and restored at the end. On the first
  // call the list is empty and the index is -1, which becomes 0: no line end.
  const int chosen = std::max(line_ending_->currentIndex(), 0);
  line_ending_->clear();
  // The order must match kLineEndings, since OnEnter uses the list position as an index into that
  // array.
  for (OwnText text : {OwnText::LineEndingNone, OwnText::LineEndingCr, OwnText::LineEndingLf, OwnText::LineEndingCrLf})
    line_ending_->addItem(Q(session_.catalogue.Own(text)));
  line_ending_->setCurrentIndex(chosen);
}

// Times reach the saved log only when directions are marked too. With just the times box ticked,
// the view shows times while both save options stay false.
void TerminalPage::ApplyOptions() {
  log_->SetDisplay({timestamps_->isChecked(), hex_view_->isChecked()});
  // The saved log keeps its plain form unless one of these is ticked.
  log_->SetSaveOptions({mark_direction_->isChecked(), mark_direction_->isChecked() && timestamps_->isChecked()});
}

void TerminalPage::OnEnter() {
  std::string typed = input_->text().toStdString();
  Message error;
  OperationContext ctx = session_.Context();
  const int chosen = line_ending_->currentIndex();
  // Position 0, no position (-1) and anything past the array all give LineEnding::None; only
  // positions from 1 up to the array's last index are looked up.
  const LineEnding ending = chosen > 0 && chosen < static_cast<int>(std::size(kLineEndings))
                                ? kLineEndings[static_cast<std::size_t>(chosen)]
                                : LineEnding::None;
  session_.terminal.EnterTyped(typed, session_.settings.Checksum, ctx, error, ending);
  // The test comes after the call: the field is cleared only if typed is empty once EnterTyped has
  // returned. Otherwise the text stays in the field, ready to be changed or sent again.
  if (typed.empty()) input_->clear();
  // A history that cannot be kept is said once, not on every line sent.
  if (!error.empty() && !history_error_shown_) {
    history_error_shown_ = true;
    session_.host.dialogs->ShowError(error);
  }
}

// Returning true swallows the key, so the line edit never acts on Up or Down. Other keys pass on,
// including Enter, which the line edit turns into returnPressed. Older is given the text now in
// the field, while Newer needs none.
bool TerminalPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto& history = session_.terminal.history();
    if (key == Qt::Key_Up) {
      input_->setText(QString::fromStdString(history.Older(input_->text().toStdString())));
      return true;
    }
    if (key == Qt::Key_Down) {
      input_->setText(QString::fromStdString(history.Newer()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tevarro
