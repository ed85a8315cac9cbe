// libFuzzer target: arbitrary keys in the hex cursor view and through the
// whole start-of-text selection, on screens of any size, over files of
// arbitrary bytes. Whatever is typed, the cursor keeps to the character
// column and the rows of the view, the top line to a line of the file, an
// accepted start to the file, and every window gives back what lay beneath
// it.
//
// Input: width, height, two bytes of file length, the file, then the keys,
// of which the first kKeyBytes count: a longer run of keys only goes round
// states it has seen, and slows the search for new ones.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "surgery/hex_cursor_view.h"
#include "surgery/start_selection.h"
#include "ui/testing/fake_terminal.h"
#include "util/fatal.h"
#include "util/file.h"

namespace {

using tova::surgery::HexCursorView;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckView(const HexCursorView& view) {
  Check(view.CursorColumn() >= HexCursorView::kFirstCharColumn && view.CursorColumn() <= HexCursorView::kLastCharColumn);
  Check(view.CursorRow() >= 1 && view.CursorRow() <= view.LastRow());
  Check(view.TopOffset() >= 0 && view.TopOffset() % 16 == 0 && view.TopOffset() <= view.LastOffset());
}

// The first keys are typed one at a time, so the screen is drawn before
// each; the rest come at once, as a paste does, and are taken without a
// frame between them: the checks of the state after each run and at the
// end hold all the same, and an input of many keys runs in a moment.
constexpr size_t kTypedKeyBytes = 8;
constexpr size_t kKeyBytes = 512;

void Enter(tova::ui::FakeTerminal& terminal, std::string_view keys) {
  terminal.Type(keys.substr(0, kTypedKeyBytes));
  if (keys.size() > kTypedKeyBytes) terminal.Paste(keys.substr(kTypedKeyBytes));
}

// The view alone: it ends on Esc and runs again until the keys run out.
void RunView(int width, int height, std::span<const uint8_t> file, const std::string& keys) {
  tova::ui::FakeTerminal terminal(width, height);
  Enter(terminal, keys);
  auto view = HexCursorView::Create(terminal.session(), 2, 2, width - 1, height - 3, tova::ui::kProgramColours, true,
                                    4096);
  if (view == nullptr || view->Open(tova::ui::MemorySource({file.begin(), file.end()})) != 0) return;
  view->Show();
  for (int run = 0; run < 1000 && view->StartCommands(); ++run) {
    const bool ended = !terminal.Run([&] { tova::ui::RunBrowser(*view); });
    CheckView(*view);
    if (ended) break;
  }
}

// The whole selection on a file in memory that has a name, opened as the
// program opens its input; through the fake terminal, whose cells must be
// those of before once the selection has ended.
void RunSelection(int width, int height, std::span<const uint8_t> file, const std::string& keys) {
  static const int fd = ::memfd_create("tova-hexview-fuzz", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  Check(fd >= 0 && ::ftruncate(fd, 0) == 0);
  Check(::pwrite(fd, file.data(), file.size(), 0) == static_cast<ssize_t>(file.size()));
  tova::ui::FakeTerminal terminal(width, height);
  terminal.session().ConsoleWrite("console line\nWorking.");
  const std::string before = terminal.Screen();
  tova::PosixFile input;
  Check(input.OpenForReading(path).ok());
  Enter(terminal, keys);
  try {
    const std::optional<tova::surgery::DocStart> start =
        tova::surgery::ChooseDocStart(terminal.session(), input, 4096);
    Check(input.IsOpen());
    const int32_t size = static_cast<int32_t>(file.size());
    if (!start) {
      // Left without a choice.
    } else if (!start->picked_in_view) {
      Check(start->doc_start >= 0 && start->doc_start < size && !start->search_backward);
    } else {
      Check(static_cast<uint32_t>(start->doc_start) <= static_cast<uint32_t>(size));
      Check(start->doc_start > 0 || !start->search_backward);
    }
  } catch (const tova::FatalErrorExit&) {
  } catch (const tova::ui::InputEnded&) {
  }
  Check(terminal.Screen() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] % 160;  // most too narrow for the view
  const int height = 1 + data[1] % 60;
  // Each input runs one of the two, which halves its time.
  const bool whole_selection = (data[1] / 60) % 2 == 1;
  const size_t length = std::min<size_t>(static_cast<size_t>(data[2] | data[3] << 8), size - 4);
  const std::span<const uint8_t> file(data + 4, length);
  const std::string keys(reinterpret_cast<const char*>(data + 4 + length), std::min(size - 4 - length, kKeyBytes));
  if (!whole_selection) {
    if (!file.empty()) RunView(width < 77 ? 77 + width % 60 : width, height, file, keys);
    return 0;
  }
  // The program draws its questions only on screens of 80 x 21 or more
  // (below that it runs in line mode). Narrower screens, down to the 9
  // columns where the message window is cut but still there, try the view
  // that cannot be made; a window wholly off the screen never occurs.
  RunSelection(width < 77 && data[0] & 1 ? 80 : std::max(width, 9), std::max(height, 21), file, keys);
  return 0;
}
