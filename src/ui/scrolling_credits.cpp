// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scrolling_credits.h"

#include <QPainter>

namespace tevarro {

namespace {
constexpr int kStepMs = 50;
}

ScrollingCredits::ScrollingCredits(QStringList entries, QWidget* parent) : QWidget(parent), entries_(std::move(entries)) {
  QFont f("Arial");
  f.setPixelSize(15);
  f.setBold(true);
  setFont(f);
  timer_.setInterval(kStepMs);
  // A steady step: the toolkit's default timers may come up to 5% early or late.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ScrollingCredits::Step);
}

void ScrollingCredits::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first time, start with the list at the top of the box rather than below it.
  if (!started_) offset_ = height();
  started_ = true;
  timer_.start();
}

void ScrollingCredits::hideEvent(QHideEvent* event) {
  // Nothing to animate on a page nobody sees.
  timer_.stop();
  QWidget::hideEvent(event);
}

void ScrollingCredits::Step() {
  int line = fontMetrics().height();
  int cycle = height() + line * static_cast<int>(entries_.size());
  offset_ = cycle > 0 ? (offset_ + 1) % cycle : 0;
  update();
}

void ScrollingCredits::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  p.setPen(Qt::gray);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(Qt::black);
  p.setClipRect(rect().adjusted(1, 1, -1, -1));
  int line = fontMetrics().height();
  int y = height() - offset_;
  for (const QString& entry : entries_) {
    if (y + line > 0 && y < height()) p.drawText(QRect(0, y, width(), line), Qt::AlignHCenter | Qt::AlignVCenter, entry);
    y += line;
  }
}

}  // namespace tevarro
