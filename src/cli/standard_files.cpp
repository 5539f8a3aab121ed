// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_files.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/cli.h"

namespace tevarro::cli {

// Lets a command that works on paths use standard input and output, through two files in one
// temporary folder made at first need. Input drains the stream into its file; Output hands out a
// path and points the output stream at lines until Finish restores it and copies the file out.
// saved_out_ is non-null only between Output and Finish, which is how the destructor knows that a
// redirection is still to be undone.
StandardFiles::StandardFiles(std::ostream& out, std::istream& in, std::ostream& lines)
    : out_(out), in_(in), lines_(lines) {}

StandardFiles::~StandardFiles() {
  if (saved_out_ != nullptr) out_.rdbuf(saved_out_);
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

std::string StandardFiles::Folder() {
  if (folder_.empty()) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tevarro-cli-XXXXXX").string();
    // Private to this user (mode 0700), under a name nobody else can have taken.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder for '-'");
    folder_ = pattern;
  }
  return folder_;
}

std::string StandardFiles::Input() {
  if (!input_.empty()) throw UsageError("standard input (-) can be read only once");
  input_ = Folder() + "/stdin";
  std::ofstream file(input_, std::ios::binary);
  std::copy(std::istreambuf_iterator<char>(in_), std::istreambuf_iterator<char>(), std::ostreambuf_iterator<char>(file));
  file.close();
  if (!file) throw std::runtime_error("cannot keep standard input in " + input_);
  return input_;
}

std::string StandardFiles::Output() {
  if (!output_.empty()) throw UsageError("standard output (-o -) can take only one file");
  output_ = Folder() + "/stdout";
  // Flushed before the swap so that text already written comes out ahead of the redirected lines.
  out_.flush();
  saved_out_ = out_.rdbuf(lines_.rdbuf());
  return output_;
}

// Call it once the command has closed its output file, since the copy reads that file back;
// without an earlier Output it does nothing and returns true.
bool StandardFiles::Finish(bool succeeded) {
  if (saved_out_ == nullptr) return true;
  out_.flush();
  out_.rdbuf(saved_out_);
  saved_out_ = nullptr;
  if (!succeeded) return true;
  std::ifstream file(output_, std::ios::binary);
  if (!file) return false;
  std::copy(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), std::ostreambuf_iterator<char>(out_));
  out_.flush();
  return static_cast<bool>(out_);
}

}  // namespace tevarro::cli
