#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tova::app {

// What one run is to do, as the command line or the dialog settled it.
// Names are kept whole: a cut name names another file.
struct RunRequest {
  std::string input_name;
  std::string output_name;
  bool drastic = false;  // Drastic Surgery, else the Ordinary Way
  // Drastic Surgery: the offset of the first byte of document text, once
  // known (from -dHEX, the prefix's pointer or the hex view).
  std::optional<int32_t> doc_start;
  bool search_backward = false;
  bool use_donor = false;       // borrow the prefix of donor_name
  std::string donor_name;
};

}  // namespace tova::app
