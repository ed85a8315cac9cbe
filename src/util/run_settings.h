#pragma once

#include <cstdint>
#include <string>

namespace tova {

// The settings of one run, gathered by the command line or the dialog and
// read by both repair modes. Names are kept whole: a cut name names another
// file.
struct RunSettings {
  std::string input_name;
  std::string output_name;
  std::string prefix_file_name;  // the donor of Drastic Surgery
  std::string start_hex_text;    // hex digits of DocStart, from -d or the hex view
  bool drastic_mode = false;
  bool use_prefix_file = false;
  bool search_backward = false;
  int32_t doc_start = 0;   // offset of the first byte of document text
  int32_t input_size = 0;  // size of the input file in bytes
};

}  // namespace tova
