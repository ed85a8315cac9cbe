// The Ordinary Way in memory on generated document text and on random
// bytes (every refill and every damaged-code path taken over and over).

#include <benchmark/benchmark.h>

#include "repair/ordinary_way.h"
#include "support/doc_generator.h"
#include "util/file.h"

namespace {

void RunOn(benchmark::State& state, const std::vector<uint8_t>& doc) {
  tova::MemoryFile output;
  output.bytes().reserve(doc.size() * 2);
  for (auto _ : state) {
    tova::MemoryFile input(doc);
    output.bytes().clear();
    output.Seek(0);
    tova::wp5::FixedPrefixAnswers answers(true, 1, false);
    const tova::Status repaired = tova::repair::RepairDocument(input, output, answers);
    benchmark::DoNotOptimize(repaired.ok());
    benchmark::DoNotOptimize(output.bytes().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

void BM_DocumentText(benchmark::State& state) {
  static const auto doc = tova::test::DocumentWithText(
      tova::test::GeneratedText(static_cast<size_t>(state.range(0)) << 20, 1));
  RunOn(state, doc);
}
BENCHMARK(BM_DocumentText)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_RandomBytes(benchmark::State& state) {
  const auto doc = tova::test::DocumentWithText(tova::test::RandomBytes(static_cast<size_t>(state.range(0)) << 20, 2));
  RunOn(state, doc);
}
BENCHMARK(BM_RandomBytes)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
