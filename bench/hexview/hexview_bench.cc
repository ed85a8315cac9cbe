// The hex cursor view on big files, through the fake terminal: every key is
// decoded, handled, drawn into the screen model, written as terminal bytes
// and read back as cells, as in a real run.
//
//   tova_hexview_bench keys FILE [benchmark flags]
//       time per key on FILE: end of file (Ctrl-PgDn), PgUp (100 a
//       round), top of file (Ctrl-PgUp), End
//   tova_hexview_bench find FILE TEXT
//       one run of find (Ctrl-Q F, TEXT, no options) from the file's first
//       byte; prints "find_ms N" and "match OFFSET"
//   tova_hexview_bench rss [FILE]
//       peak resident memory in KB (VmHWM, "peak_rss_kb N") after the keys above
//       and a find of a text that is not there; without FILE, after the
//       fake terminal alone: the empty run to compare with
//   tova_hexview_bench make-text FILE MIB TEXT
//       writes MIB mebibytes of words and line ends, TEXT at their very end

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "surgery/hex_cursor_view.h"
#include "surgery/start_selection.h"
#include "ui/testing/fake_terminal.h"

namespace {

using tova::surgery::HexCursorView;

const std::string kPgUp = "\x1b[5~";
const std::string kEnd = "\x1b[F";
const std::string kCtrlPgUp = "\x1b[5;5~";
const std::string kCtrlPgDn = "\x1b[6;5~";

// A view as the start selection makes it, on an 80 x 25 terminal.
class ViewOnFile {
 public:
  explicit ViewOnFile(const std::string& name) : terminal_(80, 25) {
    terminal_.ShowEveryFrame(true);
    view_ = HexCursorView::Create(terminal_.session(), 2, 2, 79, 22, tova::ui::kProgramColours, true,
                                  tova::surgery::kHexViewBufferSize);
    if (view_ == nullptr || view_->Open(name) != 0) {
      std::fprintf(stderr, "cannot show %s\n", name.c_str());
      std::exit(2);
    }
    view_->SetHighBitCleared(true);
    view_->Show();
    view_->StartCommands();
    terminal_.Screen();
  }
  // Types keys and runs the view on them; it must still be running.
  void Press(const std::string& keys) {
    terminal_.Type(keys);
    if (terminal_.Run([this] { tova::ui::RunBrowser(*view_); }) || view_->Error() != 0) {
      std::fprintf(stderr, "the view ended\n");
      std::exit(2);
    }
  }
  HexCursorView& view() { return *view_; }

 private:
  tova::ui::FakeTerminal terminal_;
  std::unique_ptr<HexCursorView> view_;
};

std::string g_file;

// One timed key, after untimed keys that set the scene.
void TimeKey(benchmark::State& state, const std::string& before, const std::string& key, int presses) {
  ViewOnFile v(g_file);
  for (auto _ : state) {
    state.PauseTiming();
    v.Press(before);
    state.ResumeTiming();
    for (int i = 0; i < presses; ++i) v.Press(key);
  }
  // Keys a second: the time of one key is its inverse.
  state.SetItemsProcessed(state.iterations() * presses);
}

void BM_EndOfFile(benchmark::State& state) { TimeKey(state, kCtrlPgUp, kCtrlPgDn, 1); }
void BM_PageUp(benchmark::State& state) { TimeKey(state, kCtrlPgDn, kPgUp, 100); }
void BM_TopOfFile(benchmark::State& state) { TimeKey(state, kCtrlPgDn, kCtrlPgUp, 1); }
void BM_EndOfLine(benchmark::State& state) { TimeKey(state, kCtrlPgDn, kEnd, 1); }

std::string FindKeys(const std::string& text) { return std::string("\x11") + "f" + text + "\r" + "\r"; }

// The high-water mark of this process's own memory (VmHWM): unlike
// getrusage's, it does not carry over the parent's across exec.
long PeakRssKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kilobytes = 0;
      status >> kilobytes;
      return kilobytes;
    }
  }
  return -1;
}

int Find(const std::string& file, const std::string& text) {
  ViewOnFile v(file);
  const auto start = std::chrono::steady_clock::now();
  v.Press(FindKeys(text));
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("find_ms %.3f\n", took.count());
  std::printf("match %lld\n", v.view().Match() ? static_cast<long long>(*v.view().Match()) : -1LL);
  return v.view().Match() ? 0 : 1;
}

int Rss(const char* file) {
  if (file == nullptr) {
    tova::ui::FakeTerminal terminal(80, 25);
    terminal.Screen();
  } else {
    ViewOnFile v(file);
    v.Press(kCtrlPgDn);
    for (int i = 0; i < 100; ++i) v.Press(kPgUp);
    v.Press(kCtrlPgUp + kEnd);
    v.Press(FindKeys("a text that is nowhere"));
  }
  std::printf("peak_rss_kb %ld\n", PeakRssKilobytes());
  return 0;
}

// Words and line ends, written a mebibyte at a time; text at the very end.
int MakeText(const std::string& file, long mebibytes, const std::string& text) {
  static const char* const kWords[] = {"the ", "salvage ", "of ", "damaged ", "documents ", "is ",
                                       "a ", "patient ", "trade ", "and ", "every ", "byte\n"};
  std::string block;
  unsigned seed = 12345;
  while (block.size() < (1u << 20)) {
    seed = seed * 1103515245u + 12345u;
    block += kWords[(seed >> 16) % 12];
  }
  block.resize(1u << 20);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (long i = 0; i < mebibytes; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  out << text;
  return out ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "find" && argc == 4) return Find(argv[2], argv[3]);
  if (mode == "rss") return Rss(argc > 2 ? argv[2] : nullptr);
  if (mode == "make-text" && argc == 5) return MakeText(argv[2], std::atol(argv[3]), argv[4]);
  if (mode != "keys" || argc < 3) {
    std::fprintf(stderr, "usage: %s keys FILE | find FILE TEXT | rss [FILE] | make-text FILE MIB TEXT\n", argv[0]);
    return 2;
  }
  g_file = argv[2];
  benchmark::RegisterBenchmark("EndOfFile", BM_EndOfFile)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PageUp", BM_PageUp)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TopOfFile", BM_TopOfFile)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("EndOfLine", BM_EndOfLine)->Unit(benchmark::kMillisecond);
  // The file and mode are not benchmark flags.
  argv[2] = argv[0];
  int rest = argc - 2;
  benchmark::Initialize(&rest, argv + 2);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
