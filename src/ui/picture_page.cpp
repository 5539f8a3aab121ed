// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picture_page.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>

#include "session/session.h"
#include "ui/unsaved_question.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

namespace {

// Shows the session's captured picture on a page, with two buttons that pass their work to the
// session's capture. The picture_changed signal leads to ShowPicture, which sizes the label to the
// picture and then calls PlaceControls; a resize of the page goes straight to PlaceControls. The
// page keeps no picture data beyond the label's pixmap.
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

PicturePage::PicturePage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  picture_ = new QLabel(this);
  picture_->setObjectName("CapturedPicture");
  const DisplaySize area = DisplayAreaSize(DisplayFormat::Standard4_3, 720);
  picture_->setFixedSize(area.width, area.height);
  read_file_ = new QPushButton(this);
  read_file_->setObjectName("ReadFrameFile");
  save_as_ = new QPushButton(this);
  save_as_->setObjectName("SavePictureAs");
  for (QPushButton* b : {read_file_, save_as_}) b->setFixedSize(kButtonWidth, kButtonHeight);
  save_as_->setEnabled(false);

  connect(read_file_, &QPushButton::clicked, this, [this] {
    // When KeepUnsavedWork returns false, no file is read and the displayed picture stays.
    if (KeepUnsavedWork(this, session_, {DataHolder::Picture}, Replacing::Load)) session_.capture.ReadFrameFile();
  });
  connect(save_as_, &QPushButton::clicked, this, [this] { session_.capture.SaveDisplayedPictureAs(); });
  picture_connection_ = session_.capture.picture_changed.Connect([this] { ShowPicture(); });
  Retranslate();
  // The signal reports later changes only; this call picks up a picture the session already holds.
  ShowPicture();
}

// The connected lambda holds this page's pointer, so it must be gone before the page is, and the
// session must outlive the page.
PicturePage::~PicturePage() { session_.capture.picture_changed.Disconnect(picture_connection_); }

void PicturePage::Retranslate() {
  read_file_->setText(Q(session_.catalogue.Text(Key::ReadFileCaption)));
  save_as_->setText(Q(session_.catalogue.Text(Key::SaveAsCaption)));
}

void PicturePage::ShowPicture() {
  const CaptureState& capture = session_.capture;
  save_as_->setEnabled(capture.HasPicture());
  if (!capture.HasPicture()) return;
  const CapturedPicture& shown = capture.Displayed();
  // QImage only wraps the buffer here. The row length is passed because QImage would otherwise
  // assume rows padded to four bytes: 3 pixels are 9 bytes, but it would step 12.
  const QImage image(shown.bgr.data(), shown.width, shown.height, static_cast<qsizetype>(shown.RowBytes()),
                     QImage::Format_BGR888);
  // fromImage copies the pixels, so the core may replace its picture afterwards.
  picture_->setFixedSize(shown.width, shown.height);
  picture_->setPixmap(QPixmap::fromImage(image));
  // The 1024-pixel area of "16:9" needs a wider main window; a wider one is left as it is.
  QWidget* main_window = window();
  // window() returns the page itself when it has no enclosing window; then nothing is widened.
  if (capture.displayed_format() == DisplayFormat::Wide16_9 && main_window != this &&
      main_window->width() < kWideWindowWidth)
    main_window->resize(kWideWindowWidth, main_window->height());
  PlaceControls();
}

void PicturePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceControls();
}

void PicturePage::PlaceControls() {
  const int page_w = width(), page_h = height();
  const int pic_w = picture_->width(), pic_h = picture_->height();
  picture_->move(page_w / 2 - pic_w / 2, page_h / 2 - pic_h / 2 - 13);
  // The buttons are placed by their own size, not the picture's: they end up side by side just
  // under the picture, whatever its width.
  const int left = page_w / 2 - kButtonWidth / 2;
  // With integer halves this is page_h / 2 + 277. A picture 576 high ends at page_h / 2 + 275, two
  // pixels above the buttons.
  const int top = page_h / 2 - kButtonHeight / 2 + 289;
  save_as_->move(left + 56, top);
  read_file_->move(left - 72, top);
}

}  // namespace tevarro
