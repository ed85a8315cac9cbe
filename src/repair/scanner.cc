// Placeholder scan: copies the text unchanged until the real scanner lands.
#include "repair/scanner.h"

namespace tova::repair {

void ScanDocument(StreamBuffers& buffers, ScanState&, int32_t input_size, int32_t text_start) {
  buffers.FillWindow(input_size, text_start);
  while (buffers.scan_pos <= buffers.window_length) {
    buffers.AppendOutput(buffers.Window() + (buffers.scan_pos - 1),
                         static_cast<size_t>(buffers.window_length - buffers.scan_pos + 1));
    buffers.scan_pos = buffers.window_length + 1;
    if (buffers.more_input) buffers.RefillWindow();
  }
}

}  // namespace tova::repair
