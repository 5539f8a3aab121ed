#include "sim/decoder_memories.h"

namespace tevarro::sim {

// Placeholder contents until the eeprom demonstration data lands.
void FillDemoEeprom(DecoderMemories& m) { m.eeprom.fill(0xFF); }

}  // namespace tevarro::sim
