// How long the picture box takes to decode its 726 x 237 JPEG: libjpeg from
// memory, one scanline at a time, into the 24-bit DIB layout.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "picture/picture.h"

namespace {

const std::vector<uint8_t>& SamplePicture() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(VARNELO_SAMPLE_PICTURE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

void BM_DecodeSamplePicture(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = SamplePicture();
  if (bytes.empty()) {
    state.SkipWithError("forms/sample_record.jpg cannot be read");
    return;
  }
  int64_t pixels = 0;
  for (auto _ : state) {
    varnelo::picture::DecodeResult result = varnelo::picture::Decode(bytes);
    if (!result.ok()) {
      state.SkipWithError(result.error.c_str());
      return;
    }
    pixels += int64_t{result.picture.width} * result.picture.height;
    benchmark::DoNotOptimize(result.picture.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeSamplePicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
