// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/decoder_memories.h"
#include "sim/frame_encoder.h"

namespace tevarro::sim {

// The decoder shows its test picture at the default capture width, 720 x 576.
void FillDemoFrame(DecoderMemories& m) { m.frame = EncodeFrame(DemoPicture(720)); }

}  // namespace tevarro::sim
