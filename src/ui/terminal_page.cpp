// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal_page.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "session/session.h"
#include "shell/text_encoding.h"
#include "ui/log_view_widget.h"

namespace tevarro {

TerminalPage::TerminalPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  log_ = new LogViewWidget(session_, session_.terminal_log, this);
  input_ = new QLineEdit(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(log_, 1);
  layout->addWidget(input_);
  connect(input_, &QLineEdit::returnPressed, this, &TerminalPage::OnEnter);
}

void TerminalPage::OnEnter() {
  // The decoder speaks single bytes; the box holds Unicode.
  std::string command = Utf8ToCp1252(input_->text().toStdString());
  session_.terminal.OnEnter(command);
  if (command.empty()) input_->clear();
}

}  // namespace tevarro
