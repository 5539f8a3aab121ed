#pragma once
// Widths that show a field's whole content in the current font, whatever font the desktop uses.
#include <QLineEdit>
#include <QStyle>

namespace tevarro {

// Makes field at least wide enough for chars characters of its widest kind (digits and upper-case
// hex letters are about as wide as the average letter).
inline void SetMinimumChars(QLineEdit* field, int chars) {
  const QFontMetrics fm = field->fontMetrics();
  const int text = std::max(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))),
                            fm.horizontalAdvance(QString(chars, QLatin1Char('D'))));
  const int frame = 2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
  const QMargins m = field->textMargins();
  // A line edit keeps a few pixels of its own on each side of the text, and the cursor needs one.
  field->setMinimumWidth(text + frame + m.left() + m.right() + 8);
}

}  // namespace tevarro
