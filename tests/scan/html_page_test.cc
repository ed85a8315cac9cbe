// The HTML report: the records read back, the page's groups and counts,
// its escaping of hostile names and texts, its links, and the page itself
// against a golden copy.

#include "scan/report/html_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scan/report/html_assets.h"
#include "scan/report/html_facets.h"
#include "scan/report/html_links.h"
#include "scan/report/html_table.h"
#include "scan/report/html_text.h"
#include "util/sha256.h"
#include "util/text.h"
#include "util/utf8.h"

namespace tova::scan {
namespace {

// The folder holds the records the page is made from, html_records.jsonl, and the page they should
// give, html_page.html. Both the HostilePage tests and the golden test read the same records, so a
// change to that file moves them all.
const std::string kGoldenDir = std::string(TOVA_SOURCE_DIR) + "/tests/scan/golden";

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparison needs. A
// file that cannot be opened gives an empty string and no error, so a caller that must tell the
// two apart checks for emptiness itself.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A record with what every record has, and the fields given (JSON members
// without the braces) after them: a later member of the same name wins.
std::string Record(const std::string& file, const std::string& more = "") {
  // The name goes in unescaped, so it must already be fit to stand inside a JSON string. The line
  // end is part of the record, so records are joined with a plain +. With more as "size":0 the
  // object holds size twice, 100 and then 0, and is read as 0.
  return "{\"schema\":1,\"file\":\"" + file + "\",\"status\":\"well-formed\",\"recommendation\":\"none\",\"size\":100" +
         (more.empty() ? "" : "," + more) + "}\n";
}

// The provenance of a page whose every byte is fixed.
HtmlProvenance FixedProvenance() {
  // Nothing here comes from the clock or the machine, or the golden copy could not match on
  // another day or in another folder. The working folder and the page's folder are the same, so
  // links to copies come out with no "../" before them.
  HtmlProvenance p;
  p.tova_version = "9.9.9";
  p.libwpd_version = "0.10.3";
  p.command_line = {"tova-scan", "--html", "report.html", "-r", "letters", "locked.wp"};
  p.folders = {"letters", "locked.wp"};
  p.start = 1780000000;
  p.end = 1780000042;
  p.working_folder = "/archive";
  p.page_folder = "/archive";
  return p;
}

// EXPECT and not ASSERT, since ASSERT returns without a value and works only in a function
// returning void. A page that fails is reported here, and the test goes on with whatever page came
// back.
std::string PageOf(const std::string& json_lines) {
  const HtmlPageResult result = HtmlPage(json_lines, FixedProvenance());
  EXPECT_EQ(result.error, "");
  return result.page;
}

// What stands between <tag ...> and </tag> at the first such element whose
// opening holds marker.
std::string ElementText(const std::string& page, const std::string& marker, const std::string& tag) {
  // The marker may be any piece of the opening tag, because the first '>' after it is taken as the
  // tag's end. That holds only while no attribute after the marker has a '>' in its value. If the
  // closing tag is not found, the length runs past the end and substr gives the rest of the page.
  const size_t at = page.find(marker);
  if (at == std::string::npos) return "";
  const size_t start = page.find('>', at) + 1;
  return page.substr(start, page.find("</" + tag + ">", start) - start);
}

// The search moves on by one byte after each hit, so overlapping hits count separately: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ASSERT guards the sizes before the records are indexed; a short list would otherwise be read
// past its end.
TEST(PageRecords, ReadsTheFieldsAndTellsAbsentFromNone) {
  const std::string lines =
      "\n" + Record("a.wp") +
      Record("b.wp",
             "\"damage\":[\"header\",\"text\"],\"reading_diff\":[[\"same\",\"Dear\"],[\"gone\",\"x\"],"
             "[\"marker\",\"**FIX**\"]],\"reading_diff_cut\":true,\"exports\":[{\"kind\":\"odt\",\"outcome\":"
             "\"repaired\",\"path\":{\"bytes\":\"Y2Fm6S5vZHQ=\"}}],\"repair_outcome\":null") +
      "  \n" + Record("c.wp", "\"damage\":[]");
  const RecordsRead read = ReadPageRecords(lines);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), 3u);
  EXPECT_EQ(read.records[0].line, 2);
  // A record without "damage" leaves the field unset, while c.wp's empty list gives a value that
  // is an empty list. The page needs the difference: the one is "not recorded", the other "none".
  EXPECT_FALSE(read.records[0].damage.has_value());
  EXPECT_FALSE(read.records[0].repair_run);
  const PageRecord& b = read.records[1];
  EXPECT_EQ(b.damage, (std::vector<std::string>{"header", "text"}));
  ASSERT_EQ(b.reading_diff.size(), 3u);
  EXPECT_EQ(b.reading_diff[1].change, ReadingChange::kGone);
  EXPECT_TRUE(b.reading_diff_cut);
  ASSERT_EQ(b.exports.size(), 1u);
  // The path was given as {"bytes": base64} because its E9 byte alone is not UTF-8 and cannot
  // stand in a JSON string; it is read back as the raw bytes.
  EXPECT_EQ(b.exports[0].path, "caf\xE9.odt");
  EXPECT_TRUE(b.repair_run);  // "repair_outcome": null is a run that made copies
  EXPECT_EQ(read.records[2].line, 5);
  EXPECT_EQ(read.records[2].damage, std::vector<std::string>{});
}

TEST(PageRecords, ALineThatIsNoRecordIsNamedWithWhy) {
  struct Case {
    std::string line;
    std::string error;
  };
  const Case cases[] = {
      {"{\"file\":", "line 2: not JSON: syntax error"},
      {"[1,2]", "line 2: not a JSON object"},
      {"{\"status\":\"damaged\"}", "line 2: no \"file\""},
      {Record("x.wp", "\"status\":\"mended\""), "line 2: unknown status 'mended'"},
      {Record("x.wp", "\"size\":\"big\""), "line 2: \"size\" is not a whole number"},
      {Record("x.wp", "\"size\":1.5"), "line 2: \"size\" is not a whole number"},
      {"{\"file\":{\"bytes\":\"@@@@\"},\"status\":\"damaged\",\"recommendation\":\"none\"}",
       "line 2: \"file\" is neither a name nor {\"bytes\": base64}"},
      {Record("x.wp", "\"reading_diff\":[[\"same\"]]"),
       "line 2: \"reading_diff\" holds a value that is not [change, text]"},
      {Record("x.wp", "\"reading_diff\":[[\"moved\",\"a\"]]"), "line 2: unknown reading change 'moved'"},
      {Record("x.wp", "\"damage\":[3]"), "line 2: \"damage\" holds a value that is not a text"},
      {Record("x.wp", "\"messages\":[1]"), "line 2: \"messages\" holds a value that is not an object"},
      {Record("x.wp", "\"recommendation\":\"pray\""), "line 2: unknown recommendation 'pray'"},
      // Control bytes of a hostile line do not reach the terminal.
      {Record("x.wp", "\"status\":\"\\u001b[2J\""), "line 2: unknown status '?[2J'"},
  };
  for (const Case& c : cases) {
    const RecordsRead read = ReadPageRecords(Record("ok.wp") + c.line + "\n" + Record("after.wp"), "run.jsonl");
    EXPECT_EQ(read.error.rfind("run.jsonl:" + c.error.substr(5), 0), 0u) << c.line << "\n  gives " << read.error;
    // Here the bad line is the last and has no line end, and it must be read all the same.
    EXPECT_EQ(ReadPageRecords(Record("ok.wp") + c.line).error.rfind(c.error, 0), 0u) << c.line;
  }
}

TEST(PageName, QuotesWhatIsNotPlainUtf8AsGnuLsDoes) {
  struct Case {
    std::string name;
    std::string shown;
  };
  // A name that needs quoting is shown in the shell's $'...' form, where a byte that is not
  // printable becomes three octal digits: E9 is 351, ESC is 033, DEL is 177. Inside that form a
  // quote and a backslash get a backslash of their own. Valid UTF-8 such as C3 A9 stays as it is,
  // but U+0085 is a control, so both its bytes are written out.
  const Case cases[] = {
      {"letters/1987 minutes.wp", "letters/1987 minutes.wp"},
      {"caf\xC3\xA9.wp", "caf\xC3\xA9.wp"},
      {"caf\xE9-latin1.wp", "$'caf\\351-latin1.wp'"},
      {"two\nlines.wp", "$'two\\nlines.wp'"},
      {"it's\x1B[31m.wp", "$'it\\'s\\033[31m.wp'"},
      {"c1\xC2\x85.wp", "$'c1\\302\\205.wp'"},  // U+0085, a control of two bytes
      {"back\\slash\x7F", "$'back\\\\slash\\177'"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageName(c.name), c.shown) << c.shown;
}

TEST(HtmlText, EscapesMarkupAndShowsControlsAndBadBytes) {
  // Both kinds of quote are escaped as well as the angle brackets and the ampersand, so the result
  // can stand in an attribute value as well as between tags.
  EXPECT_EQ(Html("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
  // A control byte becomes its picture at U+2400 plus its code: NUL gives U+2400 and ESC U+241B,
  // while DEL has U+2421. Tab and line end pass through. The NUL is added as a string of one
  // character because a literal would end at it, and the literals are split because a hex escape
  // would take the "e" of "esc" or the "de" of "del" as further digits.
  EXPECT_EQ(Html("tab\tline\nnul" + std::string(1, '\0') + "esc\x1B" + "del\x7F"),
            "tab\tline\nnul\xE2\x90\x80"
            "esc\xE2\x90\x9B"
            "del\xE2\x90\xA1");
  // The lone E9 is not UTF-8. C2 9B is, but it stands for the control U+009B, which has no
  // picture. Each becomes one U+FFFD.
  EXPECT_EQ(Html("bad\xE9 c1\xC2\x9B"), "bad\xEF\xBF\xBD c1\xEF\xBF\xBD");
  // VisibleText replaces controls in the same way but leaves markup alone, so its result still has
  // to be escaped before it goes into HTML.
  EXPECT_EQ(VisibleText("<b>\x01"), "<b>\xE2\x90\x81");
}

TEST(RelativeHref, LeadsFromThePageToTheFileAndEncodesEveryOddByte) {
  struct Case {
    std::string target, page_folder, working_folder, href;
  };
  const Case cases[] = {
      {"copies/a.wp", "", "/archive", "copies/a.wp"},
      {"copies/a.wp", "reports", "/archive", "../copies/a.wp"},
      {"copies/a.wp", "/elsewhere/pages", "/archive", "../../archive/copies/a.wp"},
      {"/archive/copies/a.wp", "/archive/reports/", "/x", "../copies/a.wp"},
      {"./copies/../copies/a.wp", ".", "/archive", "copies/a.wp"},
      {"copies/a.wp", "reports", "", "../copies/a.wp"},
      {"a:b #1?%.wp", "", "/archive", "a%3Ab%20%231%3F%25.wp"},
      {"caf\xE9.wp", "", "/archive", "caf%E9.wp"},
      {"/abs/a.wp", "pages", "", "file:///abs/a.wp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelativeHref(c.target, c.page_folder, c.working_folder), c.href) << c.target << " from " << c.page_folder;
  }
}

TEST(PageFacets, GroupFilesByStatusFormatDamageAndWhatWasDone) {
  const std::string lines =
      Record("a/1.wp", "\"puid\":\"x-fmt/394\",\"format_version\":\"5.1\",\"damage\":[]") +
      Record("a/2.wp",
             "\"status\":\"damaged\",\"recommendation\":\"ordinary\",\"size\":50,\"puid\":\"x-fmt/393\","
             "\"format_version\":\"5.0\",\"damage\":[\"text\",\"header\",\"text\"]") +
      Record("a/b/3.wp",
             "\"status\":\"damaged\",\"recommendation\":\"drastic\",\"repair_outcome\":\"repaired\","
             "\"damage\":[\"lost-prefix\",\"odd-new-kind\"]") +
      Record("4.wp", "\"status\":\"not-wp5\",\"recommendation\":\"cannot\",\"size\":0");
  RecordsRead read = ReadPageRecords(lines);
  ASSERT_EQ(read.error, "");
  const PageFacets f = FacetsOf(read.records);
  // Each value is flattened to "label:files:bytes", so one comparison checks the labels, both
  // counts and the order of the values.
  auto labels = [](const Facet& facet) {
    std::vector<std::string> out;
    for (const FacetValue& v : facet.values)
      out.push_back(v.label + ":" + std::to_string(v.files) + ":" + std::to_string(v.bytes));
    return out;
  };
  // The two damaged files have 50 and 100 bytes, which makes the 150.
  EXPECT_EQ(labels(f.status), (std::vector<std::string>{"well-formed:1:100", "damaged:2:150", "not-wp5:1:0"}));
  // The third and fourth records have no "puid", so they share the one value "not identified",
  // with 100 + 0 bytes.
  EXPECT_EQ(labels(f.format),
            (std::vector<std::string>{"x-fmt/393 (5.0):1:50", "x-fmt/394 (5.1):1:100", "not identified:2:100"}));
  // A kind counts a file once however often it is named; kinds the page
  // does not know follow those it does; a record without the field is "not
  // recorded", one with none "none".
  EXPECT_EQ(labels(f.damage), (std::vector<std::string>{"none:1:100", "header:1:50", "lost prefix:1:100", "text:1:50",
                                                        "odd new kind:1:100", "not recorded:1:0"}));
  // The third record has an outcome, so it counts as repaired; the second has only a
  // recommendation, so it is still to be repaired.
  EXPECT_EQ(labels(f.action), (std::vector<std::string>{"no damage:1:100", "repaired by Drastic Surgery:1:100",
                                                        "to repair the Ordinary Way:1:50", "not WP5:1:0"}));
  // The totals count each file once, unlike the damage values, where a file with two kinds stands
  // under both: 100 + 50 + 100 + 0 bytes.
  EXPECT_EQ(f.files, 4);
  EXPECT_EQ(f.bytes, 250);
}

TEST(PageFacets, WhatWasDoneTellsARunWithCopiesFromATriage) {
  struct Case {
    std::string fields;
    FileAction action;
  };
  // The recommendation picks the group, and a "repair_outcome" tells a run that made copies from
  // one that only looked. Skipped and failed are the same whichever way was recommended, except
  // that a skipped file with "keep" counts as kept. For "cannot" the status decides between beyond
  // help, not WP5 and unreadable.
  const Case cases[] = {
      {"\"recommendation\":\"none\"", FileAction::kNoDamage},
      {"\"recommendation\":\"ordinary\"", FileAction::kToRepairOrdinary},
      {"\"recommendation\":\"ordinary\",\"repair_outcome\":\"repaired\"", FileAction::kRepairedOrdinary},
      {"\"recommendation\":\"drastic\"", FileAction::kToRepairDrastic},
      {"\"recommendation\":\"drastic\",\"repair_outcome\":\"repaired\"", FileAction::kRepairedDrastic},
      {"\"recommendation\":\"drastic\",\"repair_outcome\":\"skipped\"", FileAction::kRepairSkipped},
      {"\"recommendation\":\"ordinary\",\"repair_outcome\":\"failed\"", FileAction::kRepairFailed},
      {"\"recommendation\":\"keep\"", FileAction::kToKeep},
      {"\"recommendation\":\"keep\",\"repair_outcome\":\"skipped\"", FileAction::kKept},
      {"\"recommendation\":\"cannot\",\"status\":\"not-well-formed\"", FileAction::kBeyondHelp},
      {"\"recommendation\":\"cannot\",\"status\":\"not-wp5\"", FileAction::kNotWp5},
      {"\"recommendation\":\"cannot\",\"status\":\"unreadable\"", FileAction::kUnreadable},
  };
  for (const Case& c : cases) {
    const RecordsRead read = ReadPageRecords(Record("a.wp", c.fields));
    ASSERT_EQ(read.error, "") << c.fields;
    EXPECT_EQ(ActionOf(read.records[0]), c.action) << c.fields;
  }
}

TEST(PageFacets, TheFolderTreeTakesAChainAsOneAndCountsWhatIsBelow) {
  // /srv and /srv/archive hold no files and one folder each, so they are joined with 2024 into one
  // entry. That entry counts the three files below it, and the damaged c.wp shows in its count as
  // well as in that of notes. The double slash in in//double is read as one.
  const std::string lines = Record("/srv/archive/2024/letters/a.wp") + Record("/srv/archive/2024/letters/b.wp") +
                            Record("/srv/archive/2024/notes/c.wp", "\"status\":\"damaged\"") + Record("top.wp") +
                            Record("in//double/d.wp");
  RecordsRead read = ReadPageRecords(lines);
  std::sort(read.records.begin(), read.records.end(), [](auto& a, auto& b) { return a.path < b.path; });
  const PageFacets f = FacetsOf(read.records);
  std::vector<std::string> tree;
  // Each entry becomes "name files/not well-formed", indented two spaces for each level of depth,
  // so the shape of the tree can be read from the expected list.
  for (const FolderEntry& e : f.folders) {
    tree.push_back(std::string(static_cast<size_t>(e.depth) * 2, ' ') + e.name + " " + std::to_string(e.files) + "/" +
                   std::to_string(e.not_well_formed));
  }
  // In the order of the names' bytes: "." (where the scan ran) before "/".
  EXPECT_EQ(tree, (std::vector<std::string>{". 1/0", "/srv/archive/2024 3/1", "  letters 2/0", "  notes 1/1",
                                            "in/double 1/0"}));
  // An entry's name is only its part below the parent, "letters", while its path is the whole way
  // from the top.
  EXPECT_EQ(f.folders[2].path, "/srv/archive/2024/letters");
  // Each record in its own folder (the records by name: a, b, c, d, top).
  EXPECT_EQ(f.folder_of_record, (std::vector<int>{2, 2, 3, 4, 0}));
}

TEST(PageFacets, AVeryBranchyTreeShowsItsTopLevelsAndCountsTheRestAbove) {
  std::string lines;
  // 30 top folders with 40 below each, one file in every lower folder. With the lower level shown
  // there would be 1,230 entries, so only the 30 are kept.
  for (int k = 0; k < 30; ++k) {
    for (int j = 0; j < 40; ++j) lines += Record("top" + std::to_string(k) + "/sub" + std::to_string(j) + "/x.wp");
  }
  RecordsRead read = ReadPageRecords(lines);
  std::sort(read.records.begin(), read.records.end(), [](auto& a, auto& b) { return a.path < b.path; });
  const PageFacets f = FacetsOf(read.records);
  ASSERT_EQ(f.folders.size(), 30u);  // 30 + 1,200 would pass kMostFolders
  EXPECT_EQ(f.folders_left_out, 1200u);
  // The 40 files of the folders left out are counted in the top folder, and a record whose own
  // folder is not shown points to the nearest one above it that is.
  EXPECT_EQ(f.folders[0].files, 40);
  EXPECT_EQ(f.folder_of_record[0], 0);
}

TEST(Duplicates, GroupFilesOfTheSameBytesButNotEmptyOnes) {
  const std::string lines = Record("a.wp", "\"sha256\":\"aa\"") + Record("b.wp", "\"sha256\":\"bb\"") +
                            Record("c.wp", "\"sha256\":\"aa\"") + Record("d.wp", "\"sha256\":\"bb\"") +
                            Record("e.wp", "\"sha256\":\"bb\"") + Record("f.wp", "\"sha256\":\"00\",\"size\":0") +
                            Record("g.wp", "\"sha256\":\"00\",\"size\":0") + Record("h.wp", "\"sha256\":\"cc\"");
  // The larger group comes first, although "aa" is met before "bb" in the records. A group holds
  // the records' positions in the order they were read. The two files of size 0 form no group
  // despite their equal checksums, and "cc" has no second file.
  const std::vector<DuplicateGroup> groups = DuplicatesOf(ReadPageRecords(lines).records);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].sha256, "bb");
  EXPECT_EQ(groups[0].records, (std::vector<size_t>{1, 3, 4}));
  EXPECT_EQ(groups[1].records, (std::vector<size_t>{0, 2}));
}

// Makes the page anew for each test from the golden records, whose names and texts hold markup,
// control bytes and bytes that are not UTF-8. If the page cannot be made the failure is reported
// in PageOf, and the test body still runs.
class HostilePage : public ::testing::Test {
 protected:
  void SetUp() override { page_ = PageOf(ReadText(kGoldenDir + "/html_records.jsonl")); }
  std::string page_;
};

TEST_F(HostilePage, NoNameOrTextBreaksOutOfItsPlace) {
  // The page's own two scripts end, and nothing else does.
  EXPECT_EQ(Count(page_, "</script>"), 2u);
  EXPECT_EQ(Count(page_, "<script"), 2u);
  EXPECT_EQ(page_.find("<b>bold"), std::string::npos);
  EXPECT_EQ(page_.find("<!--"), std::string::npos);
  // The escaped form has to be there too; otherwise a page that simply left the hostile name out
  // would pass the checks above.
  EXPECT_NE(page_.find("&lt;/script&gt;&lt;script&gt;alert(1)"), std::string::npos);
  // Two steps show here: the name is first quoted as $'...', and then the quotes themselves are
  // escaped for HTML.
  EXPECT_NE(page_.find("$&#39;caf\\351-latin1.wp&#39;"), std::string::npos);
  // Valid UTF-8 throughout, and no control byte but line end and tab.
  for (size_t at = 0; at < page_.size();) {
    char32_t c = 0;
    const int n = DecodeUtf8(page_, at, c);
    // This must stop the test: a decoder that returns 0 would never move the loop forward.
    ASSERT_GT(n, 0) << "at " << at;
    ASSERT_TRUE(c == '\n' || c == '\t' || !IsControlCharacter(c)) << "at " << at;
    at += static_cast<size_t>(n);
  }
}

TEST_F(HostilePage, TheDataParsesAndNamesTheFilesAsTheTableDoes) {
  // The text is cut at the first </script>, just as a browser would cut it. A name that put a raw
  // one into the data would leave half a JSON text, and the parse below would throw.
  const std::string data = ElementText(page_, "id=\"tova-data\"", "script");
  EXPECT_EQ(data.find('<'), std::string::npos);
  const nlohmann::json parsed = nlohmann::json::parse(data);
  ASSERT_EQ(parsed["files"].size(), 10u);
  std::vector<std::string> names;
  for (const auto& f : parsed["files"]) names.push_back(f[1].get<std::string>());
  // In the order of the names' bytes, shown as the table shows them.
  EXPECT_EQ(names[0], "$'caf\\351-latin1.wp'");
  // Parsing undoes the JSON escapes, so the name comes out in its quoted form but without HTML
  // escapes: in the data it is text, not markup.
  EXPECT_EQ(names[4], "$'hostile/</script><script>alert(1)</script>\"\\'&\\007\\n.wp'");
  EXPECT_EQ(names[9], "locked.wp");
  // The first member of a file's entry is the id of its card, so every entry in the data must lead
  // to a card that is in the page.
  for (const auto& f : parsed["files"]) {
    const std::string anchor = f[0].get<std::string>();
    EXPECT_NE(page_.find("<article class=\"card\" id=\"" + anchor + "\">"), std::string::npos) << anchor;
  }
}

TEST_F(HostilePage, ThePolicyAllowsOnlyThePagesOwnStyleAndScriptAndFetchesNothing) {
  // A policy names a script or style by the base64 of the raw SHA-256 digest. HexDigest gives hex
  // digits, so each pair is first turned back into its byte: "1f" becomes 0x1F.
  auto hash = [](std::string_view text) {
    Sha256 sha;
    sha.Add(text.data(), text.size());
    const std::string hex = sha.HexDigest();
    std::string bytes;
    for (size_t k = 0; k < hex.size(); k += 2) bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    return "'sha256-" + Base64(bytes) + "'";
  };
  // The 9 steps over content=" and leaves start at the "d" of default-src; the policy then runs to
  // the closing quote.
  const size_t start = page_.find("content=\"default-src") + 9;
  const std::string csp = page_.substr(start, page_.find('"', start) - start);
  EXPECT_EQ(csp, "default-src 'none'; style-src " + hash(kPageStyle) + "; script-src " + hash(kPageScript) +
                     "; base-uri 'none'; form-action 'none'");
  // A browser hashes exactly what stands between the tags, so even one line end added around the
  // style or the script would make the policy refuse it.
  EXPECT_EQ(ElementText(page_, "<style", "style"), kPageStyle);
  // The marker "<script>" has no attributes, so it finds the code and not the data, whose opening
  // carries an id.
  EXPECT_EQ(ElementText(page_, "<script>", "script"), kPageScript);
  // An inline style attribute fetches nothing, but it stands in this list because the hash of the
  // style element does not cover it.
  for (const char* fetch : {" src=", "<link", "url(", "@import", "<img", "<iframe", "<object", "style=\""}) {
    EXPECT_EQ(page_.find(fetch), std::string::npos) << fetch;
  }
}

TEST_F(HostilePage, ACardSetsTheTwoReadingsSideBySideWithTheDifferenceMarked) {
  // The search is kept to one card, up to its </article>, so a text that belongs to another file
  // cannot satisfy the checks below.
  const size_t card = page_.find("<article class=\"card\" id=\"" + CardAnchor("letters/1988/budget.wp") + "\">");
  ASSERT_NE(card, std::string::npos);
  const std::string text = page_.substr(card, page_.find("</article>", card) - card);
  EXPECT_NE(text.find("1 word <ins>gained</ins>, 1 <del class=\"gone\">gone</del>"), std::string::npos);
  EXPECT_NE(text.find("1 real word <del class=\"lost\">lost</del>; only the start of the text is shown"),
            std::string::npos);
  // The file's side marks the words that are in it alone, and it tells noise that is gone from a
  // real word that is lost.
  EXPECT_NE(text.find("<h5>The file as it is</h5><p>The council met on the <del class=\"gone\">x\xC3\xA9Qz</del> "
                      "fourth of May and agreed the budget <del class=\"lost\">Sjaantje</del> in full. </p>"),
            std::string::npos);
  // The copy's side shows what came in instead: the marker and the gained word. The words both
  // sides share stand unmarked in each.
  EXPECT_NE(text.find("<h5>The copy</h5><p>The council met on the <mark>**FIX**</mark> fourth of May "
                      "<ins>nineteen</ins> and agreed the budget in full. </p>"),
            std::string::npos);
  // Offsets in hex, as tova's -d takes them; links relative to the page.
  EXPECT_NE(text.find("<tr><td>23D5</td><td>23D5</td><td>**FIX** written</td><td>0</td><td>7</td></tr>"),
            std::string::npos);
  // The dropped code begins at the offset where **FIX** is written and ends 7 further on. The text
  // looked for stops at "dropped", so the rest of the row is not checked here.
  EXPECT_NE(text.find("<tr><td>23D5</td><td>23DC</td><td>code D1 subgroup 84 dropped"), std::string::npos);
  EXPECT_NE(text.find("<tr><td>4754</td><td>the file ends in 7 zero bytes</td></tr>"), std::string::npos);
  EXPECT_NE(text.find("<a href=\"copies/letters/1988/budget.wp\">copies/letters/1988/budget.wp</a>, scanned again: "
                      "well-formed"),
            std::string::npos);
  EXPECT_NE(text.find("ODT: failed (No space left on device)"), std::string::npos);
  EXPECT_NE(text.find("<code>tova letters/1988/budget.wp copies/letters/1988/budget.wp</code>"), std::string::npos);
}

TEST(HtmlPage, TheSameRecordsInAnyOrderMakeTheSamePage) {
  const std::string lines = ReadText(kGoldenDir + "/html_records.jsonl");
  std::vector<std::string> split;
  std::istringstream in(lines);
  // getline takes the line end off, so it is put back on every line. The reversed text then has as
  // many bytes as the first one, and the byte count in the page stays the same.
  for (std::string line; std::getline(in, line);) split.push_back(line + "\n");
  std::string reversed;
  for (auto it = split.rbegin(); it != split.rend(); ++it) reversed += *it;
  HtmlProvenance p = FixedProvenance();
  const std::string a = HtmlPage(lines, p).page;
  const std::string b = HtmlPage(reversed, p).page;
  // Only the checksum of the records' text differs.
  const auto without_checksum = [](std::string page) {
    // The marker is 35 characters long and a SHA-256 in hex is 64, so 100 covers both with one to
    // spare. If the wording in the page changes, find gives npos and erase throws, which fails the
    // test instead of comparing nothing.
    const size_t at = page.find("bytes of JSON Lines, SHA-256 <code>");
    return page.erase(at, 100);
  };
  EXPECT_EQ(without_checksum(a), without_checksum(b));
  // The same records and provenance give the same bytes again, so nothing in the page may come
  // from the clock or from chance.
  EXPECT_EQ(a, HtmlPage(lines, p).page);
}

TEST(HtmlPage, AFileInTwoRecordsMakesNoPage) {
  // The two records of a.wp have another between them, so the repeat must be found even where they
  // are not neighbours.
  const HtmlPageResult result = HtmlPage(Record("a.wp") + Record("b.wp") + Record("a.wp"), FixedProvenance());
  EXPECT_EQ(result.page, "");
  EXPECT_EQ(result.error, "the file 'a.wp' is in two records");
  EXPECT_EQ(HtmlPage(Record("a.wp") + "{]\n", FixedProvenance()).error.rfind("line 2: not JSON", 0), 0u);
}

TEST(HtmlPage, TheFirstRowsAreInThePageAndTheRestInItsData) {
  std::string lines;
  // Counting from 1000 gives every name four digits, so the order by bytes is also the order by
  // number. The names run from f1000.wp to f1249.wp.
  for (int k = 0; k < 250; ++k) lines += Record("f" + std::to_string(1000 + k) + ".wp");
  const std::string page = PageOf(lines);
  const std::string rows = ElementText(page, "<tbody id=\"rows\"", "tbody");
  EXPECT_EQ(Count(rows, "<tr>"), kTableRows);
  // With f1000.wp as the first row, f1099.wp is the hundredth and last in the table's HTML. The
  // '>' and '<' around the name make sure that it is the whole text of its element.
  EXPECT_NE(rows.find(">f1099.wp<"), std::string::npos);
  EXPECT_EQ(rows.find(">f1100.wp<"), std::string::npos);
  // Only the rows are cut off at kTableRows; the cards are all in the page.
  EXPECT_EQ(Count(page, "<article class=\"card\""), 250u);
  EXPECT_NE(page.find("<noscript>"), std::string::npos);
}

// The page against its golden copy; TOVA_UPDATE_GOLDEN=1 writes the copy
// anew from what the page is now (then read the difference before
// committing it).
TEST(HtmlPage, MatchesItsGoldenCopy) {
  const std::string page = PageOf(ReadText(kGoldenDir + "/html_records.jsonl"));
  const std::string golden_path = kGoldenDir + "/html_page.html";
  // Only the value "1" writes the copy; a variable that is set to anything else leaves it alone.
  if (const char* update = std::getenv("TOVA_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    // The stream is a temporary, closed and flushed at the end of this statement, so the read
    // below already sees the new copy.
    std::ofstream(golden_path, std::ios::binary) << page;
  }
  const std::string golden = ReadText(golden_path);
  ASSERT_FALSE(golden.empty()) << "no golden copy: run with TOVA_UPDATE_GOLDEN=1";
  // EXPECT_EQ would print both pages whole, so the first byte that differs is looked up and only
  // the text around it is shown.
  if (page != golden) {
    // When one page is the start of the other, the walk stops at the shorter one's end, and that
    // is the place reported.
    size_t at = 0;
    while (at < page.size() && at < golden.size() && page[at] == golden[at]) ++at;
    // 200 bytes are shown from 80 before the difference: for a difference at 500 that is 420 to
    // 619. Within the first 80 bytes the excerpt starts at 0, as the subtraction would wrap around
    // below zero.
    FAIL() << "the page differs from " << golden_path << " at byte " << at
           << ":\n  page:   " << page.substr(at > 80 ? at - 80 : 0, 200)
           << "\n  golden: " << golden.substr(at > 80 ? at - 80 : 0, 200) << "\n(TOVA_UPDATE_GOLDEN=1 writes it anew)";
  }
}

}  // namespace
}  // namespace tova::scan
