#include "shell/data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tevarro {

namespace fs = std::filesystem;

std::string NormaliseDir(std::string dir) {
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

std::string ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

std::string ResolveDataDir(const std::string& program_dir, const std::string& installed_copy) {
  std::error_code ec;
  fs::path beside = fs::path(program_dir) / "INIs";
  if (fs::is_directory(beside, ec)) return NormaliseDir(beside.string());

  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    config = fs::path(home) / ".config";
  } else {
    config = fs::temp_directory_path(ec);
  }
  fs::path dir = config / "tevarro" / "INIs";
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    // Seed the user's copy with the shipped files; never overwrite what the user already has.
    if (!installed_copy.empty() && fs::is_directory(installed_copy, ec)) {
      fs::copy(installed_copy, dir, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    }
  }
  return NormaliseDir(dir.string());
}

}  // namespace tevarro
