// Drastic Surgery on real files: the default prefix, then the input copied
// from offset 16 to its end through the InputWindow.
//
// TOVA_SURGERY_BENCH_INPUT names the input (bench/surgery_bench.sh makes a
// 256 MB one and compares with dd); the output goes beside it as
// <input>.out and is removed afterwards. Without it a 16 MB input is made
// in /tmp for the run.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "repair/stream_buffers.h"
#include "surgery/drastic_surgery.h"
#include "util/file.h"
#include "util/output_file.h"

namespace {

std::string MakeScratchInput(size_t size) {
  char name[] = "/tmp/tova-surgery-bench-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) std::abort();
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  for (size_t done = 0; done < size; done += block.size()) {
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
  }
  ::close(fd);
  return name;
}

long PeakRssKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_DrasticSurgery(benchmark::State& state, std::string input_name) {
  const std::string output_name = input_name + ".out";
  tova::repair::StreamBuffers buffers;
  int64_t bytes = 0;
  for (auto _ : state) {
    tova::surgery::SurgeryRequest request;
    request.doc_start = 16;
    tova::PosixFile input;
    tova::OutputFile output;
    if (!input.OpenForReading(input_name).ok() || !output.Create(output_name).ok()) {
      state.SkipWithError("cannot open the files");
      break;
    }
    const auto done = tova::surgery::RunDrasticSurgery(request, buffers, input, output);
    output.Finish();
    if (done.ok()) bytes += done->input_size - done->doc_start;
  }
  ::unlink(output_name.c_str());
  state.SetBytesProcessed(bytes);
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKilobytes());
}

}  // namespace

int main(int argc, char** argv) {
  const char* given = std::getenv("TOVA_SURGERY_BENCH_INPUT");
  const bool scratch = given == nullptr || *given == '\0';
  const std::string input_name = scratch ? MakeScratchInput(16u << 20) : given;

  auto* bench = benchmark::RegisterBenchmark("BM_DrasticSurgery", BM_DrasticSurgery, input_name);
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
  // A big given file is copied once per repetition, so that a script can
  // interleave these runs with dd's.
  if (!scratch) bench->Iterations(1);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (scratch) ::unlink(input_name.c_str());
  return 0;
}
