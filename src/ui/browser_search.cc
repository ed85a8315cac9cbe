/*
 * Keeps one prepared search and its last match, so that a repeat can step past that match without
 * parsing the text again.
 */
#include "ui/browser_search.h"

#include <utility>
#include <vector>

namespace tova::ui {

bool BrowserSearch::Set(std::string text, std::string options) {
  text_ = std::move(text);
  options_ = std::move(options);
  // Dropped before parsing, so a refused search leaves Run answering kNotFound, while the texts
  // stay as presets.
  matcher_.reset();
  match_.reset();
  parsed_ = SearchOptions{};
  std::vector<uint8_t> bytes(text_.begin(), text_.end());
  if (!ParseSearchOptions(options_, parsed_) || (parsed_.hex && !ParseHexBytes(text_, bytes)) || bytes.empty()) {
    return false;
  }
  matcher_.emplace(std::move(bytes), parsed_.ignore_case);
  return true;
}

SearchOutcome BrowserSearch::Run(BufferedSource& source, int64_t from) {
  if (!matcher_) return SearchOutcome::kNotFound;
  int64_t found = 0;
  const SearchOutcome outcome = source.Search(*matcher_, parsed_.backward, from, found);
  if (outcome == SearchOutcome::kFound) {
    match_ = static_cast<int32_t>(found);
  } else {
    match_.reset();
  }
  return outcome;
}

// Steps a single byte, so overlapping matches count: after "aa" at 0 in "aaa", the next search
// starts at 1.
int64_t BrowserSearch::NextFrom(int64_t from) const {
  if (!match_) return parsed_.backward ? from - 1 : from;
  return parsed_.backward ? int64_t{*match_} - 1 : int64_t{*match_} + 1;
}

}  // namespace tova::ui
