/*
 * Words the refusal of a combine and puts the document and its map on disk. The document is placed
 * first and the map only once that has worked, both through PlaceFile with the same force and
 * guard. Each writer sets the output's hash in files from the result's bytes, so the map can also
 * be written by itself.
 */
#include "scan/combine/combined_output.h"

#include "util/sha256.h"
#include "util/shell_words.h"
#include "util/text.h"

namespace tova::scan {

namespace {

std::string Names(const CombineFiles& files, const std::vector<int>& copies) {
  std::string text;
  for (size_t k = 0; k < copies.size(); ++k) {
    // Three names come out as "A, B and C", two as "A and B".
    if (k > 0) text += k + 1 == copies.size() ? " and " : ", ";
    text += QuotedName(files.copies[static_cast<size_t>(copies[k])].path);
  }
  return text;
}

std::string KinshipText(const Kinship& k) {
  switch (k.verdict) {
    case KinshipVerdict::kNoSharedText:
      return "they hold no text in common";
    case KinshipVerdict::kTextDiffers:
      return "their texts differ in " + GroupedNumberText(k.differing) + " bytes where both scan sound";
    case KinshipVerdict::kPrefixDiffers:
      return "their prefixes differ where both scan sound";
    case KinshipVerdict::kCopies:
      break;
  }
  return "they are copies";
}

}  // namespace

std::string CombinedMapName(const std::string& output) { return output + ".map"; }

std::string CombineRefusalText(const CombineResult& r, const CombineFiles& files) {
  switch (r.refusal) {
    case CombineRefusal::kTooFew:
      return "at least two copies are needed";
    case CombineRefusal::kNotWp5:
      return Names(files, r.refused) + " is no WP5 document: nothing in it says so";
    case CombineRefusal::kLocked:
      return Names(files, r.refused) + " is locked: TOVA cannot process locked files";
    // The one refusal that needs the kinship; its text is built after the switch.
    case CombineRefusal::kNotCopies:
      break;
    case CombineRefusal::kNone:
      return "";
  }
  const std::string why = KinshipText(r.kinship) + " (versions of a document are not damage)";
  // All are refused. With two copies the one verdict tells everything; with more, r holds the
  // verdict on a single pair, so no reason is given for the set.
  if (r.refused.size() == files.copies.size()) {
    return files.copies.size() == 2 ? Names(files, r.refused) + " are not copies of one document: " + why
                                    : "no two of " + Names(files, r.refused) + " are copies of one document";
  }
  // kinship_with is set whenever copies are refused as unlike, so it is a valid index. The reason
  // is that of the first refused copy, even where several are named.
  return Names(files, r.refused) + (r.refused.size() == 1 ? " is" : " are") + " no copy of " +
         Names(files, {r.kinship_with}) + ": " + why;
}

CombinedWritten WriteCombined(const CombineResult& result, CombineFiles& files, bool force, CopyGuard& guard,
                              const Recorder& record) {
  files.output_sha256 = Sha256Of(result.bytes.data(), result.bytes.size());
  CombinedWritten written;
  Content document;
  document.bytes = result.bytes;
  written.document = PlaceFile(files.output, files.copies.front().path, force, &guard, document, record);
  // Without this test a map could be left describing a document that was never placed.
  if (written.document.outcome == RepairOutcome::kRepaired) written.map = WriteCombinedMap(result, files, force, guard);
  return written;
}

Written WriteCombinedMap(const CombineResult& result, CombineFiles& files, bool force, CopyGuard& guard) {
  files.output_sha256 = Sha256Of(result.bytes.data(), result.bytes.size());
  const std::string text = MapText(result, files);
  Content map;
  // The span only views text, which therefore has to live until PlaceFile returns.
  map.bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return PlaceFile(files.map, files.copies.front().path, force, &guard, map);
}

}  // namespace tova::scan
