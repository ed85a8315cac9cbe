// The file browser's questions: find (its text and options), find again,
// go to a line and go to an offset, each asked between two runs of the
// browser; and the runner that asks them.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "ui/file_browser.h"
#include "ui/help_window.h"
#include "ui/prompt.h"
#include "ui/window.h"
#include "util/text.h"

namespace tova::ui {

// Asking is split from acting: Find, GoToLine and GoToOffset only record what is asked in asking_
// and question_, which are set together. RunBrowser picks the question up between two runs of the
// widget, has Ask show it and hands the reply to Answer, which moves, searches or sets a follow-up
// question. Searches from Answer and from FindNext both end in RunSearch.
std::optional<std::string> FileBrowser::Ask(const Question& question) { return AskInOwnWindow(question); }

std::optional<std::string> FileBrowser::AskInOwnWindow(const Question& question) {
  const Area& inside = window_.Interior();
  const int left = inside.left + 4;
  // Just above the middle: an interior 20 rows high gives 9 rows below its top. For a height of 1
  // the sum is -1, which max lifts to 0.
  const int top = inside.top + std::max(0, inside.Height() / 2 - 1);
  // Held until the return although nothing reads it: the prompt below is placed relative to the
  // active area.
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
  // Cleared before the switch, so that a case can set the next question and an escaped one leaves
  // nothing pending.
  const Asking asked = std::exchange(asking_, Asking::kNothing);
  question_.reset();
  if (answer) {
    switch (asked) {
      case Asking::kSearchText:
        typed_search_text_ = *answer;
        asking_ = Asking::kSearchOptions;
        question_ = Question{"Options: ", false, 5, search_.options()};
        // Nothing has moved yet, so the reload below is skipped.
        return;
      case Asking::kSearchOptions:
        if (!search_.Set(typed_search_text_, *answer)) {
          Warn();
          break;
        }
        if (search_.whole_file()) {
          RunSearch(search_.NextFrom(search_.backward() ? int64_t{FileSize()} : 0));
        } else {
          RunSearch(search_.NextFrom(CurrentOffset()));
        }
        break;
      case Asking::kLineNumber: {
        const std::string& text = *answer;
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        // Empty or non-digit text becomes 0 and is refused below, so stol only sees digits.
        const long line = digits ? std::stol(text) : 0;  // six digits at most
        if (line < 1) {
          Warn();
        } else {
          MoveTop(std::min<int64_t>((int64_t{line} - 1) * kLineBytes, LastLine()));
        }
        break;
      }
      case Asking::kOffset: {
        // The digits -d takes: "36B5", "$36B5", "36b5h".
        std::string digits = *answer;
        const int32_t offset = IsHexText(digits) ? HexTextToValue(digits) : -1;
        GoToByte(offset);
        break;
      }
      case Asking::kNothing:
        break;
    }
  }
  // Reached after Esc too.
  LoadVisible();
  // RunSearch only records a failed read in error_; this turns it into the command that makes
  // RunBrowser return.
  if (error_ != 0) last_command_ = BrowserCommand::kError;
}

void FileBrowser::Find() {
  asking_ = Asking::kSearchText;
  question_ = Question{"Search for: ", false, 30, search_.text()};
}

void FileBrowser::FindNext() {
  if (!search_.Ready()) {
    Find();
    return;
  }
  RunSearch(search_.NextFrom(CurrentOffset()));
}

void FileBrowser::RunSearch(int64_t from) {
  if (!bytes_.IsOpen()) return;
  const SearchOutcome outcome = search_.Run(bytes_, from);
  if (outcome == SearchOutcome::kReadFailed) {
    error_ = kBrowserReadFailed;
    return;
  }
  if (outcome == SearchOutcome::kNotFound) {
    Warn();
    Notice("Not found");
    return;
  }
  MoveTop(*search_.match());
  ShowByte(*search_.match());
}

void FileBrowser::GoToLine() {
  asking_ = Asking::kLineNumber;
  question_ = Question{"Line number: ", true, 6, std::to_string(top_ / kLineBytes + 1)};
}

void FileBrowser::GoToOffset() {
  asking_ = Asking::kOffset;
  question_ = Question{"Offset (hex): ", true, 9, HexText(static_cast<uint32_t>(CurrentOffset()))};
}

void RunBrowser(FileBrowser& browser) {
  while (true) {
    // A copy, since Answer resets question_ while this one is in use.
    if (const std::optional<FileBrowser::Question> question = browser.PendingQuestion()) {
      browser.Answer(browser.Ask(*question));
      if (browser.LastCommand() == BrowserCommand::kError) return;
      // Back to the top, so that the options question follows the search text before the browser
      // runs again.
      continue;
    }
    if (browser.TakeHelpRequest()) {
      ShowHelp(browser.session(), "Help", browser.HelpLines());
      continue;
    }
    RunWidget(browser);
    if (browser.LastCommand() == BrowserCommand::kResize) browser.FollowResize();
    if (browser.Finished()) return;
  }
}

}  // namespace tova::ui
