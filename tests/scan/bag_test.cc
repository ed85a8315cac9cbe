// -o FILE and --bag through the tova-scan binary: the report in a file,
// whole, and a folder of copies made a BagIt bag that the tools of an
// archive check.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::test {
namespace {

// An independent check of a bag (RFC 8493): its declaration, every payload
// file in the manifest with its checksum (names percent-decoded), the
// Payload-Oxum, and the tag manifest over every tag file. Prints the
// manifest's names as written.
constexpr char kBagChecker[] = R"(
import hashlib, os, re, sys
bag = sys.argv[1]
def sha(path): return hashlib.sha256(open(path, 'rb').read()).hexdigest()
def decoded(name): return re.sub('%(0A|0D|25)', lambda m: chr(int(m.group(1), 16)), name)
def listed(manifest):
    entries = {}
    for line in open(os.path.join(bag, manifest), 'rb').read().decode('utf-8').split('\n')[:-1]:
        digest, name = line.split('  ', 1)
        entries[decoded(name)] = digest
        print(name)
    return entries
assert open(os.path.join(bag, 'bagit.txt')).read() == 'BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n'
payload = listed('manifest-sha256.txt')
on_disk = set()
for top, folders, files in os.walk(os.path.join(bag, 'data')):
    on_disk |= {os.path.relpath(os.path.join(top, f), bag) for f in files}
assert set(payload) == on_disk, (sorted(payload), sorted(on_disk))
for name, digest in payload.items(): assert sha(os.path.join(bag, name)) == digest, name
info = dict(line.split(': ', 1) for line in open(os.path.join(bag, 'bag-info.txt')).read().splitlines())
octets = sum(os.path.getsize(os.path.join(bag, name)) for name in payload)
assert info['Payload-Oxum'] == '%d.%d' % (octets, len(payload)), info
assert re.fullmatch(r'\d{4}-\d\d-\d\d', info['Bagging-Date']), info
assert info['External-Description'].startswith('tova-scan '), info
tags = listed('tagmanifest-sha256.txt')
expected = {f for f in os.listdir(bag) if f not in ('data', 'tagmanifest-sha256.txt')}
assert set(tags) == expected, (sorted(tags), sorted(expected))
for name, digest in tags.items(): assert sha(os.path.join(bag, name)) == digest, name
)";

// Each test gets its own temporary folder. Documents to scan go into in_, while bags and the
// reports that should succeed go beside it, so one run's output is not among the next run's input.
// The tests judge the binary only from outside, by its exit code, its two output streams and the
// files it leaves.
class BagTest : public ::testing::Test {
 protected:
  // The skip returns from SetUp at once, so without the binary neither the input folder is made
  // nor the test body run.
  void SetUp() override {
    if (!PathExists(ScanBinary())) GTEST_SKIP() << "no tova-scan";
    ::mkdir(in_.c_str(), 0755);
  }
  // The list is taken by value, so the program and the two fixed options go in front of a copy. As
  // every run gets the same options, two runs differ only in what the test passes.
  ProcessResult Scan(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {ScanBinary(), "--no-progress", "--no-reader"});
    return RunProcess(arguments);
  }
  std::string Put(const std::string& name, const Bytes& bytes) {
    WriteFile(in_ + "/" + name, bytes);
    return in_ + "/" + name;
  }
  // The text carries the file's own name, so the copies differ in content and a checksum listed
  // under the wrong name fails the check. The damage is the single 0xC8 byte between two stretches
  // of text.
  void PutDamaged(const std::string& name) { Put(name, Cat({Header(16), Text("a letter " + name), {0xC8}, Text(" here.")})); }
  TempDir dir_;
  // Must stay below dir_: members are initialised in the order they are declared, and this path is
  // built from dir_.
  const std::string in_ = dir_ / "in";
};

TEST_F(BagTest, OutputHoldsTheReportStandardOutputWouldAndOnlyWhenWhole) {
  PutDamaged("one.wp");
  Put("two.wp", IndexedDocument(Text("A sound letter.")));
  const ProcessResult plain = Scan({"-r", in_, "--json"});
  const std::string report = dir_ / "report.jsonl";
  const ProcessResult to_file = Scan({"-r", in_, "--json", "-o", report});
  EXPECT_EQ(to_file.exit_code, plain.exit_code) << to_file.err;
  // With -o nothing may reach standard output; the summary still goes to standard error, which is
  // compared below.
  EXPECT_EQ(to_file.out, "");
  const Bytes written = ReadFile(report);
  EXPECT_EQ(std::string(written.begin(), written.end()), plain.out);
  // The same summary; the next step repeats the command, -o and all.
  EXPECT_EQ(to_file.err.substr(0, to_file.err.find('\n')), plain.err.substr(0, plain.err.find('\n')));
  EXPECT_EQ(AllEntriesIn(dir_.path()), (std::vector<std::string>{"in", "report.jsonl"})) << "no temporary file left";

  // Never over a file the run scans, and a run that cannot write its
  // report leaves nothing.
  const ProcessResult over_input = Scan({"-r", in_, "-o", in_ + "/two.wp"});
  EXPECT_EQ(over_input.exit_code, 2);
  EXPECT_NE(over_input.err.find("the report cannot go to '" + in_ + "/two.wp': '" + in_ +
                                "/two.wp' is a file this scan reads"),
            std::string::npos)
      << over_input.err;
  // The refusal has to come before the output is opened, or the input would already be cut short
  // or replaced.
  EXPECT_EQ(ReadFile(in_ + "/two.wp"), IndexedDocument(Text("A sound letter.")));
  const ProcessResult nowhere = Scan({"-r", in_, "-o", dir_ / "no/such/folder.jsonl"});
  EXPECT_EQ(nowhere.exit_code, 2);
  EXPECT_NE(nowhere.err.find("folder.jsonl"), std::string::npos) << nowhere.err;
}

// A batch made a bag: sha256sum -c passes in its folder, and the checker
// finds every copy, the Payload-Oxum and the tag manifest (the run's
// manifest among its tag files) as RFC 8493 has them.
TEST_F(BagTest, ABatchMadeABagPassesSha256sumAndTheChecker) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no python3";
  // The folder must exist before "deep/c.wp" is written. On the second and third pass mkdir fails
  // because it is already there, and that result is ignored.
  for (const char* name : {"a.wp", "b.wp", "deep/c.wp"}) {
    ::mkdir((in_ + "/deep").c_str(), 0755);
    PutDamaged(name);
  }
  // A sound document gets no copy, so it is missing from the listing of data below.
  Put("sound.wp", IndexedDocument(Text("A sound letter.")));
  const std::string bag = dir_ / "bag";
  const ProcessResult r = Scan({"-r", in_, "--repair-into", bag, "--bag"});
  // The exit code is 1 although the bag was made; the runs here that cannot do what was asked end
  // with 2.
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(AllEntriesIn(bag), (std::vector<std::string>{"bag-info.txt", "bagit.txt", "data", "manifest-sha256.txt",
                                                    "tagmanifest-sha256.txt", "tova-manifest.jsonl"}));
  EXPECT_EQ(AllEntriesIn(bag + "/data"), (std::vector<std::string>{"a.wp", "b.wp", "deep"}));
  // The manifests name files relative to the bag, hence the cd. Joined with &&, a failure in
  // either check gives a non-zero exit code, and --strict also fails on badly formed lines.
  const ProcessResult sums = RunProcess({"/bin/sh", "-c", "cd " + ShellQuote(bag) + " && sha256sum -c --strict manifest-sha256.txt && sha256sum -c --strict tagmanifest-sha256.txt"});
  EXPECT_EQ(sums.exit_code, 0) << sums.out << sums.err;
  // The argument after the script becomes sys.argv[1]. A failed assert ends Python with a non-zero
  // code and its traceback in err.
  const ProcessResult checked = RunProcess({"/usr/bin/python3", "-c", kBagChecker, bag});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  // The checker prints names in the order the manifests hold them, payload first and tag files
  // after, so this pins the order of the lines too.
  EXPECT_EQ(checked.out,
            "data/a.wp\ndata/b.wp\ndata/deep/c.wp\nbag-info.txt\nbagit.txt\nmanifest-sha256.txt\ntova-manifest.jsonl\n");
  const Bytes manifest = ReadFile(bag + "/tova-manifest.jsonl");
  EXPECT_NE(std::string(manifest.begin(), manifest.end()).find("\"written\":\"" + bag + "/data/deep/c.wp\""),
            std::string::npos);
}

// The percent sign itself has to be encoded, or a name holding the characters %0A could not be
// told from one with a line end. So "end%20" is listed as "end%2520", and decoding %25 gives
// "end%20" back. sha256sum is not run here, since it would look for the encoded names on disk.
TEST_F(BagTest, NamesWithALineEndACarriageReturnOrAPercentArePercentEncoded) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no python3";
  PutDamaged("line\nend%20.wp");
  PutDamaged("carriage\rreturn.wp");
  const std::string bag = dir_ / "bag";
  const ProcessResult r = Scan({"-r", in_, "--repair-into", bag, "--bag"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const ProcessResult checked = RunProcess({"/usr/bin/python3", "-c", kBagChecker, bag});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  // Cutting at the first tag file leaves only the payload manifest's names.
  EXPECT_EQ(checked.out.substr(0, checked.out.find("bag-info.txt")),
            "data/carriage%0Dreturn.wp\ndata/line%0Aend%2520.wp\n");
}

TEST_F(BagTest, ANameABagCannotHoldMakesNoBagAndSaysWhy) {
  // 0xE9 followed by a full stop is not valid UTF-8. The message shows the byte in octal: 0xE9 is
  // 233, which is 351.
  PutDamaged("caf\xe9.wp");
  const std::string bag = dir_ / "bag";
  const ProcessResult r = Scan({"-r", in_, "--repair-into", bag, "--bag"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("tova-scan: the bag was not made: $'" + bag + "/data/caf\\351.wp' has a name that is not "
                       "UTF-8, which a bag's manifest cannot hold"),
            std::string::npos)
      << r.err;
  // Without its declaration the folder does not pass for a bag, even though data already holds the
  // copy.
  EXPECT_FALSE(PathExists(bag + "/bagit.txt"));
  EXPECT_TRUE(PathExists(bag + "/data/caf\xe9.wp")) << "the copy is written all the same";
}

}  // namespace
}  // namespace tova::test
