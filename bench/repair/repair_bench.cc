// The Ordinary Way in memory on generated document text and on random
// bytes (every refill and every damaged-code path taken over and over);
// the random bytes also with each repair reported, to show what reporting
// costs when it is asked for (without a report nothing is counted).

#include <benchmark/benchmark.h>

#include "repair/ordinary_way.h"
#include "support/doc_generator.h"
#include "util/file.h"

namespace {

// Counts the repairs, as a scan without its details does.
class CountingReport : public tova::repair::RepairReport {
 public:
  void Record(const tova::repair::Repair& repair) override { dropped += repair.dropped; }
  int64_t dropped = 0;
};

void RunOn(benchmark::State& state, const std::vector<uint8_t>& doc, tova::repair::RepairReport* report = nullptr) {
  tova::MemoryFile output;
  output.bytes().reserve(doc.size() * 2);
  for (auto _ : state) {
    tova::MemoryFile input(doc);
    output.bytes().clear();
    output.Seek(0);
    tova::wp5::FixedPrefixAnswers answers(true, 1, false);
    const tova::Status repaired = tova::repair::RepairDocument(input, output, answers, report);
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

void BM_RandomBytesReported(benchmark::State& state) {
  const auto doc = tova::test::DocumentWithText(tova::test::RandomBytes(static_cast<size_t>(state.range(0)) << 20, 2));
  CountingReport report;
  RunOn(state, doc, &report);
  benchmark::DoNotOptimize(report.dropped);
}
BENCHMARK(BM_RandomBytesReported)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
