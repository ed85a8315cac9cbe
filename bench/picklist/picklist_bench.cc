// The directory pick list opened on a large folder and closed with Esc,
// through the fake terminal: reading the folder, sorting it, drawing the
// first screenful. The folder is named by TOVA_PICKLIST_FOLDER.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "ui/pick_file.h"
#include "ui/testing/fake_terminal.h"

namespace {

void BM_OpenLargeFolder(benchmark::State& state) {
  const char* folder = std::getenv("TOVA_PICKLIST_FOLDER");
  if (folder == nullptr) {
    state.SkipWithError("TOVA_PICKLIST_FOLDER is not set");
    return;
  }
  tova::ui::FakeTerminal terminal(80, 25);
  terminal.ShowEveryFrame(true);
  for (auto _ : state) {
    terminal.Type("\x1b");
    std::string name = tova::ui::PickFile(terminal.session(), std::string(folder) + "/*.*");
    benchmark::DoNotOptimize(name);
  }
}
BENCHMARK(BM_OpenLargeFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
