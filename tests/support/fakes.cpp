// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakes.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tevarro::testing {

// Supplies the tests with throwaway folders, whole-file reads and writes, English message texts
// and a copy of the shipped data. create_directory returns false for a folder that already exists,
// so another's folder is never adopted; a new random name is tried instead, up to 100 times.
TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto p = std::filesystem::temp_directory_path() / ("tevarro-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form does not throw on a failed removal, which in a destructor would end the
  // program.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string English(const Message& message) {
  MessageCatalogue english;
  english.SetLocale("en");
  return Render(message, english);
}

std::filesystem::path SourceDir() {
  if (const char* env = std::getenv("TEVARRO_SOURCE_DIR")) return env;
  return TEVARRO_SOURCE_DIR;
}

void CopyShippedData(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(SourceDir() / "data" / "INIs")) {
    // Without an overwrite option copy_file throws if the target exists, so dir must not hold
    // these files yet.
    std::filesystem::copy_file(e.path(), dir / e.path().filename());
  }
  // Idioma0 of the shipped settings file is Castellano.
  std::string settings = ReadFileBytes(dir / "Tevarro.ini");
  // Otherwise the added key would be glued to an unfinished last line.
  if (!settings.empty() && settings.back() != '\n') settings += "\r\n";
  WriteFileBytes(dir / "Tevarro.ini", settings + "Idioma=0\r\n");
}

}  // namespace tevarro::testing
