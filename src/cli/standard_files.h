// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "-" for a file: standard input copied into a private folder before the command reads it, and
// an output written there and copied to standard output only when the command has succeeded (a
// failed or stopped command writes nothing, as it leaves no partial file). The core's readers
// and writers, which take paths, need no second way in or out.
#include <iosfwd>
#include <string>

namespace tevarro::cli {

class StandardFiles {
 public:
  // out: standard output; lines: where the command's own lines go while the file has it (the
  // standard error stream).
  StandardFiles(std::ostream& out, std::istream& in, std::ostream& lines);
  ~StandardFiles();  // removes the private folder
  StandardFiles(const StandardFiles&) = delete;
  StandardFiles& operator=(const StandardFiles&) = delete;

  // Throws UsageError for a second "-" of the same direction.
  std::string Input();
  std::string Output();
  // Standard output back; the output file copied to it when succeeded. False when the copy failed.
  bool Finish(bool succeeded);

 private:
  std::string Folder();

  std::ostream& out_;
  std::istream& in_;
  std::ostream& lines_;
  std::string folder_;
  std::string input_;
  std::string output_;
  std::streambuf* saved_out_ = nullptr;
};

}  // namespace tevarro::cli
