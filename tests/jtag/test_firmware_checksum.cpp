// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "jtag/crc32.h"
#include "jtag/firmware_checksum.h"
#include "shell/hex.h"

namespace tevarro {
namespace {

// Checks the checksum block of a firmware image: twenty CRC-32 values, one for each 0x10000-byte
// segment below kChecksumBlockOffset, the last segment being only 0xFC00 bytes long. RandomImage
// gives repeatable images from fixed seeds, and StoredValue decodes one value of the block so it
// can be compared with a CRC taken directly over the segment. FirmwareChecksumBlock computes and
// logs the values, while PlaceFirmwareChecksumBlock also writes them into the image.
std::vector<std::uint8_t> RandomImage(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(size);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

// Value k takes bytes 4k to 4k+3, so value 3 is bytes 12 to 15. The first byte is cast before its
// shift because it would otherwise be promoted to int, where a byte of 0x80 or more shifted by 24
// reaches the sign bit.
std::uint32_t StoredValue(const ChecksumBlock& block, int k) {
  return static_cast<std::uint32_t>(block[4 * k]) << 24 | block[4 * k + 1] << 16 | block[4 * k + 2] << 8 |
         block[4 * k + 3];
}

TEST(Crc32, StandardCheckValues) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  // Empty input gives 0, and the null pointer must not be read when the length is 0.
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  const std::uint8_t zeros[32] = {};
  EXPECT_EQ(Crc32(zeros, sizeof zeros), 0x190A55ADu);
}

TEST(FirmwareChecksumBlock, SegmentsLoggedAndStoredMostSignificantFirst) {
  // The image stops right where the block would begin: computing the values needs no room for the
  // block itself.
  const auto image = RandomImage(kChecksumBlockOffset, 1);
  LogView log;
  auto block = FirmwareChecksumBlock(image, log);
  ASSERT_TRUE(block);
  ASSERT_EQ(log.Lines().size(), 20u);
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    const std::size_t length = k < 19 ? 0x10000 : 0xFC00;
    const std::uint32_t want = Crc32(image.data() + k * 0x10000, length);
    EXPECT_EQ(StoredValue(*block, k), want);
    EXPECT_EQ(log.Lines()[k], IntToHex(want, 8));
  }
}

// A value below 0x10000000 keeps its leading zeros, in the log and in the block.
TEST(FirmwareChecksumBlock, SmallValueKeepsItsLeadingZeros) {
  auto image = RandomImage(kChecksumBlockOffset, 2);
  // Vary the first word of segment 3 until its checksum has a zero top byte (1 try in 256).
  std::uint32_t seed = 0;
  // The loop is sure to end: with the rest of the segment fixed, different first words give
  // different CRCs, so some of the 2^32 words lead to a zero top byte.
  while (Crc32(image.data() + 3 * 0x10000, 0x10000) >= 0x01000000u) {
    ++seed;
    for (int b = 0; b < 4; ++b) image[3 * 0x10000 + b] = static_cast<std::uint8_t>(seed >> (8 * b));
  }
  const std::uint32_t small = Crc32(image.data() + 3 * 0x10000, 0x10000);
  LogView log;
  auto block = FirmwareChecksumBlock(image, log);
  ASSERT_TRUE(block);
  EXPECT_EQ(log.Lines()[3].size(), 8u);
  EXPECT_EQ(log.Lines()[3].substr(0, 2), "00");
  EXPECT_EQ(log.Lines()[3], IntToHex(small, 8));
  EXPECT_EQ((*block)[12], 0);
  EXPECT_EQ(StoredValue(*block, 3), small);
}

// Any byte below the block belongs to exactly one value; the block itself and what follows it are
// covered by none.
TEST(FirmwareChecksumBlock, EachByteChangesExactlyOneValue) {
  const auto image = RandomImage(kChecksumBlockOffset + kChecksumBlockSize + 16, 3);
  LogView log;
  const ChecksumBlock base = *FirmwareChecksumBlock(image, log);
  // The probes sit on both sides of segment borders, 0xFFFF and 0x10000 for example, and on
  // 0x13FBFF, the last byte covered. A CRC always changes when a single bit does, so a value that
  // stays equal proves that the byte is outside its segment.
  const std::pair<std::size_t, int> probes[] = {{0, 0},         {0xFFFF, 0},     {0x10000, 1},  {0x7A3C1, 7},
                                                {0x12FFFF, 18}, {0x130000, 19}, {0x13FBFF, 19}};
  for (auto [offset, segment] : probes) {
    SCOPED_TRACE(offset);
    auto changed = image;
    changed[offset] ^= 0x01;
    const ChecksumBlock after = *FirmwareChecksumBlock(changed, log);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(StoredValue(after, k) != StoredValue(base, k), k == segment) << k;
  }
  // The first and last bytes of the 80-byte block, then the first byte after it.
  for (std::size_t offset : {kChecksumBlockOffset, kChecksumBlockOffset + 79, kChecksumBlockOffset + 80}) {
    auto changed = image;
    changed[offset] ^= 0xFF;
    EXPECT_EQ(*FirmwareChecksumBlock(changed, log), base) << offset;
  }
}

TEST(FirmwareChecksumBlock, ExactSizeImageGetsTheBlockInItsLastBytes) {
  auto image = RandomImage(kChecksumBlockOffset + kChecksumBlockSize, 4);
  const auto before = image;
  LogView log;
  ASSERT_TRUE(PlaceFirmwareChecksumBlock(image, log));
  // Computed from the untouched copy, whose block area still holds random bytes; the result is the
  // same because that area is not summed.
  const ChecksumBlock block = *FirmwareChecksumBlock(before, log);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), image.end() - 80));
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + kChecksumBlockOffset, image.begin()));

  // Bytes after the block are left as they are.
  auto longer = RandomImage(kChecksumBlockOffset + 200, 5);
  const auto tail = std::vector<std::uint8_t>(longer.begin() + kChecksumBlockOffset + 80, longer.end());
  ASSERT_TRUE(PlaceFirmwareChecksumBlock(longer, log));
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), longer.begin() + kChecksumBlockOffset + 80));
}

// The two calls have different minimum sizes: computing needs the bytes below the block, placing
// needs the block's 80 bytes as well. Each image here is one byte short of its minimum.
TEST(FirmwareChecksumBlock, ShortImagesAreRefusedWithoutLogging) {
  LogView log;
  auto too_short = RandomImage(kChecksumBlockOffset - 1, 6);
  EXPECT_FALSE(FirmwareChecksumBlock(too_short, log));
  auto no_room = RandomImage(kChecksumBlockOffset + kChecksumBlockSize - 1, 7);
  const auto copy = no_room;
  EXPECT_FALSE(PlaceFirmwareChecksumBlock(no_room, log));
  EXPECT_EQ(no_room, copy);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace tevarro
