#pragma once

// A browser's search: the text and options last asked for, what they make
// of the bytes to find, and where the last run found them.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/buffered_source.h"
#include "ui/byte_search.h"

namespace tova::ui {

class BrowserSearch {
 public:
  // The answers last given: the presets of the next questions.
  const std::string& text() const { return text_; }
  const std::string& options() const { return options_; }

  // A new search (byte_search.h tells the options); the last match is
  // forgotten. False, and nothing to search, when the options hold a letter
  // that is no option, hex text is badly written, or the text is empty.
  bool Set(std::string text, std::string options);
  bool Ready() const { return matcher_.has_value(); }
  bool backward() const { return parsed_.backward; }
  bool whole_file() const { return parsed_.whole_file; }

  // The first match at or after from (forward), or the last at or before it
  // (backward); it becomes the match.
  SearchOutcome Run(BufferedSource& source, int64_t from);
  std::optional<int32_t> match() const { return match_; }
  void ForgetMatch() { match_.reset(); }
  // The byte at offset is part of the match.
  bool Lit(int64_t offset) const {
    return match_ && offset >= *match_ && offset < int64_t{*match_} + static_cast<int64_t>(matcher_->size());
  }
  // Where the next search of the same text starts: behind (or, backward,
  // before) the match, or at from when there is none.
  int64_t NextFrom(int64_t from) const;

 private:
  std::string text_;
  std::string options_;
  SearchOptions parsed_;
  std::optional<ByteMatcher> matcher_;
  std::optional<int32_t> match_;
};

}  // namespace tova::ui
