// The vector loop that passes plain steps of sound text, in every version
// this processor runs: where it stops must be a place the plain steps
// reach one by one, in front of a step that needs a closer look (unless
// that lies in the last 64 bytes), and every version must stop at the same
// place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "repair/plain_steps.h"
#include "support/doc_generator.h"
#include "wp5/code_tables.h"

namespace tova::test {
namespace {

using Bytes = std::vector<uint8_t>;

int NextCodeByte(const Bytes& w, int from, int end) {
  while (from < end && w[static_cast<size_t>(from)] < 0xC0) ++from;
  return from;
}

// Whether the code at p is a plain step: fixed-length, closed by its own
// byte, ending at or before limit, no zero byte behind it.
bool PlainCodeAt(const Bytes& w, int p, int limit) {
  const uint8_t x = w[static_cast<size_t>(p)];
  if (!wp5::IsFixedCode(x)) return false;
  const int after = p + wp5::FixedCodeLength(x);
  return after <= limit && w[static_cast<size_t>(after - 1)] == x && w[static_cast<size_t>(after)] != 0;
}

// The places that the plain steps from i reach one by one (i among them).
std::set<int> PlainReach(const Bytes& w, int i, int end, int limit) {
  std::set<int> reached = {i};
  for (int at = i;;) {
    const int p = NextCodeByte(w, at, end);
    if (p >= end || !PlainCodeAt(w, p, limit)) return reached;
    at = p + wp5::FixedCodeLength(w[static_cast<size_t>(p)]);
    reached.insert(at);
  }
}

// Holds every usable version to the rule, and to each other, on the window
// w (exactly end bytes, so that a read past it is caught by the sanitizer).
void ExpectPlainSteps(const Bytes& w, int i, int limit, const std::string& what) {
  const int end = static_cast<int>(w.size());
  const std::set<int> reach = PlainReach(w, i, end, limit);
  const auto versions = repair::UsablePlainStepsVersions();
  ASSERT_FALSE(versions.empty());
  const int first = versions.front().pass(w.data(), i, end, limit);
  for (const auto& version : versions) {
    SCOPED_TRACE(what + ", version " + version.name + ", i " + std::to_string(i) + ", limit " +
                 std::to_string(limit) + ", end " + std::to_string(end));
    const int r = version.pass(w.data(), i, end, limit);
    EXPECT_EQ(r, first);
    EXPECT_TRUE(reach.count(r)) << "stopped at " << r << ", which the plain steps do not reach";
    const int p = NextCodeByte(w, r, end);
    if (p <= end - 64) {
      EXPECT_FALSE(PlainCodeAt(w, p, limit)) << "stopped at " << r << " in front of a plain code at " << p;
    }
  }
}

Bytes TextThen(int text, const Bytes& tail, int total) {
  Bytes w(static_cast<size_t>(text), 'a');
  w.insert(w.end(), tail.begin(), tail.end());
  w.resize(static_cast<size_t>(total), 'b');
  return w;
}

TEST(PlainSteps, StopsInFrontOfTheRunBeforeACloserLook) {
  struct Case {
    const char* what;
    Bytes window;
    int limit;
    int expected;
  };
  const Bytes bold = {0xC3, 0x0C, 0xC3};
  const std::vector<Case> cases = {
      {"text only: the run goes on into the last 64 bytes", TextThen(0, {}, 200), 199, 0},
      {"a sound code, then text to the end", TextThen(10, bold, 200), 199, 13},
      {"a run over many blocks, then a sound code", TextThen(3000, bold, 3200), 3199, 3003},
      {"a code that ends past the limit", TextThen(10, bold, 200), 12, 0},
      {"a code that ends at the limit", TextThen(10, bold, 200), 13, 13},
      {"a zero byte after the code", TextThen(10, {0xC3, 0x0C, 0xC3, 0x00}, 200), 199, 0},
      {"a code not closed by its own byte", TextThen(10, {0xC3, 0x0C, 0xC4}, 200), 199, 0},
      {"a variable-length code", TextThen(10, {0xD0, 0x01}, 200), 199, 0},
      {"an invalid code byte", TextThen(10, {0xC8}, 200), 199, 0},
      {"a code across the first block's end", TextThen(60, {0xC2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xC2}, 200), 199, 71},
      {"codes back to back", TextThen(3, {0xC3, 1, 0xC3, 0xC4, 1, 0xC4, 0xC0, 1, 2, 0xC0}, 200), 199, 13},
      {"fewer than 64 bytes", TextThen(10, bold, 63), 62, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& version : repair::UsablePlainStepsVersions()) {
      EXPECT_EQ(version.pass(c.window.data(), 0, static_cast<int>(c.window.size()), c.limit), c.expected)
          << version.name;
    }
    ExpectPlainSteps(c.window, 0, c.limit, c.what);
  }
}

// Windows full of codes: sound fixed ones mostly, with the other bytes
// that stop a stretch among them.
Bytes CodeRichWindow(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes w;
  while (w.size() < size) {
    const uint32_t roll = rng() % 100;
    if (roll < 45) {
      for (uint32_t k = rng() % 8; k > 0; --k) w.push_back(static_cast<uint8_t>(0x20 + rng() % 0x60));
    } else if (roll < 90) {
      const auto code = static_cast<uint8_t>(0xC0 + rng() % 8);
      w.push_back(code);
      for (int k = 2; k < wp5::FixedCodeLength(code); ++k) w.push_back(static_cast<uint8_t>(rng()));
      w.push_back(code);
    } else if (roll < 94) {
      w.push_back(0);
    } else {
      w.push_back(static_cast<uint8_t>(0xC0 + rng() % 0x40));
    }
  }
  w.resize(size);
  return w;
}

TEST(PlainSteps, EveryVersionStopsWhereThePlainStepsEnd) {
  std::mt19937 rng(7);
  std::vector<std::pair<std::string, Bytes>> windows = {
      {"generated document text", GeneratedText(15000, 3)},
      {"random bytes", RandomBytes(15000, 5)},
  };
  for (uint32_t seed = 1; seed <= 6; ++seed) windows.push_back({"code-rich window", CodeRichWindow(15000, seed)});
  for (auto& [what, whole] : windows) {
    for (int round = 0; round < 60; ++round) {
      const int end = 64 + static_cast<int>(rng() % (whole.size() - 64 + 1));
      const Bytes w(whole.begin(), whole.begin() + end);
      const int i = static_cast<int>(rng() % static_cast<uint32_t>(end));
      // The room left: often all of it, sometimes only a little.
      const int limit = round % 3 == 0 ? end - 1 : std::min(end - 1, i + static_cast<int>(rng() % 400));
      ExpectPlainSteps(w, i, limit, what);
    }
  }
}

}  // namespace
}  // namespace tova::test
