// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated service monitor takes whatever a terminal user types: it must answer or refuse,
// never touch memory outside the EEPROM.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/decoder_memories.h"
#include "sim/service_monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tevarro::sim::DecoderMemories memories;
  memories.eeprom.fill(0xFF);
  tevarro::sim::ServiceMonitor monitor(memories);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)monitor.Feed(bytes);
  (void)monitor.FlushIncomplete();
  return 0;
}
