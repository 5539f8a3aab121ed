// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SHA-256 as FIPS 180-4 defines it, for the checksums of a backup set (the file sha256sum checks).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tevarro {

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void Update(std::span<const std::uint8_t> bytes);
  // The digest of everything given; the object starts again afterwards.
  Digest Final();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;  // bytes given so far
};

// The digest of bytes as 64 lower-case hex digits, as sha256sum writes it.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace tevarro
