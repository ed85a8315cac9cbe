/*
 * Sorts the files signed during a scan into groups of copies and, where a repair folder is set,
 * writes one combined document for each group that can be combined. Only signatures are kept from
 * the scan, so a file's bytes are read again when needed and checked against its signature before
 * they are combined. GroupAndCombine fills in the group reports on the calling thread, then shares
 * the groups out to the run's workers, where each item writes only to its own elements.
 * CombineGroup takes one group through reading, combining, placing and recording, and sets its
 * outcome.
 */
#include "scan/run/copy_grouping.h"

#include "scan/combine/combine.h"
#include "scan/combine/combined_output.h"
#include "scan/report/manifest_entries.h"
#include "scan/run/ordered_pool.h"
#include "util/folder.h"
#include "util/sha256.h"
#include "util/shell_words.h"

namespace tova::scan {

namespace {

// The files of a group the combine is given at most: the first of each of
// their bytes. Every copy weighs each other one, so a group of thousands
// of copies (an archive of backups) is combined from its first few.
constexpr size_t kMostCombined = 8;

// A file read again, whole: false where it cannot be.
bool ReadAgain(const Listing& listing, Worker& worker, std::vector<uint8_t>& bytes) {
  const Result<int> fd = worker.opener.Open(listing.place());
  if (!fd.ok()) return false;
  FileFacts facts;
  const Result<WholeRead> read = ReadWholeFile(*fd, kReadWhole, bytes, facts);
  // A read may succeed without bringing the file, as with kTooLarge, so the value is asked for
  // besides ok().
  return read.ok() && *read == WholeRead::kRead;
}

// Runs work on every thread of the run. A thread of the pool must not
// throw: an item whose work does (no memory for it) is left as it was, and
// the work says what that means.
OnWorkers OnTheRunsWorkers(const GroupingRun& run) {
  // The function returned refers to run, so it must not outlive it.
  return [&run](size_t count, const std::function<void(size_t, int)>& work) {
    const int jobs = static_cast<int>(run.workers.size());
    const auto guarded = [&work](size_t k, int worker) {
      try {
        work(k, worker);
      } catch (const std::exception&) {
      }
    };
    // The two empty callbacks mean that nothing is done per item outside the work itself: results
    // go straight to the place each item's number gives.
    RunInOrder(count, jobs, 64 * static_cast<size_t>(jobs), guarded, [](size_t) {}, [](size_t) {});
  };
}

std::string CombineCommand(std::vector<std::string> copies, const std::string& output) {
  copies.insert(copies.end(), {"-o", output});
  return ShellCommand("tova-scan combine", copies);
}

// The first file of each of the group's bytes, up to kMostCombined.
std::vector<size_t> CombinedOf(const SignedFiles& files, const std::vector<size_t>& members) {
  std::vector<size_t> taken;
  for (size_t m : members) {
    if (taken.size() == kMostCombined) break;
    const CopySignature& s = files.signatures[m];
    bool seen = false;
    for (size_t t : taken) {
      // Hash and size must both agree. Members with the contents A, A, B, A, C give the first,
      // third and fifth.
      seen = seen || (files.signatures[t].content == s.content && files.signatures[t].size == s.size);
    }
    if (!seen) taken.push_back(m);
  }
  return taken;
}

// The group combined and written, as the report tells of it; its sources
// where it was written.
void CombineGroup(const SignedFiles& files, const std::vector<size_t>& combined, const GroupingRun& run,
                  Worker& worker, CopyGroupReport& group, std::vector<GroupSource>& sources) {
  std::vector<std::vector<uint8_t>> bytes(combined.size());
  CombineFiles named;
  std::vector<ManifestSource> recorded;
  std::vector<GroupSource> read;
  std::vector<Listing> listings;
  for (size_t k = 0; k < combined.size(); ++k) {
    const Listing listing = run.listing(files.index[combined[k]]);
    const CopySignature& signature = files.signatures[combined[k]];
    // The group was found from the signatures, so bytes that no longer match would not belong to
    // it on that evidence. One such file fails the whole group; it is not combined from the rest.
    if (!ReadAgain(listing, worker, bytes[k]) || !StillSigned(bytes[k], signature)) {
      group.outcome = GroupCombineOutcome::kFailed;
      group.reason = QuotedName(listing.path) + " cannot be read again as it was scanned";
      return;
    }
    // Hashed while the bytes are still here, since Combine takes them over. The lists filled below
    // keep one order, the k-th entry of each being the same source.
    const std::string sha256 = Sha256Of(bytes[k].data(), bytes[k].size());
    named.copies.push_back({listing.path, signature.size, sha256});
    recorded.push_back({listing.path, sha256, signature.size});
    read.push_back({listing.place(), sha256, signature.size});
    listings.push_back(listing);
  }
  const Listing& first = listings.front();
  named.output = JoinPath(run.options.CopiesFolder(), CombinedName(first.relative));
  named.map = CombinedMapName(named.output);
  std::vector<std::string> paths;
  for (const CopyFacts& c : named.copies) paths.push_back(c.path);
  group.command = CombineCommand(paths, named.output);
  // The same command as separate words for the combine's files, where group.command is one shell
  // line for the report and the manifest.
  named.command_line = {"tova-scan", "combine"};
  named.command_line.insert(named.command_line.end(), paths.begin(), paths.end());
  named.command_line.insert(named.command_line.end(), {"-o", named.output});

  const CombineResult result = Combine(std::move(bytes), worker.reader.get(), worker.buffers);
  if (result.refused_any() || result.bytes.empty()) {
    // Refused, not failed: the sources were read, but they do not combine or give no document.
    group.outcome = GroupCombineOutcome::kRefused;
    group.reason = result.refused_any() ? CombineRefusalText(result, named)
                                        : "no copy, nor what they combine, gives a document to write";
    return;
  }
  // Called by the writing code with the document placed. Without manifests there is nothing to
  // append, and it returns the empty string.
  const Recorder record = [&](const Written& placed) -> std::string {
    if (run.manifests == nullptr) return "";
    return run.manifests->Append(run.options.repair_into, CombinedRecord(recorded, placed, result.scan, group.command));
  };
  CombinedWritten written;
  // An earlier run's document is looked up by the path and hash of the first source and by the
  // output name. Where it is found, the document is not written again and only its map is left to
  // see to below.
  if (std::optional<Written> ours = ResumedCopy(run.resumed, ManifestKind::kCombined, recorded.front().path,
                                                recorded.front().sha256, named.output)) {
    written.document = std::move(*ours);
  } else {
    written = WriteCombined(result, named, run.options.force, run.guard, record);
    TakeOverUnchanged(run.resumed, named.output, written.document, result.bytes, record);
  }
  if (written.document.outcome == RepairOutcome::kRepaired && written.map.outcome == RepairOutcome::kNotAsked) {
    // The document is the run resumed's: its map too, where it is there as
    // it would be written.
    written.map = WriteCombinedMap(result, named, run.options.force, run.guard);
    if (written.map.skip == SkipReason::kUnchanged) written.map.outcome = RepairOutcome::kRepaired;
  }
  group.damage_remains = result.damage_remains();
  // The document's trouble is told ahead of the map's, whose reason counts only once the document
  // is in place.
  const Written& failed = written.document.outcome != RepairOutcome::kRepaired ? written.document : written.map;
  if (written.whole()) {
    group.outcome = GroupCombineOutcome::kWritten;
    group.document = written.document;
    group.map = named.map;
    // Clears the "out of memory" that GroupAndCombine set in advance.
    group.reason.clear();
    // Handed over only here, so a group that was not written adds no sources to the final check.
    sources = std::move(read);
    return;
  }
  group.outcome =
      failed.outcome == RepairOutcome::kSkipped ? GroupCombineOutcome::kSkipped : GroupCombineOutcome::kFailed;
  group.skip = failed.skip;
  group.reason = failed.reason;
}

}  // namespace

// A signature needs the whole file: StillSigned later holds it against the file read again in
// full.
std::optional<CopySignature> SignScanned(const FileReport& report, const HeldBytes& held) {
  if (!held.whole || report.unreadable()) return std::nullopt;
  return SignCopy(held.bytes, report.findings);
}

// A dot counts as the start of an extension only within the last name and not as its first
// character. "a.b/memo" becomes "a.b/memo.combined" and "1991/.memo" becomes
// "1991/.memo.combined".
std::string CombinedName(const std::string& relative) {
  const size_t slash = relative.find_last_of('/');
  const size_t dot = relative.find_last_of('.');
  const bool extension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  if (!extension) return relative + ".combined";
  return relative.substr(0, dot) + ".combined" + relative.substr(dot);
}

GroupsFound GroupAndCombine(const SignedFiles& files, const GroupingRun& run) {
  // Here k is a place among the signed files, and files.index turns it into the run's own number:
  // with files 0, 3 and 7 signed, k = 1 reads file 3. The members of the groups are places of the
  // same kind.
  const ReadSigned read = [&](size_t k, int worker, std::vector<uint8_t>& bytes) {
    return ReadAgain(run.listing(files.index[k]), *run.workers[static_cast<size_t>(worker)], bytes);
  };
  const std::vector<std::vector<size_t>> groups =
      GroupCopies(files.signatures, read, static_cast<int>(run.workers.size()), OnTheRunsWorkers(run),
                  [&run](int worker) -> repair::StreamBuffers& {
                    return run.workers[static_cast<size_t>(worker)]->buffers;
                  });

  GroupsFound found;
  // Sized before the workers start, as is sources, so no element moves while several threads write
  // to their own.
  found.groups.resize(groups.size());
  std::vector<std::vector<GroupSource>> sources(groups.size());
  const bool combining = !run.options.repair_into.empty();
  std::vector<std::vector<size_t>> combined(groups.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    CopyGroupReport& group = found.groups[g];
    group.number = static_cast<int>(g + 1);
    for (size_t m : groups[g]) group.members.push_back(run.listing(files.index[m]).path);
    combined[g] = CombinedOf(files, groups[g]);
    group.combined_of = combined[g].size();
    std::vector<std::string> paths;
    for (size_t m : combined[g]) paths.push_back(run.listing(files.index[m]).path);
    // There is no output name yet, so COMBINED stands in its place. CombineGroup puts in the real
    // name once it has read the sources again.
    group.command = CombineCommand(paths, "COMBINED");
  }
  if (combining) {
    OnTheRunsWorkers(run)(groups.size(), [&](size_t g, int worker) {
      // One entry left means that all members have the same hash and size, so there is nothing to
      // combine.
      if (combined[g].size() < 2) {
        found.groups[g].outcome = GroupCombineOutcome::kIdentical;
        return;
      }
      // Failed, unless the combine comes to an end.
      found.groups[g].outcome = GroupCombineOutcome::kFailed;
      // Set beforehand because the guard in OnTheRunsWorkers swallows exceptions: one thrown while
      // combining leaves this reason for the report, while each ordinary return from CombineGroup
      // replaces or clears it.
      found.groups[g].reason = "out of memory";
      CombineGroup(files, combined[g], run, *run.workers[static_cast<size_t>(worker)], found.groups[g], sources[g]);
    });
  }
  // Joined in group order after the parallel part, so the list does not depend on which thread
  // finished first.
  for (std::vector<GroupSource>& s : sources) found.sources.insert(found.sources.end(), s.begin(), s.end());
  return found;
}

}  // namespace tova::scan
