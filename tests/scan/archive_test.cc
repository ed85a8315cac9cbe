// What an archive asks of a scan: identification and a verdict it records,
// CSV a spreadsheet opens, a manifest of every file written, lists of
// files, the documents' text and ODT.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "support/damage.h"
#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "util/sha256.h"

namespace tova::test {
namespace {

// A final line end adds no empty entry, so size() is the number of lines a report holds: "a\nb\n"
// gives 2, and empty text gives 0.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Looks at the very path that Python() runs, so a python3 elsewhere on the PATH does not count.
bool HavePython() { return ::access("/usr/bin/python3", X_OK) == 0; }

// Runs a Python program on input: the independent judge of JSON, CSV and
// ZIP.
ProcessResult Python(const std::string& program, const std::string& input = "") {
  // The program goes in as an argument, which leaves standard input free for the report under
  // test. An assertion that fails there ends the program early, so comparing its whole output also
  // catches that. The callers print err to show which assertion it was.
  return RunProcess({"/usr/bin/python3", "-c", program}, input);
}

// The fixture is built anew for each test, so the files one test puts into the input folder are
// not seen by another. The tests put files in place, run the scanner as a process of its own and
// judge its output, its exit code and what it wrote.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running as well, so the tests need no check of
    // their own for the scanner.
    if (!PathExists(ScanBinary())) GTEST_SKIP() << "no tova-scan";
    ::mkdir(in_.c_str(), 0755);
  }
  ProcessResult Scan(std::vector<std::string> arguments, const std::string& input = "") {
    // The binary must come first, as the program to run. The arguments were taken by value, so
    // putting these two in front leaves the caller's list alone.
    arguments.insert(arguments.begin(), {ScanBinary(), "--no-progress"});
    return RunProcess(arguments, input);
  }
  // Returns the full path, for tests that name the file on the command line. A name may hold a
  // folder, but the test that does so makes that folder first.
  std::string Put(const std::string& name, const Bytes& bytes) {
    WriteFile(in_ + "/" + name, bytes);
    return in_ + "/" + name;
  }
  // One file of each status.
  void PutOneOfEach() {
    // The leading letters fix the order in which the walk reports the files. Two tests compare the
    // whole report, so a file added or renamed here changes what both expect.
    Put("a-sound.wp", IndexedDocument(Text("A sound letter of several words.\n")));
    Put("b-damaged.wp", Cat({Header(16, 0, 0), Text("A letter"), {0xC8}, Text(" with damage in it.")}));
    // The text is 400 bytes of 0xC9, which would be an invalid code in plain text. The locked
    // document must still come out as not-well-formed, with no messages and no damage listed.
    Put("c-locked.wp", Cat({Header(16, 8310), Bytes(400, 0xC9)}));
    Put("d-notes.txt", Text("just some notes, not a document at all"));
    // An empty file can be read, so it is expected as not-wp5 and not as unreadable, and its
    // record must carry a checksum and a time like the others.
    Put("f-empty.wp", Bytes{});
  }
  // What a walk passes over (it is no file), named: unreadable.
  std::string Missing() const { return in_ + "/e-missing.wp"; }
  // Must stay declared before in_, which is built from it: members are initialised in the order of
  // their declaration.
  TempDir dir_;
  const std::string in_ = dir_ / "in";
};

// Every field of a JSON record, with the types and values the manual
// documents, for a file of every status.
TEST_F(ArchiveTest, JsonRecordsHoldTheDocumentedFields) {
  if (!HavePython()) GTEST_SKIP() << "no python3";
  PutOneOfEach();
  // The missing file is named after the folder, so its record comes last, behind f-empty.wp,
  // although its letter sorts before it.
  const ProcessResult r = Scan({"--json", "--no-reader", "-r", in_, Missing()});
  // Comparing list(o) with the field names checks their order too, since json.loads keeps the
  // order of the text. The damage list must be empty exactly when the status is not damaged. Each
  // record that passes prints one line, which ends with whether it has messages.
  const ProcessResult checked = Python(R"(
import json, re, sys
fields = ['schema','file','puid','format_name','format_version','mime','basis','status','damage','sha256',
  'modified','header','message','size','pointer','prefix_size','text_size','index_chain','index_chain_problem',
  'messages','warnings','repairs','repair_count','bytes_dropped','bytes_added','cut_short','recommendation','start',
  'start_basis','command','hint','header_kind','header_basis','pointer_doubt','key_is_damage','readable','words',
  'input_reader_status','strict_words','candidates','chosen','reason','decided_by','reading_diff',
  'reading_diff_cut']
kinds = {'header','lost-prefix','pointer','key','index-chain','text','cut-short'}
for line in sys.stdin:
    o = json.loads(line)
    assert list(o) == fields, list(o)
    assert o['schema'] == 2
    assert set(o['damage']) <= kinds and (o['damage'] == []) == (o['status'] != 'damaged'), o['damage']
    assert o['decided_by'] == 'evidence'
    name = o['file'].rsplit('/', 1)[1]
    if o['puid'] is not None:
        assert o['puid'] in ('x-fmt/393', 'x-fmt/394') and o['mime'] == 'application/vnd.wordperfect'
        assert o['format_version'] == {'x-fmt/393': '5.0', 'x-fmt/394': '5.1'}[o['puid']]
    if o['status'] != 'unreadable':
        assert re.fullmatch('[0-9a-f]{64}', o['sha256']), o['sha256']
        assert re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ', o['modified'])
    for m in o['messages']:
        assert isinstance(m['offset'], int) and m['message']
    print(name, o['status'], o['puid'], o['basis'], len(o['messages']) > 0)
)", r.out);
  // A record missing, out of order or stopped by an assertion shows here as a missing or different
  // line. None stands for a JSON null.
  EXPECT_EQ(checked.out,
            "a-sound.wp well-formed x-fmt/394 header False\n"
            "b-damaged.wp damaged x-fmt/393 header True\n"
            "c-locked.wp not-well-formed x-fmt/394 header False\n"
            "d-notes.txt not-wp5 None None False\n"
            "f-empty.wp not-wp5 None None False\n"
            "e-missing.wp unreadable None None False\n")
      << checked.err << r.out;
  // The checksum is the file's.
  EXPECT_NE(r.out.find("\"sha256\":\"" + Sha256OfFile(in_ + "/a-sound.wp") + "\""), std::string::npos);
  // The summary stays on standard error.
  EXPECT_EQ(r.err.rfind("6 files: ", 0), 0u) << r.err;
}

TEST_F(ArchiveTest, ANameThatIsNotUtf8IsWrittenAsItsBytes) {
  // The hex escape ends at the dot, which is no hex digit. A name going on with a letter from a to
  // f would be read into the escape.
  Put("caf\xe9.wp", IndexedDocument(Text("sound")));
  const ProcessResult r = Scan({"--json", "-r", in_});
  // base64 of the whole path, so that the file can be opened again.
  const std::string path = in_ + "/caf\xe9.wp";
  // JSON text is Unicode and cannot hold the lone byte 0xE9, so file is here an object with the
  // name in base64 where other records have a string.
  EXPECT_NE(r.out.find("{\"schema\":2,\"file\":{\"bytes\":\""), std::string::npos) << r.out;
  if (HavePython()) {
    // The decoded path stays a bytes object, so os.path.exists asks for exactly those bytes and no
    // decoding can hide a difference.
    const ProcessResult back = Python(
        "import json,sys,base64,os\no=json.loads(sys.stdin.readline())\n"
        "p=base64.b64decode(o['file']['bytes'])\nprint(os.path.exists(p))",
        r.out);
    EXPECT_EQ(back.out, "True\n") << back.err;
  }
}

// Under a folder whose name is Latin-1, every form of the report names the
// very file: the line as GNU ls quotes it, the command (run by bash, it
// makes the copy), and a CSV that is UTF-8 throughout.
TEST_F(ArchiveTest, ANameThatIsNotUtf8IsNamedExactlyEverywhere) {
  if (!HavePython() || ::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no python3 or bash";
  ASSERT_EQ(::mkdir((in_ + "/caf\xe9-latin1").c_str(), 0755), 0);
  Put("caf\xe9-latin1/letter.wp", Cat({Header(16), Text("A letter"), {0xC8}, Text(" with damage.\n")}));
  const ProcessResult text = Scan({"--no-reader", "-r", in_});
  // 0xE9 is 233, in octal 351 (3*64 + 5*8 + 1), which is how the byte appears inside the $'...'
  // quotes.
  EXPECT_NE(text.out.find("$'" + in_ + "/caf\\351-latin1/letter.wp': WP5 document"), std::string::npos) << text.out;
  const ProcessResult csv = Scan({"--no-reader", "--csv", "-r", in_});
  // Reads the raw bytes and decodes them strictly: one stray byte raises an error, and "ok" is not
  // printed.
  const ProcessResult utf8 = Python("import sys\nsys.stdin.buffer.read().decode('utf-8')\nprint('ok')", csv.out);
  EXPECT_EQ(utf8.out, "ok\n") << utf8.err << csv.out;
  EXPECT_NE(csv.out.find("caf\\351-latin1"), std::string::npos) << csv.out;
  const ProcessResult json = Scan({"--no-reader", "--json", "-r", in_});
  const ProcessResult command =
      Python("import json,sys\nprint(json.loads(sys.stdin.readline())['command'])", json.out);
  // Stops the test before bash is handed a command that is empty or lacks the $'...' form, the
  // form that carries the byte 0xE9 through the shell.
  ASSERT_NE(command.out.find("$'"), std::string::npos) << command.out << command.err;
  const std::string tova_folder = TovaBinary().substr(0, TovaBinary().rfind('/'));
  // The command calls tova by its bare name, so the folder of the binary under test stands first
  // in the PATH.
  const ProcessResult ran = RunProcess({"/bin/bash", "-c", command.out}, "", {"PATH=" + tova_folder + ":/usr/bin:/bin"});
  EXPECT_EQ(ran.exit_code, 0) << command.out << ran.err;
  EXPECT_TRUE(PathExists(in_ + "/caf\xe9-latin1/letter.FIX")) << command.out << ran.out << ran.err;
}

TEST_F(ArchiveTest, CsvOpensAsItIs) {
  if (!HavePython()) GTEST_SKIP() << "no python3";
  PutOneOfEach();
  // Comma, quotes and line end each force a CSV field to be quoted. The comma also places the
  // file: it sorts before the hyphen, so this row comes before f-empty.wp.
  Put("f, \"quoted\"\nline.wp", IndexedDocument(Text("sound too")));
  // The copies go to a folder beside the input, not inside it, so the walk does not meet them.
  const ProcessResult r = Scan({"--csv", "--no-reader", "-r", in_, Missing(), "--repair-into", dir_ / "out"});
  const ProcessResult read = Python(R"(
import csv, io, sys
rows = list(csv.reader(io.StringIO(sys.stdin.read(), newline='')))
assert rows[0] == ['path','size','sha256','puid','version','status','damage','recommendation','start',
                   'words_read','repairs','bytes_dropped','reason','command','repaired_copy','repaired_sha256',
                   'copy_status','exports'], rows[0]
for row in rows[1:]:
    print(row[0].rsplit('/', 1)[1].replace('\n', '|'), row[5], row[6] or '-', row[7], row[14] != '',
          row[16] or '-', row[13].startswith('tova '), len(row))
)", r.out);
  // The path with the line end comes in its shell-quoted form: the line end is a backslash and an
  // n, and the closing quote remains after .wp. A raw line end would have printed as "|". Only the
  // damaged file has a copy, and the copy's own status is well-formed.
  EXPECT_EQ(read.out,
            "a-sound.wp well-formed - none False - False 18\n"
            "b-damaged.wp damaged text ordinary True well-formed True 18\n"
            "c-locked.wp not-well-formed - cannot False - False 18\n"
            "d-notes.txt not-wp5 - cannot False - False 18\n"
            "f, \"quoted\"\\nline.wp' well-formed - none False - False 18\n"
            "f-empty.wp not-wp5 - cannot False - False 18\n"
            "e-missing.wp unreadable - cannot False - False 18\n")
      << read.err << r.out;
  // Needs its own check, because Python's csv reader takes a bare line feed as the end of a row
  // too.
  EXPECT_NE(r.out.find("\r\n"), std::string::npos) << "RFC 4180 line ends";
}

TEST_F(ArchiveTest, TheManifestRecordsEveryCopyAndGrows) {
  if (!HavePython()) GTEST_SKIP() << "no python3";
  Put("one.wp", Cat({Header(16), Text("first letter"), {0xC8}, Text(" here.")}));
  Put("two.wp", Cat({Header(16), Text("second letter"), {0xC8}, Text(" here.")}));
  const std::string out = dir_ / "out";
  // The second run finds the first one's copies in place and needs --force to write them again.
  // The manifest must grow by the second run's records and keep the first's.
  for (int run = 0; run < 2; ++run) {
    // On one thread: the records come as the copies are made.
    const ProcessResult r = Scan({"--no-reader", "-j1", "-r", in_, "--repair-into", out, "--force"});
    // Both runs end with 1: the repairs go into copies, so the sources are as damaged the second
    // time as the first.
    EXPECT_EQ(r.exit_code, 1) << r.err;
  }
  const Bytes manifest = ReadFile(out + "/tova-manifest.jsonl");
  // The checksums are compared after both runs, so a record of the first run is held against the
  // copy the second run wrote. That passes only because the same source gives the same bytes each
  // time. A fixity record has no written side, so only its source is read.
  const ProcessResult checked = Python(R"(
import hashlib, json, os, socket, sys
uri = 'http://id.loc.gov/vocabulary/preservation/eventType/'
for line in sys.stdin:
    e = json.loads(line)
    assert e['run']['folder'] == os.getcwd() and e['run']['host'] == socket.gethostname(), e['run']
    assert e['run']['started'].endswith('Z') and e['time'].endswith('Z') and e['tova_version']
    assert [a['name'] for a in e['agents']] == ['tova-scan'], 'no reader took part: ' + str(e['agents'])
    sides = ('source', 'written') if e['kind'] == 'repair' else ('source',)
    for side in sides:
        data = open(e[side], 'rb').read()
        assert hashlib.sha256(data).hexdigest() == e[side + '_sha256'], side
        assert len(data) == e[side + '_size'], side
    types = [(v['type'][len(uri):], v['object'], v['outcome']) for v in e['events']]
    if e['kind'] == 'fixity':
        assert types == [('fix', 'source', 'success')], types
        print('fixity', os.path.basename(e['source']))
        continue
    assert e['kind'] == 'repair' and e['way'] == 'ordinary'
    assert types == [('rec', 'written', 'success'), ('val', 'source', 'fail'), ('val', 'written', 'success'),
                     ('mes', 'source and written', 'success')], types
    assert e['command'].startswith('tova ') and e['written'] in e['command']
    print(os.path.basename(e['written']))
)", std::string(manifest.begin(), manifest.end()));
  // Each run records its copies, then the sources' checksums taken again.
  EXPECT_EQ(checked.out,
            "one.wp\ntwo.wp\nfixity one.wp\nfixity two.wp\none.wp\ntwo.wp\nfixity one.wp\nfixity two.wp\n")
      << checked.err;
  // A later scan of the folder passes over the manifest.
  const ProcessResult again = Scan({"--no-reader", "-r", out});
  // The folder holds three files by then: the two copies, now without damage, and the manifest,
  // which must not be counted.
  EXPECT_EQ(again.err.rfind("2 files: 2 with no damage found", 0), 0u) << again.err;
}

TEST_F(ArchiveTest, ListsOfFilesOnlyTheDamagedNamesTwiceAndFolders) {
  const std::string sound = Put("sound.wp", IndexedDocument(Text("sound.")));
  const std::string odd = Put("with\nline end.wp", Cat({Header(16), Text("damaged"), {0xC8}}));
  // NUL-separated names, as find -print0 writes them, one of them twice.
  const std::string list = sound + '\0' + odd + '\0' + odd + '\0';
  ProcessResult r = Scan({"--no-reader", "--files-from", "-", "-0"}, list);
  // One line for the sound file and two for the damaged one. The line end in its name must be
  // written escaped, or there would be four, and naming it twice must add nothing.
  EXPECT_EQ(Lines(r.out).size(), 3u) << "a line each, and a line for the command: " << r.out;
  EXPECT_EQ(r.err.rfind("2 files: ", 0), 0u) << r.err;
  r = Scan({"--no-reader", "--only-damaged", "--files-from", "-", "-0"}, list);
  EXPECT_EQ(r.out.find("sound.wp"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("line end.wp"), std::string::npos) << r.out;
  // A file named twice on the command line, by two names; a folder without -r.
  r = Scan({"--no-reader", sound, in_ + "/./sound.wp", in_});
  EXPECT_EQ(Lines(r.out).size(), 1u) << r.out;
  EXPECT_NE(r.err.find("tova-scan: " + in_ + ": a folder, not scanned (-r scans the files in it)"), std::string::npos)
      << r.err;
  // The folder that was passed over decides the exit code, although the one file scanned has no
  // damage.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("1 file: 1 with no damage found"), std::string::npos) << "the folder is no file" << r.err;
}

// The form the README gives for an archive split into shards: every file
// once, the JSON Lines of the shards whole.
TEST_F(ArchiveTest, ShardsOfAListMergeIntoOneReport) {
  if (::access("/usr/bin/parallel", X_OK) != 0) GTEST_SKIP() << "no GNU parallel";
  // The numbers run from 100 to 139, so the names are all of one length.
  for (int k = 0; k < 40; ++k) {
    Put("doc" + std::to_string(100 + k) + ".wp", IndexedDocument(Text("letter " + std::to_string(k))));
  }
  // Blocks of 200 bytes make sure the list is split: each entry takes 11 bytes for "/doc100.wp"
  // and its NUL even without the folder, at least 440 for the 40 files. Ending records at the NUL
  // keeps a name from being cut between two shards.
  const ProcessResult r = RunProcess(
      {"/bin/sh", "-c",
       "find " + ShellQuote(in_) + " -name '*.wp' -print0 | parallel --will-cite --pipe --recend '\\0' --block 200 " +
           "-j 4 " + ShellQuote(ScanBinary()) + " --no-progress --no-reader --files-from - -0 --json"});
  std::vector<std::string> files;
  for (const std::string& line : Lines(r.out)) {
    // A record broken into by another shard's output would leave a line that does not begin like
    // this.
    ASSERT_EQ(line.rfind("{\"schema\":2,\"file\":\"", 0), 0u) << line;
    files.push_back(line.substr(22, line.find('"', 22) - 22));
  }
  // The shards finish in no fixed order, and std::unique compares only neighbours. With the count
  // of 40, finding no equal pair means that every file was reported once.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files.size(), 40u);
  EXPECT_EQ(std::unique(files.begin(), files.end()), files.end());
  // Each shard writes its own summary to standard error, so a single line there would mean that
  // nothing had been split.
  EXPECT_GT(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "more than one shard: " << r.err;
}

// The text and the ODT of a real document, each what the reader reads of it.
TEST_F(ArchiveTest, TextAndOdtHandOverTheReadersDocument) {
  if (CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  if (!HavePython()) GTEST_SKIP() << "no python3";
  if (::access("/usr/bin/wpd2text", X_OK) != 0) GTEST_SKIP() << "no wpd2text";
  const Bytes original = ReadFile(CorpusDir() + "/tika-wp50.wp");
  Put("sound.wp", original);
  // Only this copy is damaged. Its text and ODT are held to the same expectations as those of the
  // sound copy.
  Put("zeroed.wp", Damage(original, DamageClass::kHeaderZeroed, 3).bytes);
  const std::string text = dir_ / "text";
  const std::string odt = dir_ / "odt";
  // Runs without --no-reader, unlike most scans here, since the text and the ODT are what the
  // reader gives.
  const ProcessResult r = Scan({"-r", in_, "--text-into", text, "--odt-into", odt});
  EXPECT_NE(r.err.find("2 texts written; 2 ODT written"), std::string::npos) << r.err;
  // The yardstick is wpd2text run directly on the undamaged corpus file, without the scanner in
  // between.
  const ProcessResult expected = RunProcess({"/usr/bin/wpd2text", CorpusDir() + "/tika-wp50.wp"});
  size_t lucid = 0;
  for (size_t at = 0; (at = expected.out.find("Lucid", at)) != std::string::npos; ++at) ++lucid;
  // Guards the comparison below: with a count of 0, an ODT that had lost its words would pass too.
  ASSERT_GT(lucid, 3u);
  for (const char* name : {"sound.wp", "zeroed.wp"}) {
    SCOPED_TRACE(name);
    // The new ending is added to the whole name, giving sound.wp.txt, so the source's own ending
    // stays visible.
    const Bytes got = ReadFile(text + "/" + name + ".txt");
    EXPECT_EQ(std::string(got.begin(), got.end()), expected.out) << "the repaired one's text is the original's";
    // The ODT is a ZIP whose content.xml holds the document's words.
    const ProcessResult content = Python(
        "import zipfile,sys,re\nz=zipfile.ZipFile(sys.argv[1]) if len(sys.argv)>1 else None\n"
        "z=zipfile.ZipFile('" + odt + "/" + name + ".odt')\n"
        "assert z.namelist()[0]=='mimetype' and z.read('mimetype')==b'application/vnd.oasis.opendocument.text'\n"
        "x=z.read('content.xml').decode()\nprint(re.sub('<[^>]*>',' ',x).count('Lucid'))");
    // Tags were replaced by spaces, not by nothing, so that words of neighbouring elements do not
    // join. The count must be the same for both documents, as both hold the original's words.
    EXPECT_EQ(content.out, std::to_string(lucid) + "\n") << content.err;
  }
  // Into the manifest of each folder, with the way the document was had.
  const Bytes manifest = ReadFile(text + "/tova-manifest.jsonl");
  const std::string lines(manifest.begin(), manifest.end());
  EXPECT_NE(lines.find("\"kind\":\"text\""), std::string::npos);
  EXPECT_NE(lines.find("\"way\":\"as-is\""), std::string::npos);
  // The start belongs to this corpus document: with the header zeroed, the scan has to find where
  // the text begins. Another document here would need another number.
  EXPECT_NE(lines.find("\"way\":\"drastic\",\"start\":7083"), std::string::npos) << lines;
  // Nothing is replaced without --force.
  const ProcessResult again = Scan({"-r", in_, "--text-into", text});
  // The texts of the first scan are still in the folder, so without --force this one writes none.
  EXPECT_NE(again.err.find("0 texts written"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace tova::test
