#include "sim/decoder_memories.h"

namespace tevarro::sim {

// Placeholder contents until the tables demonstration data lands.
void FillDemoTables(DecoderMemories& m) { (void)m; }

}  // namespace tevarro::sim
