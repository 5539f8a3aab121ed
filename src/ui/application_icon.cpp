// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/application_icon.h"

#include <QString>

namespace tevarro {

QIcon ApplicationIcon() {
  QIcon icon;
  // The sizes rendered by scripts/render-icons.sh; the window system picks the nearest.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/tevarro/icons/%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace tevarro
