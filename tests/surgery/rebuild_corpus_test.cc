// A real document whose prefix has been wiped is rebuilt from its known
// start of text; an independent WP5 reader must then find all its words.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "surgery/drastic_surgery.h"
#include "util/output_file.h"
#include "wp5/prefix.h"

namespace tova::surgery {
namespace {

using test::Bytes;
using test::TempDir;

// Runs one check per document and donor pair: read the words of the intact file, overwrite its
// leading kilobytes, repair the copy through RunDrasticSurgery, then read the words again.
// CorpusPath finds the documents, ReadText hands each file to an external program, and Words turns
// its output into a form that can be compared. The reader program and the corpus are optional, so
// a machine without them skips the test instead of failing it. Both files written live in a
// temporary directory; the original is only read.
constexpr const char* kReader = "/usr/bin/wpd2text";

// The reader's text of a file, or nullopt when it refuses the file.
std::optional<std::string> ReadText(const std::string& path) {
  const std::string command = std::string(kReader) + " '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
  // The exit status is known only once the child has ended, so text already collected is dropped
  // if the reader then reports failure.
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// Ignores line breaks, spacing and word order, but keeps repeats: "a b a" gives two of "a", so a
// lost duplicate still shows.
std::multiset<std::string> Words(const std::string& text) {
  std::multiset<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

std::string CorpusPath(const std::string& name) {
  for (const std::string& path : test::CorpusFiles()) {
    // Compares the end of the path with the name. The length test comes first because the unsigned
    // subtraction would wrap for a path shorter than the name.
    if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) return path;
  }
  return "";
}

struct RebuildCase {
  std::string document;
  std::string donor;  // empty: the default prefix
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.document << " donor " << c.donor; }

class RebuildCorpusDocument : public testing::TestWithParam<RebuildCase> {};

TEST_P(RebuildCorpusDocument, WordsComeThroughAfterThePrefixIsDestroyed) {
  const RebuildCase& c = GetParam();
  const std::string original = CorpusPath(c.document);
  if (original.empty()) GTEST_SKIP() << "corpus absent";
  if (::access(kReader, X_OK) != 0) GTEST_SKIP() << "wpd2text absent";
  const std::string donor = c.donor.empty() ? "" : CorpusPath(c.donor);
  // An empty donor path alone is ambiguous: it means either the default prefix or a file not
  // found. The case's own name tells them apart.
  if (!c.donor.empty() && donor.empty()) GTEST_SKIP() << "donor absent from the corpus";

  const std::optional<std::string> original_text = ReadText(original);
  ASSERT_TRUE(original_text.has_value());
  const std::multiset<std::string> original_words = Words(*original_text);
  // Without a minimum, two nearly empty readings could agree and prove nothing.
  ASSERT_GT(original_words.size(), 100u);

  // Wipe every whole kilobyte before the text: header and index blocks go.
  Bytes damaged = test::ReadFile(original);
  const int32_t text_start = wp5::DocumentPointer(damaged.data());
  // Integer division rounds down to a whole kilobyte: a start of 2500 wipes 2048 bytes and leaves
  // the 452 before the text as they were.
  const size_t wiped = static_cast<size_t>(text_start) / 1024 * 1024;
  ASSERT_GE(wiped, 1024u);
  std::fill(damaged.begin(), damaged.begin() + static_cast<long>(wiped), uint8_t{0xF6});

  TempDir dir;
  const std::string bad = dir / "BAD.DOC";
  const std::string rebuilt = dir / "NEW.DOC";
  test::WriteFile(bad, damaged);
  // Either outcome counts as damage: the reader refuses the file, or it returns other words.
  ASSERT_FALSE(ReadText(bad).has_value() && Words(*ReadText(bad)) == original_words)
      << "the damage should be visible to the reader";

  SurgeryRequest request;
  // This value was taken from the header before the wipe; the damaged file no longer holds it.
  request.doc_start = text_start;
  request.use_donor = !donor.empty();
  request.donor_name = donor;
  PosixFile input;
  OutputFile output;
  ASSERT_TRUE(input.OpenForReading(bad).ok());
  ASSERT_TRUE(output.Create(rebuilt).ok());
  repair::StreamBuffers buffers;
  ASSERT_TRUE(RunDrasticSurgery(request, buffers, input, output).ok());
  output.Finish();

  const std::optional<std::string> rebuilt_text = ReadText(rebuilt);
  ASSERT_TRUE(rebuilt_text.has_value()) << "the reader refused the rebuilt file";
  EXPECT_EQ(Words(*rebuilt_text), original_words);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RebuildCorpusDocument,
                         testing::Values(RebuildCase{"tika-wp51.wp", ""}, RebuildCase{"tika-wp51.wp", "opf-wp51.wp"},
                                         RebuildCase{"w2l-test5.wp", ""}),
                         [](const testing::TestParamInfo<RebuildCase>& info) {
                           // The suffix keeps names unique, since one document appears both with
                           // and without a donor. Test names may not hold dots or hyphens, so
                           // these become underscores: tika_wp51_wp_with_donor.
                           std::string name = info.param.document + (info.param.donor.empty() ? "" : "_with_donor");
                           std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace tova::surgery
