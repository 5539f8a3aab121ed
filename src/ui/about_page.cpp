// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "session/session.h"
#include "ui/scrolling_credits.h"

namespace tevarro {

namespace {

// The people who made this program, one entry each with an empty entry between them; the own
// text lists them separated by "|", so that a language file words the whole list.
QStringList CreditEntries(const std::string& credits) {
  QStringList entries;
  for (const QString& name : QString::fromStdString(credits).split('|')) entries << name << QString();
  return entries;
}

// The logo: a dish and a decoder, drawn so that the page needs no image files.
class Logo : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return {96, 96}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width() / 128.0, height() / 128.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x3b, 0x4a));
    p.drawRoundedRect(8, 52, 112, 48, 8, 8);
    p.setBrush(QColor(0x7f, 0xd3, 0xa1));
    p.drawRect(18, 62, 60, 12);
    p.setBrush(QColor(0xe0, 0xa0, 0x30));
    p.drawEllipse(QPointF(96, 68), 6, 6);
    p.setPen(QPen(QColor(153, 51, 51), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(40, 6, 48, 48), 30 * 16, 120 * 16);
    p.drawArc(QRectF(52, 18, 24, 24), 30 * 16, 120 * 16);
  }
};

}  // namespace

AboutPage::AboutPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  panel_ = new QWidget(this);
  auto* v = new QVBoxLayout(panel_);
  auto* top = new QHBoxLayout;
  top->addWidget(new Logo(panel_));
  version_ = new QLabel("v4.0 ", panel_);
  QFont vf = version_->font();
  vf.setPixelSize(48);
  vf.setBold(true);
  vf.setItalic(true);
  version_->setFont(vf);
  top->addWidget(version_);
  top->addStretch();
  v->addLayout(top);
  heading_ = new QLabel(panel_);
  heading_->setWordWrap(true);
  v->addWidget(heading_);
  credits_ = new ScrollingCredits(CreditEntries(session_.catalogue.Own(OwnText::Credits)), panel_);
  credits_->setMinimumSize(420, 160);
  v->addWidget(credits_);
  contact1_ = new QLabel(panel_);
  contact2_ = new QLabel(panel_);
  contact2_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  v->addWidget(contact1_);
  v->addWidget(contact2_);

  // The panel stays centred in the page whatever its size.
  auto* grid = new QGridLayout(this);
  grid->addWidget(panel_, 1, 1);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  Retranslate();
}

void AboutPage::Retranslate() {
  auto t = [this](Key key) { return QString::fromStdString(session_.catalogue.Text(key)); };
  heading_->setText(t(Key::ContributorsHeading));
  contact1_->setText(t(Key::ContactNote));
  contact2_->setText(t(Key::ForumAddress));
  credits_->SetEntries(CreditEntries(session_.catalogue.Own(OwnText::Credits)));
}

void AboutPage::ColourVersionText() {
  QPalette pal = version_->palette();
  pal.setColor(QPalette::WindowText, QColor(153, 51, 51));
  version_->setPalette(pal);
}

}  // namespace tevarro
