// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <streambuf>

namespace tevarro::cli {

namespace {

constexpr char kClearLine[] = "\r\033[K";
constexpr char kClearToEnd[] = "\033[K";

void Put(std::streambuf& target, const std::string& text) {
  target.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

// text cut to at most limit characters (UTF-8: a character is its lead byte and what follows).
std::string Cut(const std::string& text, int limit) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80 && ++characters > limit) return text.substr(0, i);
  }
  return text;
}

}  // namespace

// Collects what a stream writes and hands it on a line at a time, or the partial line when the
// stream is flushed, so that the progress line can step aside first.
class ProgressLine::Filter : public std::streambuf {
 public:
  Filter(ProgressLine& owner, std::streambuf& target) : owner_(owner), target_(target) {}

  void Flush() {
    if (pending_.empty()) return;
    std::string text;
    text.swap(pending_);
    owner_.Pass(target_, text);
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    const auto last = pending_.rfind('\n');
    if (last != std::string::npos) {
      std::string lines = pending_.substr(0, last + 1);
      pending_.erase(0, last + 1);
      owner_.Pass(target_, lines);
    }
    return n;
  }

  int sync() override {
    Flush();
    return target_.pubsync();
  }

 private:
  ProgressLine& owner_;
  std::streambuf& target_;
  std::string pending_;
};

ProgressLine::ProgressLine(std::ostream& out, bool out_on_screen, std::ostream& err, bool err_on_screen,
                           std::function<int()> columns)
    : active_(err_on_screen), out_(out), err_(err), columns_(std::move(columns)) {
  if (!active_) return;
  err_target_ = err.rdbuf();
  err_filter_ = std::make_unique<Filter>(*this, *err_target_);
  err.rdbuf(err_filter_.get());
  // Standard output sent to a file or a pipe never meets the progress line on the screen.
  if (out_on_screen) {
    out_target_ = out.rdbuf();
    out_filter_ = std::make_unique<Filter>(*this, *out_target_);
    out.rdbuf(out_filter_.get());
  }
}

ProgressLine::~ProgressLine() {
  if (!active_) return;
  if (out_filter_) out_filter_->Flush();
  err_filter_->Flush();
  End();
  if (out_filter_) out_.rdbuf(out_target_);
  err_.rdbuf(err_target_);
}

void ProgressLine::Show(const std::string& text) {
  if (!active_) return;
  if (showing_ && drawn_ && text == text_) return;
  text_ = text;
  showing_ = true;
  // A partial line the program printed is not broken: the line comes back once it is finished.
  if (!mid_line_) Draw();
}

void ProgressLine::End() {
  if (!active_ || !showing_) return;
  if (mid_line_) Put(*err_target_, "\n");
  if (!drawn_ || mid_line_) Draw();
  Put(*err_target_, "\n");
  err_target_->pubsync();
  showing_ = false;
  drawn_ = false;
  mid_line_ = false;
}

void ProgressLine::Pass(std::streambuf& target, const std::string& text) {
  if (drawn_) Clear();
  Put(target, text);
  target.pubsync();
  mid_line_ = text.back() != '\n';
  if (showing_ && !mid_line_) Draw();
}

void ProgressLine::Draw() {
  const int columns = columns_ ? columns_() : 0;
  // One column is left free: a line that fills the last one leaves some terminals waiting to wrap.
  const std::string text = columns > 1 ? Cut(text_, columns - 1) : text_;
  Put(*err_target_, "\r" + text + kClearToEnd);
  err_target_->pubsync();
  drawn_ = true;
}

void ProgressLine::Clear() {
  Put(*err_target_, kClearLine);
  err_target_->pubsync();
  drawn_ = false;
}

std::string ProgressBar(int position, int maximum, const std::string& detail, int width) {
  const int filled = maximum > 0 ? std::clamp(position, 0, maximum) * width / maximum : 0;
  return "[" + std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(width - filled), ' ') +
         "] " + detail;
}

int TerminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace tevarro::cli
