// The file browser's questions: find (its text and options), find again
// and go to a line, each asked between two runs of the browser; and the
// runner that asks them.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "ui/file_browser.h"
#include "ui/help_window.h"
#include "ui/prompt.h"
#include "ui/window.h"

namespace tova::ui {

// The hook receives the preset in answer and overwrites it with what was typed. Its false means
// Esc, which comes back as no value, so an empty answer and a cancelled one stay distinct for
// Answer.
std::optional<std::string> FileBrowser::Ask(const Question& question) {
  if (!prompt_hook_) return AskInOwnWindow(question);
  std::string answer = question.preset;
  if (!prompt_hook_(question.prompt, question.trim, question.max_length, answer)) return std::nullopt;
  return answer;
}

std::optional<std::string> FileBrowser::AskInOwnWindow(const Question& question) {
  const Area& inside = window_.Interior();
  const int left = inside.left + 4;
  // The row just above the middle: 20 interior rows give an offset of 9. The max holds a very low
  // interior at its top row, where the difference would be negative.
  const int top = inside.top + std::max(0, inside.Height() / 2 - 1);
  // w is held only for its lifetime: the window has to stand until ReadText has returned, and goes
  // when the function returns.
  const std::optional<Window> w =
      Window::Open(session(), {left, top, left + 59, top}, window_.Colours(), true, true);
  PromptEditor e(session(), window_.Colours());
  e.Set(kRelativePlacement).Set(kTrimBlanks, question.trim);
  const PromptAnswer<std::string> answer =
      e.ReadText(question.prompt, 1, 2, question.max_length, 40, Picture::kAnyCharacter, question.preset);
  if (answer.escaped) return std::nullopt;
  return answer.value;
}

void FileBrowser::Answer(std::optional<std::string> answer) {
  // The state is cleared before the switch, so that a case can queue the next question. Esc skips
  // the switch and so drops the command, leaving the previous search as it was.
  const Asking asked = std::exchange(asking_, Asking::kNothing);
  question_.reset();
  if (answer) {
    switch (asked) {
      case Asking::kSearchText:
        // Kept apart from search_text_ until the options are answered too, so Esc at the second
        // question leaves the old text and options together.
        typed_search_text_ = *answer;
        asking_ = Asking::kSearchOptions;
        question_ = Question{"Options: ", false, 5, search_options_};
        return;
      case Asking::kSearchOptions:
        search_text_ = typed_search_text_;
        search_options_ = *answer;
        Search();
        break;
      case Asking::kLineNumber: {
        const std::string& text = *answer;
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        const long line = digits ? std::stol(text) : 0;  // six digits at most
        if (line < 1) {
          Warn();
        } else {
          MoveTop(std::min<int64_t>((int64_t{line} - 1) * kLineBytes, LastLine()));
        }
        break;
      }
      case Asking::kNothing:
        break;
    }
  }
  // A search has emptied the buffer by now, so the screen's lines are read again. A failure here
  // or in the search becomes the last command, which is what RunBrowser tests.
  LoadVisible();
  if (error_ != 0) last_command_ = BrowserCommand::kError;
}

void FileBrowser::Find() {
  asking_ = Asking::kSearchText;
  question_ = Question{"Search for: ", false, 30, search_text_};
}

void FileBrowser::Search() {
  const std::string& text = search_text_;
  // Dropped before the options are parsed: after a rejected search FindNext has no matcher and
  // asks from the start.
  matcher_.reset();
  match_.reset();
  SearchOptions parsed;
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (!ParseSearchOptions(search_options_, parsed) || (parsed.hex && !ParseHexBytes(text, bytes)) || bytes.empty()) {
    Warn();
    return;
  }
  matcher_.emplace(std::move(bytes), parsed.ignore_case);
  search_backward_ = parsed.backward;
  int64_t from = SearchOrigin();
  if (parsed.whole_file) from = parsed.backward ? int64_t{size_} : 0;
  // A backward search begins one byte before its origin: with the top line at 32 it starts from
  // 31, and over a whole file of 100 bytes from 99.
  RunSearch(parsed.backward ? from - 1 : from);
}

void FileBrowser::FindNext() {
  if (!matcher_) {
    Find();
    return;
  }
  if (!match_) {
    // The last search found nothing but its matcher is still good, so it runs again from where the
    // screen now stands.
    RunSearch(search_backward_ ? SearchOrigin() - 1 : SearchOrigin());
    return;
  }
  // One byte on, not a whole match length, so overlapping matches are not passed over: after a
  // match at 50 the search goes on from 51, or backward from 49.
  RunSearch(search_backward_ ? int64_t{*match_} - 1 : int64_t{*match_} + 1);
}

void FileBrowser::RunSearch(int64_t from) {
  if (source_ == nullptr || !matcher_) return;
  int64_t found = 0;
  // The search reads through the same buffer; the screen reads again after.
  buffer_length_ = 0;
  const SearchOutcome outcome =
      SearchSource(*source_, size_, buffer_, *matcher_, search_backward_, from, found);
  if (outcome == SearchOutcome::kReadFailed) {
    error_ = kBrowserReadFailed;
    return;
  }
  if (outcome == SearchOutcome::kNotFound) {
    match_.reset();
    Warn();
    Notice("Not found");
    return;
  }
  // The cast loses nothing, as a match lies within size_, itself 32 bits.
  match_ = static_cast<int32_t>(found);
  match_length_ = static_cast<int32_t>(matcher_->size());
  MoveTop(found);
  ShowMatch(found);
}

void FileBrowser::GoToLine() {
  asking_ = Asking::kLineNumber;
  question_ = Question{"Line number: ", true, 6, std::to_string(top_ / kLineBytes + 1)};
}

void RunBrowser(FileBrowser& browser) {
  while (true) {
    if (const std::optional<FileBrowser::Question> question = browser.PendingQuestion()) {
      browser.Answer(browser.Ask(*question));
      if (browser.LastCommand() == BrowserCommand::kError) return;
      // Answering the search text queues the options question, so the loop looks again before the
      // browser runs.
      continue;
    }
    if (browser.TakeHelpRequest()) {
      ShowHelp(browser.session(), "Help", browser.HelpLines());
      continue;
    }
    RunWidget(browser);
    // kResize does not count as finished: after the hook has laid the browser out, the loop runs
    // it again.
    if (browser.LastCommand() == BrowserCommand::kResize) browser.RunResizeHook();
    if (browser.Finished()) return;
  }
}

}  // namespace tova::ui
