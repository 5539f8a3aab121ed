// SPDX-License-Identifier: GPL-3.0-or-later
// The language, symbol-rate, flash-chip and decoder-model files of the data directory are kept
// by hand: whatever they hold must load into sane values. The input is written as one file that
// every list names, then one of the loaders reads it.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/configuration.h"
#include "shell/language.h"
#include "shell/message_catalogue.h"
#include "shell/settings.h"

namespace {

constexpr const char* kName = "Fuzz";

struct DataDir {
  // In memory where the system has it: the file is written anew for every input.
  DataDir() {
    char in_memory[] = "/dev/shm/tevarro-fuzz-XXXXXX";
    char on_disk[] = "/tmp/tevarro-fuzz-XXXXXX";
    const char* made = mkdtemp(in_memory);
    if (made == nullptr) made = mkdtemp(on_disk);
    if (made == nullptr) std::abort();
    path = std::string(made) + "/";
  }
  ~DataDir() {
    ::unlink((path + kName + ".ini").c_str());
    ::rmdir(path.c_str());
  }
  std::string path;
};

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const auto n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static DataDir dir;
  static tevarro::Settings settings;
  static tevarro::MessageCatalogue catalogue;
  static tevarro::Configuration configuration(settings, catalogue, dir.path);

  if (size == 0) return 0;
  // The first byte picks the loader, the rest is the file.
  WriteFile(dir.path + kName + ".ini", data + 1, size - 1);
  settings.languages = {kName};
  settings.symbol_rate_files = {kName};
  settings.flash_chips = {kName};
  settings.models = {"", kName};
  settings.SR = 0;
  settings.flash1.type = 0;
  switch (data[0] % 4) {
    case 0: tevarro::LoadLanguage(catalogue, dir.path, kName); break;
    case 1: configuration.LoadSymbolRates(); break;
    case 2: configuration.LoadFlashDefinition(1); break;
    default: configuration.ChooseModel(1); break;
  }
  return 0;
}
