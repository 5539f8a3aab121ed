#include "sim/decoder_memories.h"

namespace tevarro::sim {

// Placeholder contents until the frame demonstration data lands.
void FillDemoFrame(DecoderMemories& m) { (void)m; }

}  // namespace tevarro::sim
