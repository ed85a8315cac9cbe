/*
 * Walks a folder, takes the checksum of its files and writes the tag files that make it a BagIt
 * bag. MakeBag gathers the payload, writes three tag files from it, then walks the folder again
 * for the tag manifest; that second walk must follow the writing, since it takes the checksums of
 * the files just written. Trouble travels as a string, "" for none, and the first one ends the
 * work, leaving the tag files already written in place.
 */
#include "scan/copies/bag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "util/fatal.h"
#include "util/folder.h"
#include "util/output_file.h"
#include "util/sha256.h"
#include "util/shell_words.h"
#include "util/text.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

constexpr const char* kPayloadFolder = "data";
constexpr const char* kTagManifest = "tagmanifest-sha256.txt";

// A file of the bag: its path below the bag's folder, its checksum, its size.
struct BaggedFile {
  std::string path;
  std::string sha256;
  int64_t size = 0;
};

// The checksum and size of a regular file: "" or why they cannot be had.
std::string Checksum(const std::string& path, BaggedFile& file) {
  // O_NOFOLLOW makes the open fail on a symbolic link, so a file replaced by a link after Gather
  // looked at it is not followed out of the bag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return "cannot read " + QuotedName(path) + ": " + std::strerror(errno);
  struct stat st;
  // Size and checksum come from the same descriptor, so both describe one file even if its name
  // moves to another meanwhile. An empty checksum stands for a failure of either call.
  file.sha256 = ::fstat(fd, &st) == 0 ? Sha256OfDescriptor(fd) : "";
  // Kept before close, which may set errno itself.
  const int error = errno;
  ::close(fd);
  if (file.sha256.empty()) return "cannot read " + QuotedName(path) + ": " + std::strerror(error);
  file.size = static_cast<int64_t>(st.st_size);
  return "";
}

// The files below relative (a folder of the bag, "" for its top), their
// paths in byte order; with skip_payload, not those of data/ nor the tag
// manifest, which the tag manifest does not list.
std::string Gather(const std::string& bag, const std::string& relative, bool skip_payload,
                   std::vector<BaggedFile>& files) {
  const std::string folder = relative.empty() ? bag : JoinPath(bag, relative);
  Result<std::vector<FolderEntry>> read = ReadFolder(folder);
  if (!read.ok()) return "cannot read the folder " + QuotedName(folder) + ": " + read.failure().message;
  std::vector<FolderEntry> entries = read.TakeValue();
  std::sort(entries.begin(), entries.end());
  for (const FolderEntry& entry : entries) {
    const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
    // Compares the whole relative path, so just the top-level entries are passed over: notes/data
    // is still listed. The calls for subfolders pass false for the same reason.
    if (skip_payload && (path == kPayloadFolder || path == kTagManifest)) continue;
    const std::string full = JoinPath(bag, path);
    if (!IsUtf8(path)) return QuotedName(full) + " has a name that is not UTF-8, which a bag's manifest cannot hold";
    struct stat facts {};
    // lstat does not follow links, so a symbolic link is neither a folder nor a regular file here
    // and ends in the refusal below.
    if (::lstat(full.c_str(), &facts) != 0) return "cannot look at " + QuotedName(full) + ": " + std::strerror(errno);
    if (S_ISDIR(facts.st_mode)) {
      if (const std::string trouble = Gather(bag, path, false, files); !trouble.empty()) return trouble;
    } else if (S_ISREG(facts.st_mode)) {
      BaggedFile file{path, "", 0};
      if (const std::string trouble = Checksum(full, file); !trouble.empty()) return trouble;
      files.push_back(std::move(file));
    } else {
      return QuotedName(full) + " is no regular file, which a bag holds";
    }
  }
  return "";
}

// One line for each file: checksum, two spaces, escaped path. No files give an empty text, which
// is still written as the payload manifest.
std::string ManifestText(const std::vector<BaggedFile>& files) {
  std::string text;
  for (const BaggedFile& f : files) text += f.sha256 + "  " + BagManifestPath(f.path) + "\n";
  return text;
}

// A tag file written whole: "" or why not.
std::string WriteTagFile(const std::string& bag, const std::string& name, const std::string& text) {
  const std::string path = JoinPath(bag, name);
  OutputFile file;
  if (const Status created = file.Create(path, OutputFile::Places::kRegularFileOnly); !created.ok()) {
    return "cannot write " + QuotedName(path) + ": " + created.failure().message;
  }
  try {
    file.Write(text.data(), text.size());
    file.Finish();
  } catch (const IoFailure& failure) {
    // Drops the unfinished output, then reports the failure in words, so that an I/O exception
    // does not leave MakeBag.
    file.Discard();
    return failure.Report();
  }
  return "";
}

std::string UtcDate(int64_t seconds) { return UtcText(seconds, "%Y-%m-%d"); }

}  // namespace

BagInfo RunBagInfo(const std::vector<std::string>& arguments) {
  BagInfo info;
  info.external_description = ShellCommand("tova-scan", arguments);
  info.bagging_time = static_cast<int64_t>(std::time(nullptr));
  return info;
}

// The percent sign is escaped as well, or two names could be written alike: a name with a real
// line feed, a LF b, becomes a%0Ab, while a name spelled a%0Ab becomes a%250Ab.
std::string BagManifestPath(std::string_view path) {
  std::string written;
  for (const char c : path) {
    if (c == '\n') {
      written += "%0A";
    } else if (c == '\r') {
      written += "%0D";
    } else if (c == '%') {
      written += "%25";
    } else {
      written += c;
    }
  }
  return written;
}

std::string MakeBag(const std::string& folder, const BagInfo& info) {
  // A run that wrote no copy makes a bag with no payload.
  std::error_code made;
  // A data folder that is there already is no error; only the error code tells failure, as the
  // returned bool is false in that case too.
  std::filesystem::create_directories(JoinPath(folder, kPayloadFolder), made);
  if (made) return "the bag was not made: cannot make " + QuotedName(JoinPath(folder, kPayloadFolder)) + ": " + made.message();
  std::vector<BaggedFile> payload;
  if (const std::string trouble = Gather(folder, kPayloadFolder, false, payload); !trouble.empty()) {
    return "the bag was not made: " + trouble;
  }
  // The sum is the first half of Payload-Oxum and the number of files the second: two files of 100
  // and 250 bytes give 350.2.
  int64_t octets = 0;
  for (const BaggedFile& f : payload) octets += f.size;
  // The value of a tag is one line: a control character is escaped, as
  // the shell would quote it.
  const std::string bag_info = "Payload-Oxum: " + std::to_string(octets) + "." + std::to_string(payload.size()) +
                               "\nBagging-Date: " + UtcDate(info.bagging_time) +
                               "\nExternal-Description: " + ShownName(info.external_description) + "\n";
  const std::pair<const char*, std::string> tag_files[] = {
      {"bagit.txt", "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n"},
      {"manifest-sha256.txt", ManifestText(payload)},
      {"bag-info.txt", bag_info},
  };
  for (const auto& [name, text] : tag_files) {
    if (const std::string trouble = WriteTagFile(folder, name, text); !trouble.empty()) {
      return "the bag was not made: " + trouble;
    }
  }
  // This list holds the three files just written and other files outside data/. The tag manifest
  // is left out because it cannot hold its own checksum.
  std::vector<BaggedFile> tags;
  if (const std::string trouble = Gather(folder, "", true, tags); !trouble.empty()) {
    return "the bag was not made: " + trouble;
  }
  // Must stay the last write: a tag file changed or added after it would no longer agree with the
  // manifest.
  if (const std::string trouble = WriteTagFile(folder, kTagManifest, ManifestText(tags)); !trouble.empty()) {
    return "the bag was not made: " + trouble;
  }
  return "";
}

}  // namespace tova::scan
