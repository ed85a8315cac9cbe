#include "scan/reader/word_diff.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "scan/reader/word_count.h"

namespace tova::scan {

namespace {

// One step of an edit script: a token of both, of the first only, or of
// the second only.
enum class Step : uint8_t { kBoth, kFirst, kSecond };

// The shortest edit script from a to b (Myers' greedy algorithm), or false
// when it takes more than budget steps. Each round's frontier is kept, only
// its band, so the memory is the square of the steps, not of the lengths.
bool ShortestEdit(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t budget,
                  std::vector<Step>& script) {
  const auto n = static_cast<int64_t>(a.size());
  const auto m = static_cast<int64_t>(b.size());
  const int64_t most = std::min<int64_t>(n + m, static_cast<int64_t>(budget));
  // frontier[d][k + d]: how far along a the furthest path of d steps on
  // diagonal k reaches.
  std::vector<std::vector<int32_t>> frontier;
  std::vector<int32_t> previous;
  int64_t found = -1;
  for (int64_t d = 0; d <= most && found < 0; ++d) {
    std::vector<int32_t> v(static_cast<size_t>(2 * d + 1));
    for (int64_t k = -d; k <= d; k += 2) {
      int64_t x = 0;
      if (d == 0) {
        x = 0;
      } else {
        auto at = [&](int64_t kk) { return previous[static_cast<size_t>(kk + d - 1)]; };
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        x = down ? at(k + 1) : at(k - 1) + 1;
      }
      int64_t y = x - k;
      while (x < n && y < m && a[static_cast<size_t>(x)] == b[static_cast<size_t>(y)]) {
        ++x;
        ++y;
      }
      v[static_cast<size_t>(k + d)] = static_cast<int32_t>(x);
      if (x >= n && y >= m) found = d;
    }
    frontier.push_back(v);
    previous = std::move(v);
  }
  if (found < 0) return false;
  // Back from the end: each round undoes one step and the run of tokens of
  // both that followed it.
  script.clear();
  int64_t x = n;
  int64_t y = m;
  for (int64_t d = found; d > 0; --d) {
    const std::vector<int32_t>& before = frontier[static_cast<size_t>(d - 1)];
    const int64_t k = x - y;
    auto at = [&](int64_t kk) { return before[static_cast<size_t>(kk + d - 1)]; };
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const int64_t previous_k = down ? k + 1 : k - 1;
    const int64_t previous_x = at(previous_k);
    const int64_t previous_y = previous_x - previous_k;
    while (x > previous_x + (down ? 0 : 1) && y > previous_y + (down ? 1 : 0)) {
      script.push_back(Step::kBoth);
      --x;
      --y;
    }
    script.push_back(down ? Step::kSecond : Step::kFirst);
    x = previous_x;
    y = previous_y;
  }
  while (x > 0 && y > 0) {
    script.push_back(Step::kBoth);
    --x;
    --y;
  }
  std::reverse(script.begin(), script.end());
  return true;
}

// Tokens of the first counted against the second's, for readings too far
// apart to align: those the first holds more often are lost.
std::vector<std::string_view> MoreOftenInFirst(const std::vector<std::string_view>& a,
                                               const std::vector<std::string_view>& b) {
  std::map<std::string_view, int64_t> left;
  for (std::string_view t : b) left[t] += 1;
  std::vector<std::string_view> lost;
  for (std::string_view t : a) {
    int64_t& n = left[t];
    if (n > 0) {
      n -= 1;
    } else {
      lost.push_back(t);
    }
  }
  return lost;
}

int64_t WordsIn(const std::vector<std::string_view>& tokens) {
  int64_t n = 0;
  for (std::string_view t : tokens) n += IsWord(t);
  return n;
}

void Add(ReadingAlignment& out, ReadingChange change, std::string_view token) {
  if (out.stretches.empty() || out.stretches.back().change != change) out.stretches.push_back({change, {}});
  out.stretches.back().tokens.push_back(token);
}

// One part of the diff between two runs of common words: its steps, with
// the common tokens that are no words among them.
void AddPart(ReadingAlignment& out, const std::vector<std::pair<Step, std::string_view>>& part) {
  bool marked = false;
  for (const auto& [step, token] : part) marked = marked || (step == Step::kSecond && IsMarker(token));
  for (const auto& [step, token] : part) {
    switch (step) {
      case Step::kBoth:
        Add(out, ReadingChange::kSame, token);
        break;
      case Step::kFirst:
        Add(out, marked ? ReadingChange::kGone : ReadingChange::kLost, token);
        break;
      case Step::kSecond:
        Add(out, IsMarker(token) ? ReadingChange::kMarker : ReadingChange::kGained, token);
        break;
    }
  }
}

}  // namespace

std::string_view ReadingChangeName(ReadingChange change) {
  switch (change) {
    case ReadingChange::kSame:
      return "same";
    case ReadingChange::kGained:
      return "gained";
    case ReadingChange::kGone:
      return "gone";
    case ReadingChange::kLost:
      return "lost";
    case ReadingChange::kMarker:
      break;
  }
  return "marker";
}

ReadingAlignment AlignReadings(std::string_view first, std::string_view second, size_t budget) {
  const std::vector<std::string_view> a = Tokens(first);
  const std::vector<std::string_view> b = Tokens(second);
  // The common start and end need no search.
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const std::vector<std::string_view> middle_a(a.begin() + static_cast<std::ptrdiff_t>(head),
                                               a.end() - static_cast<std::ptrdiff_t>(tail));
  const std::vector<std::string_view> middle_b(b.begin() + static_cast<std::ptrdiff_t>(head),
                                               b.end() - static_cast<std::ptrdiff_t>(tail));
  ReadingAlignment out;
  for (size_t k = 0; k < head; ++k) Add(out, ReadingChange::kSame, a[k]);
  // Tokens as numbers, one for each distinct text: the search compares them
  // many times over.
  std::unordered_map<std::string_view, uint32_t> ids;
  auto numbered = [&ids](const std::vector<std::string_view>& tokens) {
    std::vector<uint32_t> out;
    out.reserve(tokens.size());
    for (std::string_view t : tokens) out.push_back(ids.emplace(t, static_cast<uint32_t>(ids.size())).first->second);
    return out;
  };
  std::vector<Step> script;
  if (ShortestEdit(numbered(middle_a), numbered(middle_b), budget, script)) {
    std::vector<std::pair<Step, std::string_view>> part;
    size_t x = 0;
    size_t y = 0;
    for (size_t s = 0; s < script.size();) {
      if (script[s] != Step::kBoth) {
        part.emplace_back(script[s], script[s] == Step::kFirst ? middle_a[x++] : middle_b[y++]);
        ++s;
        continue;
      }
      // A run of common tokens: a part ends before it when it holds a word.
      size_t run = s;
      bool word = false;
      while (run < script.size() && script[run] == Step::kBoth) {
        word = word || IsWord(middle_a[x + run - s]);
        ++run;
      }
      if (word) {
        AddPart(out, part);
        part.clear();
        for (size_t k = s; k < run; ++k) Add(out, ReadingChange::kSame, middle_a[x + k - s]);
      } else {
        for (size_t k = s; k < run; ++k) part.emplace_back(Step::kBoth, middle_a[x + k - s]);
      }
      x += run - s;
      y += run - s;
      s = run;
    }
    AddPart(out, part);
  } else {
    // Side by side whole: the tokens the first holds more often than the
    // second are lost, the rest are found somewhere in the second.
    out.exact = false;
    std::map<std::string_view, int64_t> surplus;
    for (std::string_view t : MoreOftenInFirst(middle_a, middle_b)) surplus[t] += 1;
    for (std::string_view t : middle_a) {
      int64_t& n = surplus[t];
      Add(out, n > 0 ? ReadingChange::kLost : ReadingChange::kGone, t);
      n -= n > 0;
    }
    for (std::string_view t : middle_b) Add(out, IsMarker(t) ? ReadingChange::kMarker : ReadingChange::kGained, t);
  }
  for (size_t k = a.size() - tail; k < a.size(); ++k) Add(out, ReadingChange::kSame, a[k]);
  for (const ReadingStretch& s : out.stretches) {
    const int64_t words = WordsIn(s.tokens);
    switch (s.change) {
      case ReadingChange::kSame:
        out.words_same += words;
        break;
      case ReadingChange::kGained:
        out.words_gained += words;
        break;
      case ReadingChange::kGone:
        out.words_gone += words;
        break;
      case ReadingChange::kLost:
        out.words_lost += words;
        break;
      case ReadingChange::kMarker:
        break;
    }
  }
  return out;
}

std::string FirstWords(const std::vector<std::string_view>& words, size_t count) {
  std::string text = "'";
  for (size_t k = 0; k < words.size() && k < count; ++k) {
    if (k > 0) text += ' ';
    text += words[k];
  }
  if (words.size() > count) text += " \xE2\x80\xA6";
  return text + "'";
}

}  // namespace tova::scan
