// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doctor_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "session/session.h"

namespace tevarro {

namespace {

// Shows a Doctor's run as a table with one row per check and a summary line below. The first show
// queues Run, which resets the rows and starts the doctor; its row_changed signal then feeds Show
// and its finished signal feeds Ended. Two flags steer the stopping: stop_ asks the doctor to end,
// and close_when_done_ makes Ended close the dialog afterwards. UpdateButtons derives the buttons'
// state from the doctor and these flags, so it is called after each change to them.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// kColumnCount is the table's width, 3 here, and has to stay last when a column is added.
enum Column { kCheckColumn, kVerdictColumn, kTextColumn, kColumnCount };

// The verdict's word carries the meaning; its colour only helps the eye down the column.
QColor VerdictColour(CheckVerdict verdict, const QPalette& palette) {
  switch (verdict) {
    case CheckVerdict::Ok: return QColor(0x1B, 0x6E, 0x20);
    case CheckVerdict::Warn: return QColor(0x8A, 0x5A, 0x00);
    case CheckVerdict::Fail: return QColor(0xB0, 0x00, 0x20);
    case CheckVerdict::Skipped:
    case CheckVerdict::Pending: return palette.color(QPalette::Disabled, QPalette::Text);
    // Running leaves the switch for the normal text colour; Show sets it apart with bold type.
    case CheckVerdict::Running: break;
  }
  return palette.color(QPalette::Text);
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
  return item;
}

}  // namespace

// either_stop_ keeps references to stop_ and to the session's stop request, so stop_ must stay
// declared before it and the session must outlive the dialog.
DoctorDialog::DoctorDialog(Session& session, SerialDeviceProbe* probe, QWidget* parent)
    : QDialog(parent), session_(session), either_stop_(stop_, session.stop()) {
  doctor_ = std::make_unique<Doctor>(session_, probe);
  doctor_->row_changed.Connect([this](const CheckRow& row) { Show(row); });
  doctor_->finished.Connect([this](const DoctorResult& r) { Ended(r); });

  const MessageCatalogue& c = session_.catalogue;
  setWindowTitle(Q(c.Own(OwnText::DoctorTitle)));
  setObjectName("DoctorDialog");

  table_ = new QTableWidget(static_cast<int>(kDoctorCheckCount), kColumnCount, this);
  table_->setHorizontalHeaderLabels({Q(c.Own(OwnText::DoctorColumnCheck)), Q(c.Own(OwnText::DoctorColumnResult)),
                                     Q(c.Own(OwnText::DoctorColumnText))});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setWordWrap(true);
  table_->setTextElideMode(Qt::ElideNone);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionResizeMode(kCheckColumn, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kVerdictColumn, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kTextColumn, QHeaderView::Stretch);
  // Rows grow with their sentence when the dialog is resized.
  connect(header, &QHeaderView::sectionResized, table_, [this] { table_->resizeRowsToContents(); });
  // Each cell gets its item here because Show fetches items by position and uses them without a
  // null test.
  for (std::size_t i = 0; i < kDoctorCheckCount; ++i) {
    const int row = static_cast<int>(i);
    table_->setItem(row, kCheckColumn, Cell(Q(Render(CheckLabel(kDoctorChecks[i]), c))));
    table_->setItem(row, kVerdictColumn, Cell(QString()));
    table_->setItem(row, kTextColumn, Cell(QString()));
    // The name scripts see, for whoever compares the window with tevarro-cli doctor.
    table_->item(row, kCheckColumn)->setToolTip(Q(std::string(CheckName(kDoctorChecks[i]))));
  }

  summary_ = new QLabel(this);
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  stop_button_ = new QPushButton("&" + Q(c.Own(OwnText::DoctorStop)), this);
  again_ = new QPushButton("&" + Q(c.Own(OwnText::DoctorRunAgain)), this);
  close_ = new QPushButton("&" + Q(c.Own(OwnText::DoctorClose)), this);
  copy_ = new QPushButton(Q(c.Own(OwnText::DoctorCopy)), this);
  // Buttons in a dialog are auto-default unless told otherwise, and the one with the focus would
  // take over Enter. With that off, the default moves only where Run and UpdateButtons set it.
  for (QPushButton* b : {stop_button_, again_, close_, copy_}) b->setAutoDefault(false);
  connect(stop_button_, &QPushButton::clicked, this, [this] {
    stop_.Request();
    // The check under way ends first (a row read waits for its answer or its time-out).
    summary_->setText(Q(session_.catalogue.Own(OwnText::StoppingOperation)));
    UpdateButtons();
  });
  connect(again_, &QPushButton::clicked, this, [this] { Run(); });
  connect(close_, &QPushButton::clicked, this, &DoctorDialog::reject);
  connect(copy_, &QPushButton::clicked, this, [this] {
    std::string lines;
    // Copies from the doctor's result rather than the cells: one line per check, with its script
    // name, verdict name and rendered sentence separated by tabs.
    for (const CheckRow& row : doctor_->result().rows) {
      lines += std::string(CheckName(row.check)) + '\t' + std::string(VerdictName(row.verdict)) + '\t' +
               Render(row.text, session_.catalogue) + '\n';
    }
    session_.host.dialogs->SetClipboardText(lines);
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(stop_button_);
  buttons->addStretch();
  buttons->addWidget(copy_);
  buttons->addWidget(again_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addWidget(summary_);
  layout->addLayout(buttons);

  setTabOrder(table_, stop_button_);
  setTabOrder(stop_button_, copy_);
  setTabOrder(copy_, again_);
  setTabOrder(again_, close_);
  // Wide enough for each sentence in two or three lines, and within the main window's default
  // size, over which it opens.
  resize(720, 360);
  UpdateButtons();
}

DoctorDialog::~DoctorDialog() = default;

void DoctorDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog hidden and shown again gets another show event, which must not start a second run.
  if (started_) return;
  started_ = true;
  // From the event loop: the dialog is on the screen before the first check runs.
  QTimer::singleShot(0, this, [this] { Run(); });
}

void DoctorDialog::Run() {
  if (doctor_->running()) return;
  // Set here too, so that a Run called before the first show is not followed by an automatic one.
  started_ = true;
  // A stop left over from the previous run would cancel this one at once. Only the dialog's own
  // flag is cleared; the window's request is not touched.
  stop_.Clear();
  close_when_done_ = false;
  // Wipes the verdicts and sentences of an earlier run, so that a row not reached this time cannot
  // show an old result.
  for (int row = 0; row < table_->rowCount(); ++row) {
    Show(CheckRow{kDoctorChecks[static_cast<std::size_t>(row)], CheckVerdict::Pending, Message()});
  }
  summary_->setText(Q(session_.catalogue.Own(OwnText::DoctorSummaryRunning)));
  DoctorRequest request;
  request.serial_parameters = session_.configuration.serial_parameters();
  // The stop button takes the keyboard before the first check runs, which is before Start
  // returns.
  stop_button_->setEnabled(true);
  stop_button_->setDefault(true);
  stop_button_->setFocus();
  // Disabled only after the focus has moved to the stop button, since this button may have held it
  // when it was clicked.
  again_->setEnabled(false);
  // The session's context is passed on unchanged except for its stop request, which is replaced so
  // that either source ends the run.
  const OperationContext ctx = session_.Context();
  const bool started = doctor_->Start(
      request, OperationContext{ctx.dialogs, ctx.decisions, ctx.repaint, either_stop_, ctx.clock, ctx.busy});
  ran_ = started;
  if (!started) {
    // Another operation holds the links (it has been said in a box): nothing ran.
    summary_->setText(doctor_->result().messages.empty()
                          ? QString()
                          : Q(Render(doctor_->result().messages.front().text, session_.catalogue)));
  }
  // When the run ends inside Start, Ended has updated the buttons before ran_ was set. This second
  // call is what enables copying after a first run.
  UpdateButtons();
}

void DoctorDialog::Show(const CheckRow& row) {
  // The check's enum value is used as the row number, while the constructor labels rows in
  // kDoctorChecks order. The two must agree, or a verdict lands beside another check's name.
  const int r = static_cast<int>(row.check);
  const MessageCatalogue& c = session_.catalogue;
  QTableWidgetItem* verdict = table_->item(r, kVerdictColumn);
  verdict->setText(Q(Render(VerdictWord(row.verdict), c)));
  verdict->setForeground(VerdictColour(row.verdict, palette()));
  // Starts from the table's font each time, so a row that was bold while running loses it when it
  // ends as Ok.
  QFont font = table_->font();
  font.setBold(row.verdict == CheckVerdict::Fail || row.verdict == CheckVerdict::Running);
  verdict->setFont(font);
  table_->item(r, kTextColumn)->setText(Q(Render(row.text, c)));
  table_->resizeRowToContents(r);
  if (row.verdict == CheckVerdict::Running) table_->scrollToItem(verdict);
}

void DoctorDialog::Ended(const DoctorResult& result) {
  const MessageCatalogue& c = session_.catalogue;
  // Tested before the failures: a run stopped after two failed checks is summed up as stopped, and
  // the failures show only in their rows.
  if (result.outcome == Outcome::Cancelled) {
    summary_->setText(Q(c.Own(OwnText::DoctorSummaryStopped)));
  } else if (result.failures() > 0) {
    summary_->setText(Q(Render(Message(OwnText::DoctorSummaryFailed,
                                       {std::to_string(result.failures()), std::to_string(kDoctorCheckCount)}),
                               c)));
  } else {
    summary_->setText(Q(c.Own(OwnText::DoctorSummaryPassed)));
  }
  table_->resizeRowsToContents();
  UpdateButtons();
  emit Finished();
  // Comes last, after listeners have heard Finished. It calls the base class because the override
  // tests running() again and could put off the close once more.
  if (close_when_done_) QDialog::reject();
}

void DoctorDialog::reject() {
  // The dialog stays open during a run: this only records the wish to close, and Ended carries it
  // out. Repeating it does no more than ask again.
  if (doctor_->running()) {
    stop_.Request();
    summary_->setText(Q(session_.catalogue.Own(OwnText::StoppingOperation)));
    close_when_done_ = true;
    UpdateButtons();
    return;
  }
  QDialog::reject();
}

void DoctorDialog::UpdateButtons() {
  const bool running = doctor_->running();
  // Goes grey as soon as a stop is asked for, although the run may still be finishing its current
  // check.
  stop_button_->setEnabled(running && !stop_.Requested());
  again_->setEnabled(!running);
  copy_->setEnabled(!running && ran_);
  // A button that goes disabled under the keyboard focus would leave it nowhere.
  if (!running) {
    close_->setDefault(true);
    // The focus moves only from the stop button or from nowhere, so someone walking the table
    // keeps their place when the run ends.
    if (stop_button_->hasFocus() || focusWidget() == nullptr) close_->setFocus();
  }
}

}  // namespace tevarro
