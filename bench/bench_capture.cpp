// SPDX-License-Identifier: GPL-3.0-or-later
// Captured frames: decoding one 720 x 576 frame, against the memory-bound limit of copying as many
// bytes as it reads and writes; the 16:9 stretch; and a JPEG encoding at quality 100.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "capture/frame_decoder.h"
#include "capture/picture_display.h"
#include "capture/picture_files.h"
#include "sim/frame_encoder.h"

namespace {

using namespace tevarro;

const std::vector<std::uint8_t>& DemoFrame() {
  static const std::vector<std::uint8_t> frame = sim::EncodeFrame(sim::DemoPicture(720));
  return frame;
}

void BM_DecodeFrame720(benchmark::State& state) {
  const auto& frame = DemoFrame();
  FrameDecoder decoder;
  CapturedPicture out;
  for (auto _ : state) {
    decoder.Decode(frame.data(), frame.size(), 720, out);
    benchmark::DoNotOptimize(out.bgr.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(frame.size() + out.bgr.size()));
}
BENCHMARK(BM_DecodeFrame720)->Unit(benchmark::kMicrosecond);

// The same bytes in and out as a decoding, with nothing computed: what memory alone costs.
void BM_MemcpyFrameInAndOut(benchmark::State& state) {
  const std::size_t bytes = DemoFrame().size() + static_cast<std::size_t>(720) * 576 * 3;
  std::vector<std::uint8_t> src(bytes, 0x5A), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MemcpyFrameInAndOut)->Unit(benchmark::kMicrosecond);

void BM_StretchTo16_9(benchmark::State& state) {
  FrameDecoder decoder;
  const CapturedPicture picture = decoder.Decode(DemoFrame().data(), DemoFrame().size(), 720);
  for (auto _ : state) {
    CapturedPicture shown = DisplayPicture(picture, DisplayFormat::Wide16_9);
    benchmark::DoNotOptimize(shown.bgr.data());
  }
}
BENCHMARK(BM_StretchTo16_9)->Unit(benchmark::kMicrosecond);

void BM_EncodeJpegQuality100(benchmark::State& state) {
  FrameDecoder decoder;
  const CapturedPicture picture = decoder.Decode(DemoFrame().data(), DemoFrame().size(), 720);
  std::string jpeg;
  Message error;
  for (auto _ : state) {
    EncodeJpeg(picture, 100, jpeg, error);
    benchmark::DoNotOptimize(jpeg.data());
  }
  state.counters["bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_EncodeJpegQuality100)->Unit(benchmark::kMicrosecond);

}  // namespace
