// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the boot loaders put an upload: the address windows of the decoder's flash chips as the
// loaders see them. An upload outside every window is refused by the service monitor.
#include <cstdint>
#include <vector>

#include "sim/decoder_memories.h"

namespace tevarro::sim {

struct LoaderWindow {
  std::uint32_t start;
  std::uint32_t size;
  std::vector<std::uint8_t> DecoderMemories::*memory;
};

// Flash 1 (the software, 2 MiB) at 7FE00000; flash 2 (the channel list, 512 KiB) at 60000000 and,
// for the K6003/K7003/K2501 loaders, at the top of the address space, FFF80000.
inline constexpr LoaderWindow kLoaderWindows[] = {
    {0x7FE00000u, 0x200000u, &DecoderMemories::flash1},
    {0x60000000u, 0x80000u, &DecoderMemories::flash2},
    {0xFFF80000u, 0x80000u, &DecoderMemories::flash2},
};

// The window that holds [address, address + size), or nullptr.
inline const LoaderWindow* FindLoaderWindow(std::uint32_t address, std::uint64_t size) {
  for (const auto& w : kLoaderWindows)
    if (address >= w.start && size <= w.size && address - w.start <= w.size - size) return &w;
  return nullptr;
}

}  // namespace tevarro::sim
