// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QScrollArea>
#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "session/session.h"
#include "shell/window_layout.h"
#include "ui/about_page.h"
#include "ui/application_icon.h"
#include "ui/configuration_page.h"
#include "ui/eeprom_page.h"
#include "ui/firmware_page.h"
#include "ui/jtag_page.h"
#include "ui/grid_columns.h"
#include "ui/log_view_widget.h"
#include "ui/picture_page.h"
#include "ui/status_box.h"
#include "ui/tuning_page.h"
#include "ui/terminal_page.h"
#include "ui/wheel_guard.h"
#include "ui/window_keep_alive.h"

namespace tevarro {

namespace {

// Caption keys of the pages, in tab order.
constexpr Key kPageCaptionKeys[kNumPages] = {
    Key::EepromPage, Key::FirmwarePage, Key::JtagPage, Key::TerminalPage, Key::TuningPage, Key::PicturePage,
    Key::ConfigurationPage, Key::AboutPage};

// The pages that an operation in progress disables; "Imagen" stays usable.
constexpr PageIndex kWorkPages[] = {kPageEeprom,   kPageFirmwareJtag,  kPageFirmwareParallel, kPageAbout,
                                    kPageConfiguration, kPageTerminal, kPageTuning};

// A disabled page draws everything in the disabled colours; what an operation reports while it
// runs (its status values, its log, its progress) keeps the normal ones so that it can be read.
void KeepReadableWhileDisabled(QWidget* w) {
  QPalette palette = w->palette();
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto r = static_cast<QPalette::ColorRole>(role);
    palette.setBrush(QPalette::Disabled, r, palette.brush(QPalette::Active, r));
  }
  w->setPalette(palette);
}

// The application's style with less padding on each side of a tab caption.
class CompactTabStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return std::min(QProxyStyle::pixelMetric(metric, option, widget), 10);
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

TForm1::TForm1(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  UpdateTitle();
  setWindowIcon(ApplicationIcon());
  resize(756, 687);

  pages_ = new QTabWidget(this);
  // Qt tabs do not wrap onto several rows. With the style's own tab padding the eight captions
  // need some 820 pixels, more than the default 736: narrower padding, in the style's own look,
  // puts them all in view; scroll buttons stay for fonts larger still.
  pages_->setUsesScrollButtons(true);
  auto* tab_style = new CompactTabStyle;
  tab_style->setParent(pages_->tabBar());
  pages_->tabBar()->setStyle(tab_style);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);

  // The session has started (Session::Start): the pages are built from the settings it applied.
  about_ = new AboutPage(session_, this);
  configuration_ = new ConfigurationPage(session_, session_.configuration, this);
  connect(configuration_, &ConfigurationPage::LanguageChanged, this, &TForm1::Retranslate);
  for (int i = 0; i < kNumPages; ++i) {
    QWidget* page = nullptr;
    if (i == kPageAbout) page = about_;
    if (i == kPageConfiguration) page = configuration_;
    if (i == kPageTerminal) page = new TerminalPage(session_, this);
    if (i == kPageEeprom) page = eeprom_ = new EepromPage(session_, this);
    if (i == kPageFirmwareParallel) page = firmware_ = new FirmwarePage(session_, this);
    if (i == kPageFirmwareJtag) page = jtag_ = new JtagPage(session_, this);
    if (i == kPagePicture) page = picture_ = new PicturePage(session_, this);
    if (i == kPageTuning) page = tuning_ = new TuningPage(session_, this);
    if (page == nullptr) page = new QWidget(this);
    page_widgets_[i] = page;
    // Rolling the wheel over a page scrolls it and edits nothing (dialogs a page owns included).
    GuardWheelEdits(page);
    // A window made as small as allowed (756 x 570) is smaller than some pages need: the page
    // then scrolls instead of squeezing its controls over each other.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pages_->addTab(scroll, QString());
  }

  FitGridColumnsOnResize(eeprom_->HexGrid(), GridKind::Hex);
  FitGridColumnsOnResize(tuning_->ChannelGrid(), GridKind::Channels);
  FitGridColumnsOnResize(tuning_->TransponderGrid(), GridKind::Transponders);

  for (auto* w : findChildren<StatusBox*>()) KeepReadableWhileDisabled(w);
  for (auto* w : findChildren<LogViewWidget*>()) KeepReadableWhileDisabled(w);
  for (auto* w : findChildren<QProgressBar*>()) KeepReadableWhileDisabled(w);

  // The one control that takes input while an operation runs, in the corner of the tab strip so
  // that it is in view whichever page is shown (only then: the tab strip keeps the corner's width
  // for it even while it is hidden); Escape stops as well.
  stop_button_ = new QPushButton(this);
  stop_button_->setObjectName("StopButton");
  stop_button_->setFocusPolicy(Qt::StrongFocus);
  stop_button_->hide();
  MarkLiveDuringOperation(stop_button_);
  connect(stop_button_, &QPushButton::clicked, this, &TForm1::RequestStop);
  stop_shortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), stop_button_);
  stop_shortcut_->setContext(Qt::WindowShortcut);
  stop_shortcut_->setEnabled(false);
  connect(stop_shortcut_, &QShortcut::activated, this, &TForm1::RequestStop);
  busy_connection_ = session_.busy.changed.Connect([this](BusyOwner holder) { FollowBusyToken(holder != BusyOwner::None); });

  work_tabs_connection_ = session_.work_tabs.changed.Connect([this](bool enabled) { ApplyWorkTabs(enabled); });
  // A JTAG receive shows what it received on the page that shows it.
  jtag_page_connection_ = session_.jtag_transfers.show_page.Connect([this](JtagConsumer page) {
    pages_->setCurrentIndex(page == JtagConsumer::Tuning ? kPageTuning
                            : page == JtagConsumer::Picture ? kPagePicture
                                                            : kPageEeprom);
  });

  // Geometry and the active page as the settings restored them; sizes below the visible minimum
  // are accepted here, before the window is shown.
  move(session_.settings.Left, session_.settings.Top);
  resize(session_.settings.WindowWidth, session_.settings.WindowHeight);
  if (session_.settings.PestanaActiva >= 0 && session_.settings.PestanaActiva < kNumPages)
    pages_->setCurrentIndex(session_.settings.PestanaActiva);
  Retranslate();
}

TForm1::~TForm1() {
  session_.busy.changed.Disconnect(busy_connection_);
  session_.work_tabs.changed.Disconnect(work_tabs_connection_);
  session_.jtag_transfers.show_page.Disconnect(jtag_page_connection_);
  if (toolkit_translator_installed_) QCoreApplication::removeTranslator(&toolkit_translator_);
}

QWidget* TForm1::Page(PageIndex index) const { return page_widgets_[index]; }

void TForm1::UpdateTitle() {
  // The program's own caption; the demonstration mode adds what a newcomer must know first.
  QString title = "Tevarro v4.0 (FINAL)";
  if (demonstration_) title += QString::fromUtf8(" \u2014 ") + QString::fromStdString(session_.catalogue.Own(OwnText::DemonstrationTitle));
  setWindowTitle(title);
}

void TForm1::SetDemonstration(bool on) {
  demonstration_ = on;
  configuration_->SetDemonstration(on);
  UpdateTitle();
}

void TForm1::ApplyToolkitLanguage() {
  if (toolkit_translator_installed_) QCoreApplication::removeTranslator(&toolkit_translator_);
  toolkit_translator_installed_ = false;
  // The toolkit's texts are written in English; any other language comes from its translations
  // (Spanish too when no language file names one, as the program speaks Spanish then).
  QString locale = QString::fromStdString(session_.catalogue.Locale());
  if (locale.isEmpty()) locale = "es";
  if (locale.startsWith("en")) return;
  if (toolkit_translator_.load(QLocale(locale), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    toolkit_translator_installed_ = QCoreApplication::installTranslator(&toolkit_translator_);
}

void TForm1::Retranslate() {
  ApplyToolkitLanguage();
  UpdateTitle();
  for (int i = 0; i < kNumPages; ++i)
    pages_->setTabText(i, QString::fromStdString(session_.catalogue.Text(kPageCaptionKeys[i])));
  about_->Retranslate();
  configuration_->Retranslate();
  eeprom_->Retranslate();
  firmware_->Retranslate();
  jtag_->Retranslate();
  picture_->Retranslate();
  tuning_->Retranslate();
  if (auto* terminal = qobject_cast<TerminalPage*>(page_widgets_[kPageTerminal])) terminal->Retranslate();
}

void TForm1::SetStopFlag(StopFlag* stop) {
  stop_ = stop;
  FollowBusyToken(session_.busy.Held());
}

void TForm1::FollowBusyToken(bool held) {
  // A stop asked for at the very end of the last operation must not stop the next one.
  if (held && stop_ != nullptr && !close_when_free_) stop_->Clear();
  const bool shown = held && stop_ != nullptr;
  stop_button_->setText(QString::fromStdString(session_.catalogue.Own(OwnText::StopOperation)));
  stop_button_->setToolTip(QString::fromStdString(session_.catalogue.Own(OwnText::StopOperationHint)));
  stop_button_->setEnabled(!close_when_free_);
  if (shown != (pages_->cornerWidget(Qt::TopRightCorner) != nullptr)) {
    pages_->setCornerWidget(shown ? stop_button_ : nullptr, Qt::TopRightCorner);
    stop_button_->setVisible(shown);
  }
  stop_shortcut_->setEnabled(shown);
  // The keyboard goes to the stop button unless it is on the one page an operation leaves usable.
  if (shown && !page_widgets_[kPagePicture]->isAncestorOf(QApplication::focusWidget())) stop_button_->setFocus();
  if (!held && close_when_free_) {
    // Closed from outside the operation's own call, which is still returning when this runs.
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

QMessageBox* TForm1::CloseQuestion() const { return close_question_; }

void TForm1::RequestStop() {
  if (stop_ == nullptr || !session_.busy.Held()) return;
  stop_->Request();
  // Taken: the operation ends at its next safe point, which may be a block away.
  stop_button_->setText(QString::fromStdString(session_.catalogue.Own(OwnText::StoppingOperation)));
  stop_button_->setEnabled(false);
  stop_shortcut_->setEnabled(false);
}

void TForm1::AskToStopAndClose() {
  if (close_question_) {
    close_question_->raise();
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Question, windowTitle(),
                              QString::fromStdString(session_.catalogue.Own(OwnText::CloseWhileBusy)), QMessageBox::NoButton,
                              this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* stop_and_close =
      box->addButton(QString::fromStdString(session_.catalogue.Own(OwnText::StopAndClose)), QMessageBox::DestructiveRole);
  QPushButton* keep_working =
      box->addButton(QString::fromStdString(session_.catalogue.Own(OwnText::KeepWorking)), QMessageBox::RejectRole);
  box->setDefaultButton(keep_working);
  box->setEscapeButton(keep_working);
  // Asked without a loop of its own: the operation goes on while the question waits, and the
  // answer arrives at one of its refresh points.
  box->setWindowModality(Qt::WindowModal);
  MarkLiveDuringOperation(box);
  connect(box, &QMessageBox::buttonClicked, this, [this, stop_and_close](QAbstractButton* button) {
    if (button != stop_and_close) return;
    close_when_free_ = true;
    if (!session_.busy.Held()) {
      QTimer::singleShot(0, this, &QWidget::close);
      return;
    }
    RequestStop();
  });
  close_question_ = box;
  box->open();
}

void TForm1::ApplyWorkTabs(bool enabled) {
  // A disabled page still shows when its tab is clicked; only its controls ignore input.
  for (PageIndex p : kWorkPages) page_widgets_[p]->setEnabled(enabled);
  // "Tabla de Canales" is gated on its own too; "Tabla de Transpondedores" only through its page.
  tuning_->TablePages()->widget(0)->setEnabled(enabled);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateMinimumSize();
  FitGridColumns();
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !views_initialised_) InitialiseViews();
}

void TForm1::InitialiseViews() {
  // Once only: coming back from a dialog or the search window must not refill the grids.
  views_initialised_ = true;
  session_.eeprom_image.ClearEepromGrid();
  about_->ColourVersionText();
  session_.eeprom_fields.DecodeEepromFields();
}

void TForm1::UpdateMinimumSize() {
  // The window manager keeps the user from dragging below the minimum; a window that started
  // smaller (the settings allow 736 x 657) keeps its size until it is made larger.
  setMinimumSize(std::min(width(), kMinVisibleWidth), std::min(height(), kMinVisibleHeight));
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible() && !restoring_size_ && event->oldSize().isValid() &&
      !ResizeAccepted(true, event->size().width(), event->size().height())) {
    // A size below the minimum is refused: the window goes back to the size it had. (The minimum
    // size hint keeps window managers from offering most of these; this catches the rest, such as
    // a window restored at 736 pixels being widened to 740.)
    QSize keep = event->oldSize();
    QTimer::singleShot(0, this, [this, keep] {
      restoring_size_ = true;
      resize(keep);
      restoring_size_ = false;
    });
    return;
  }
  UpdateMinimumSize();
  FitGridColumns();
}

void TForm1::FitGridColumns() {
  tevarro::FitGridColumns(eeprom_->HexGrid(), GridKind::Hex);
  tevarro::FitGridColumns(tuning_->ChannelGrid(), GridKind::Channels);
  tevarro::FitGridColumns(tuning_->TransponderGrid(), GridKind::Transponders);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!closing_ && session_.busy.Held()) {
    // Closing now would leave the decoder mid-operation (the DCU held in reset, a flash block
    // half written): the user chooses between stopping first and going on.
    event->ignore();
    if (!close_when_free_) AskToStopAndClose();
    return;
  }
  if (!closing_) {
    closing_ = true;
    session_.settings.Left = x();
    session_.settings.Top = y();
    session_.settings.WindowWidth = width();
    session_.settings.WindowHeight = height();
    session_.settings.PestanaActiva = pages_->currentIndex();
    last_save_error_ = session_.configuration.SaveSettings();
    // The program closes all the same; the user learns why the settings were not kept.
    if (!last_save_error_.empty()) session_.host.dialogs->ShowError(last_save_error_);
  }
  event->accept();
}

}  // namespace tevarro
