// libFuzzer target: arbitrary keys in the hex cursor view and through the
// whole start-of-text selection, on screens of any size, over files of
// arbitrary bytes. Whatever is typed, the cursor keeps to the character
// column and the rows of the view, the top line to a line of the file, an
// accepted start to the file, and every window gives back what lay beneath
// it.
//
// Input: width, height, two bytes of file length, the file, then the keys.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "repair/stream_buffers.h"
#include "surgery/hex_cursor_view.h"
#include "surgery/start_selection.h"
#include "ui/fake_terminal.h"
#include "ui/toolkit.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/run_settings.h"
#include "util/text.h"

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

// The view alone, on a screen with no terminal behind it: it ends on Esc
// and runs again until the keys run out.
void RunView(int width, int height, const std::vector<uint8_t>& file, const std::string& keys) {
  tova::ui::InitToolkitForTest(width, height, keys);
  {
    auto view = HexCursorView::Create(2, 2, width - 1, height - 3, tova::ui::kProgramColours, true, 4096);
    if (view != nullptr && view->Open(tova::ui::MemorySource(file)) == 0) {
      view->Show();
      for (int run = 0; run < 1000 && view->StartCommands(); ++run) {
        try {
          tova::ui::RunWidget(*view);
        } catch (const tova::ui::InputEnded&) {
          CheckView(*view);
          break;
        }
        CheckView(*view);
      }
    }
  }
  tova::ui::ResetToolkit();
}

// The whole selection on a file in memory that has a name, as the
// selection opens its input again by name; through the fake terminal, whose
// cells must be those of before once the selection has ended.
void RunSelection(int width, int height, const std::vector<uint8_t>& file, const std::string& keys) {
  static const int fd = ::memfd_create("tova-hexview-fuzz", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  Check(fd >= 0 && ::ftruncate(fd, 0) == 0);
  Check(::pwrite(fd, file.data(), file.size(), 0) == static_cast<ssize_t>(file.size()));
  tova::ui::FakeTerminal terminal(width, height);
  tova::ui::ConsoleWrite("console line\nWorking.");
  const std::string before = terminal.Screen();
  tova::RunSettings settings;
  settings.input_name = path;
  settings.drastic_mode = true;
  tova::PosixFile input;
  Check(input.OpenForReading(path));
  auto buffers = std::make_unique<tova::repair::StreamBuffers>();
  terminal.Type(keys);
  bool chosen = false;
  try {
    tova::surgery::ChooseDocStart(settings, *buffers, input);
    chosen = true;
  } catch (const tova::FatalErrorExit&) {
  } catch (const tova::ui::InputEnded&) {
  }
  if (chosen) {
    Check(input.IsOpen());
    Check(settings.input_size == static_cast<int32_t>(file.size()));
    if (settings.start_hex_text.empty()) {
      Check(settings.doc_start >= 0 && settings.doc_start < settings.input_size);
    } else {
      Check(settings.doc_start == tova::HexTextToValue(settings.start_hex_text));
      Check(static_cast<uint32_t>(settings.doc_start) <= static_cast<uint32_t>(settings.input_size));
    }
  }
  Check(terminal.Screen() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] % 160;  // most too narrow for the view
  const int height = 1 + data[1] % 60;
  const size_t length = std::min<size_t>(static_cast<size_t>(data[2] | data[3] << 8), size - 4);
  std::vector<uint8_t> file(data + 4, data + 4 + length);
  const std::string keys(reinterpret_cast<const char*>(data + 4 + length), size - 4 - length);
  if (!file.empty()) RunView(width < 77 ? 77 + width % 60 : width, height, file, keys);
  // The program draws its questions only on screens of 80 x 21 or more
  // (below that it runs in line mode). Narrower screens, down to the 9
  // columns where the message window is cut but still there, try the view
  // that cannot be made; a window wholly off the screen never occurs.
  RunSelection(width < 77 && data[0] & 1 ? 80 : std::max(width, 9), std::max(height, 21), file, keys);
  return 0;
}
