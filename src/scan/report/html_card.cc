/*
 * Builds the HTML of one file's card by appending to a single string in a fixed order: heading,
 * facts, warnings, repairs, candidates weighed and the two readings. The sections after the facts
 * each write nothing when they have nothing to show, so no empty table appears. Helpers come in
 * two kinds: some return plain text, which Facts::Text escapes, and others return finished markup,
 * such as CopyText, which goes through Facts::Markup unchanged. Passing one kind where the other
 * belongs would escape text twice or not at all.
 */
#include "scan/report/html_card.h"

#include "scan/analysis/repair_plan.h"
#include "scan/reader/word_count.h"
#include "scan/report/html_facets.h"
#include "scan/report/html_links.h"
#include "scan/report/html_text.h"
#include "util/text.h"

namespace tova::scan {

namespace {

// Every hyphen becomes a blank, so "not-well-formed" reads "not well formed".
std::string Spaced(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (c == '-') c = ' ';
  }
  return text;
}

// A verdict that is not listed falls through to its own name with blanks for hyphens, so a new one
// still shows, if less clearly. An empty verdict would give empty text.
std::string HeaderText(const std::string& verdict) {
  if (verdict == "wp5") return "a WP5 header";
  if (verdict == "not-wp5") return "not a WP5 header";
  if (verdict == "locked") return "a locked (password protected) WP5 document";
  if (verdict == "pointer-negative") return "a WP5 header whose document pointer is negative";
  if (verdict == "pointer-past-end") return "a WP5 header whose document pointer lies past the end of the text";
  if (verdict == "pointer-below-16") return "a WP5 header whose document pointer lies inside the header";
  if (verdict == "unreadable") return "the file could not be read";
  return Spaced(verdict);
}

// The recorded way is a string, looked up by name first; one that RepairWayNamed does not know is
// shown as it was recorded, with blanks for hyphens.
std::string WayText(const std::string& way) {
  if (const std::optional<RepairWay> named = RepairWayNamed(way)) return std::string(RepairWayText(*named));
  return Spaced(way);
}

std::string Number(int64_t n) { return GroupedNumberText(n); }

// Only exactly 1 takes the singular, so 0 gives "0 words".
std::string Counted(int64_t n, const char* one, const char* many) { return Number(n) + " " + (n == 1 ? one : many); }

// The rows of the card's list of facts; a fact with no value is left out.
class Facts {
 public:
  // The opening tag is written here and the closing one by the destructor, so the object's scope
  // bounds the list. Anything added to the same string while it lives lands inside the list.
  explicit Facts(std::string& out) : out_(out) { out_ += "<dl class=\"facts\">\n"; }
  ~Facts() { out_ += "</dl>\n"; }
  // A copy would write a second closing tag when it is destroyed.
  Facts(const Facts&) = delete;
  Facts& operator=(const Facts&) = delete;

  // The emptiness test here is what lets callers pass a fact without first checking whether it has
  // a value.
  void Text(std::string_view term, std::string_view value) {
    if (value.empty()) return;
    Markup(term, Html(value));
  }
  // The term is escaped but the value is not: the caller must hand over finished HTML.
  void Markup(std::string_view term, const std::string& html) {
    if (html.empty()) return;
    out_ += "<dt>";
    AppendHtml(out_, term);
    out_ += "</dt><dd>" + html + "</dd>\n";
  }

 private:
  // Held by reference, so the string must outlive this object, whose destructor still writes to
  // it.
  std::string& out_;
};

std::string Code(std::string_view text) { return "<code>" + Html(text) + "</code>"; }

// Only an unset value gives empty text and so drops out of the list; an offset of 0 is a real
// value and is shown.
std::string OffsetText(const std::optional<int64_t>& value) {
  if (!value) return "";
  return Number(*value) + " (" + HexOffset(*value) + " hex)";
}

// Returns markup, empty when no repair was run or no outcome recorded, which leaves the row out.
std::string CopyText(const PageRecord& r, const LinkPlaces& places) {
  if (!r.repair_run || r.outcome == RecordedOutcome::kNone) return "";
  std::string html;
  // A link needs both the repaired outcome and a path; with either lacking, the outcome's name is
  // shown instead. The reason is added after both forms.
  if (r.outcome == RecordedOutcome::kRepaired && !r.repaired_to.empty()) {
    html = FileLink(r.repaired_to, places);
    if (!r.copy_status.empty()) html += ", scanned again: " + Html(r.copy_status);
  } else {
    html = Html(RecordedOutcomeName(r.outcome));
  }
  if (!r.repair_reason.empty()) html += ": " + Html(r.repair_reason);
  return html;
}

// Returns markup with one line for each export, parted by line breaks inside a single fact.
std::string ExportsText(const PageRecord& r, const LinkPlaces& places) {
  std::string html;
  for (const RecordedExport& e : r.exports) {
    if (!html.empty()) html += "<br>";
    html += Html(e.kind == "odt" ? "ODT" : e.kind) + ": ";
    if (e.outcome == "repaired" && !e.path.empty()) {
      html += FileLink(e.path, places);
    } else {
      // An export recorded without an outcome is shown as "not written", not as a blank after the
      // colon.
      html += Html(e.outcome.empty() ? "not written" : e.outcome);
    }
    if (!e.reason.empty()) html += " (" + Html(e.reason) + ")";
  }
  return html;
}

std::string RepairsText(const PageRecord& r) {
  // A file cut short gets its line even without repairs: it then starts with "0 repairs" and ends
  // with the note on the cut.
  if (r.repair_count == 0 && !r.cut_short) return "";
  std::string text = Number(r.repair_count) + (r.repair_count == 1 ? " repair" : " repairs");
  text += ", " + Number(r.bytes_dropped) + " bytes dropped, " + Number(r.bytes_added) + " added";
  if (r.cut_short) text += "; the file ends inside a code of its text";
  return text;
}

void AppendFacts(std::string& out, const PageRecord& r, const LinkPlaces& places) {
  // Lives until the function returns, which is when the list is closed; the tables that AppendCard
  // adds next therefore come after it.
  Facts facts(out);
  facts.Text("What was done", FileActionLabel(ActionOf(r)));
  facts.Text("Why", r.reason);
  // Without a recommendation there is no decision, so decided_by is left out even if it is filled.
  if (r.recommendation == RecordedAdvice::kNone) {
    // Nothing was decided.
  } else if (r.decided_by == "reader") {
    facts.Text("Decided by", "the reader (libwpd)");
  } else if (r.decided_by == "evidence") {
    facts.Text("Decided by", "the evidence in the file");
  } else {
    facts.Text("Decided by", r.decided_by);
  }
  facts.Text("Hint", r.hint);
  facts.Markup("Copy", CopyText(r, places));
  facts.Markup("Exports", ExportsText(r, places));
  if (!r.command.empty()) facts.Markup("The command that repeats it", Code(r.command));
  if (!r.puid.empty()) {
    std::string format = r.puid + ", " + r.format_name + (r.format_version.empty() ? "" : " " + r.format_version);
    if (!r.basis.empty()) format += ", by " + r.basis;
    facts.Text("Format", format);
  }
  // Size is optional: an empty file shows "0 bytes", while an unset size gives no row.
  if (r.size) facts.Text("Size", Number(*r.size) + (*r.size == 1 ? " byte" : " bytes"));
  if (!r.sha256.empty()) facts.Markup("SHA-256", Code(r.sha256));
  facts.Text("Modified", r.modified);
  if (!r.header.empty()) facts.Text("Header", HeaderText(r.header));
  // Only a header kind that tells something is shown; "none" and "sound" are passed over like an
  // empty one.
  if (!r.header_kind.empty() && r.header_kind != "none" && r.header_kind != "sound") {
    facts.Text("What the file says of itself",
               Spaced(r.header_kind) + (r.header_basis.empty() ? "" : ", by " + r.header_basis));
  }
  facts.Text("Why the Ordinary Way gives up", r.message);
  facts.Text("Document pointer", OffsetText(r.pointer));
  facts.Text("Pointer not trusted", r.pointer_doubt);
  // Compares two optionals, so the prefix is shown only where it adds something to the pointer
  // above. If both are 4,096 there is no row; if only the prefix is set they differ and it is
  // shown; if only the pointer is set, OffsetText gives empty text and the row drops out.
  if (r.prefix_size != r.pointer) facts.Text("Prefix", OffsetText(r.prefix_size));
  if (r.text_size) facts.Text("Text", Number(*r.text_size) + " bytes");
  if (!r.index_chain.empty()) {
    facts.Text("Index chain", r.index_chain + (r.index_chain_problem.empty() ? "" : ": " + r.index_chain_problem));
  }
  if (r.key_is_damage) facts.Text("Encryption key", "set in a document that is not locked: taken as damage");
  // A list that is set but empty means "none" and is said so; an unset one leaves the row out.
  if (r.damage) {
    std::string kinds;
    for (const std::string& kind : *r.damage) kinds += (kinds.empty() ? "" : ", ") + DamageLabel(kind);
    facts.Text("Damage", kinds.empty() ? "none" : kinds);
  }
  facts.Text("Repairs", RepairsText(r));
  if (r.start) {
    facts.Text("Drastic Surgery's start", OffsetText(r.start) + (r.start_basis.empty() ? "" : ", by " + r.start_basis));
  }
  // The word count is added only if set, so a reader status can stand alone.
  if (!r.input_reader_status.empty() && r.input_reader_status != "not-read") {
    facts.Text("The reader on the file as it is",
               Spaced(r.input_reader_status) + (r.words ? ": " + Number(*r.words) + " words" : ""));
  }
}

// A table of messages at their offsets: the warnings, or the messages.
void AppendMessages(std::string& out, std::string_view caption, const std::vector<OffsetMessage>& messages) {
  // Keeps a caption and heading from standing over no rows.
  if (messages.empty()) return;
  out += "<table class=\"messages\"><caption>";
  AppendHtml(out, caption);
  out += "</caption><thead><tr><th>offset (hex)</th><th>message</th></tr></thead><tbody>\n";
  for (const OffsetMessage& m : messages) {
    out += "<tr><td>" + HexOffset(m.offset) + "</td><td>";
    AppendHtml(out, m.message);
    out += "</td></tr>\n";
  }
  out += "</tbody></table>\n";
}

// Whether each message is what its repair did, at its offset, as the scan
// writes them: the two are then one table.
bool MessagesAreTheRepairs(const PageRecord& r) {
  // Pairing goes by position and offset alone; the wording of the messages is not compared. Two
  // lists of different length never pair, which also makes indexing messages by k safe below. Two
  // empty lists do pair, and then nothing is written.
  if (r.messages.size() != r.repairs.size()) return false;
  for (size_t k = 0; k < r.repairs.size(); ++k) {
    if (r.messages[k].offset != r.repairs[k].input_offset) return false;
  }
  return true;
}

// The repairs of the Ordinary Way with their messages, or the messages and
// then the repairs where the two do not pair.
void AppendRepairs(std::string& out, const PageRecord& r) {
  // Decided once for the whole table: if a single offset differs, all messages get their own table
  // and each repair is described by its kind.
  const bool paired = MessagesAreTheRepairs(r);
  if (!paired) AppendMessages(out, "Messages", r.messages);
  // Comes after the messages, so that messages without any repairs are still shown.
  if (r.repairs.empty()) return;
  out += "<table class=\"repairs\"><caption>Repairs of the Ordinary Way";
  // The record may list fewer repairs than were counted. With 100 listed of 250, the caption says
  // "the first 100 of 250"; with equal numbers it says nothing. The cast keeps the comparison
  // between signed numbers.
  if (r.repair_count > static_cast<int64_t>(r.repairs.size())) {
    out += " (the first " + Number(static_cast<int64_t>(r.repairs.size())) + " of " + Number(r.repair_count) + ")";
  }
  out +=
      "</caption><thead><tr><th>in (hex)</th><th>out (hex)</th><th>what</th><th>dropped</th><th>added</th></tr>"
      "</thead><tbody>\n";
  for (size_t k = 0; k < r.repairs.size(); ++k) {
    const RecordedRepair& p = r.repairs[k];
    out += "<tr><td>" + HexOffset(p.input_offset) + "</td><td>" + HexOffset(p.output_offset) + "</td><td>";
    if (paired) {
      AppendHtml(out, r.messages[k].message);
    } else {
      // Used where no message pairs with the repair. A code of 0 is taken as no code, and the
      // subgroup is then left out with it.
      AppendHtml(out, Spaced(p.kind) +
                          (p.code != 0 ? " " + HexOffset(p.code) + " subgroup " + std::to_string(p.subgroup) : ""));
    }
    out += "</td><td>" + Number(p.dropped) + "</td><td>" + Number(p.added) + "</td></tr>\n";
  }
  out += "</tbody></table>\n";
}

void AppendCandidates(std::string& out, const PageRecord& r) {
  if (r.candidates.empty()) return;
  out +=
      "<table class=\"weighed\"><caption>Repairs weighed</caption><thead><tr><th>way</th><th>start (hex)</th>"
      "<th>by</th><th>words read</th><th>reader</th><th>chosen</th></tr></thead><tbody>\n";
  // The index matters as well as the candidate: r.chosen is a position in this list, counted from
  // 0, so skipping or sorting rows here must not change k. An unset start or word count leaves its
  // cell empty, and a candidate without a basis shows its answers instead.
  for (size_t k = 0; k < r.candidates.size(); ++k) {
    const RecordedCandidate& c = r.candidates[k];
    out += "<tr><td>" + Html(WayText(c.way)) + "</td><td>" + (c.start ? HexOffset(*c.start) : "") + "</td><td>" +
           Html(c.basis.empty() ? c.answers : c.basis) + "</td><td>" + (c.words ? Number(*c.words) : "") + "</td><td>" +
           Html(Spaced(c.reader_status)) + "</td><td>" +
           (r.chosen && *r.chosen == static_cast<int64_t>(k) ? "chosen" : "") + "</td></tr>\n";
  }
  out += "</tbody></table>\n";
}

// The two readings side by side: the file's (what both hold, what is gone
// and what is lost) and the copy's (what both hold, what is gained and the
// marker), with the words of each kind counted.
void AppendReadings(std::string& out, const PageRecord& r) {
  if (r.reading_diff.empty()) return;
  // These count only the stretches the record holds, so with a reading that was cut they cover
  // just the part shown.
  int64_t gained = 0, gone = 0, lost = 0, markers = 0;
  std::string file, copy;
  for (const RecordedStretch& s : r.reading_diff) {
    // The blank between two stretches stays outside the marks.
    const std::string text = Html(s.text);
    // Builds both columns in one pass. Unchanged text goes to both, gone and lost text only to the
    // file's side, gained text and markers only to the copy's. If "Dear" is the same, "Sir" lost
    // and "Madam" gained, the file reads "Dear Sir" with "Sir" struck out, the copy "Dear Madam",
    // and the legend counts one word gained and one lost.
    switch (s.change) {
      case ReadingChange::kSame:
        file += text + " ";
        copy += text + " ";
        break;
      case ReadingChange::kGained:
        // Words are counted in the raw text, before escaping, so that entities cannot affect the
        // count.
        gained += CountWords(s.text);
        copy += "<ins>" + text + "</ins> ";
        break;
      case ReadingChange::kGone:
        gone += CountWords(s.text);
        file += "<del class=\"gone\">" + text + "</del> ";
        break;
      case ReadingChange::kLost:
        lost += CountWords(s.text);
        file += "<del class=\"lost\">" + text + "</del> ";
        break;
      case ReadingChange::kMarker:
        // Counts marker stretches, not the words in them.
        markers += 1;
        copy += "<mark>" + text + "</mark> ";
        break;
    }
  }
  out += "<section class=\"reading\"><h4>The text as the reader gets it</h4>\n<p class=\"legend\">" +
         Counted(gained, "word", "words") + " <ins>gained</ins>, " + Number(gone) +
         " <del class=\"gone\">gone</del> (damaged bytes that read as words), " + Number(markers) +
         " <mark>**FIX**</mark> where bytes were dropped, " + Counted(lost, "real word", "real words") +
         " <del class=\"lost\">lost</del>";
  if (r.reading_diff_cut) out += "; only the start of the text is shown";
  out += "</p>\n<div class=\"sides\"><div><h5>The file as it is</h5><p>" + file +
         "</p></div><div><h5>The copy</h5><p>" + copy + "</p></div></div></section>\n";
}

}  // namespace

// Returns finished markup. The address is escaped as well as the name, because it stands inside a
// quoted attribute.
std::string FileLink(const std::string& path, const LinkPlaces& places) {
  return "<a href=\"" + Html(RelativeHref(path, places.page_folder, places.working_folder)) + "\">" +
         Html(PageName(path)) + "</a>";
}

// The anchor goes into the id as it is, so it must need no escaping. It must also be unique on the
// page and the same one the table's link to this file uses, or the link will not open the card.
void AppendCard(std::string& out, const PageRecord& r, const std::string& anchor, const LinkPlaces& places) {
  out += "<article class=\"card\" id=\"" + anchor + "\"><h3><span class=\"st k-";
  // The name serves twice, as the end of the badge's class and as its label. A status renamed
  // without its rule in kPageStyle falls back to the plain grey badge.
  out += RecordStatusName(r.status);
  out += "\">";
  out += RecordStatusName(r.status);
  out += "</span> <code>";
  AppendHtml(out, PageName(r.path));
  // Following this link moves the page's target away from the card, which hides it again without
  // any script.
  out += "</code></h3><p><a href=\"#files\">Back to the table</a></p>\n";
  AppendFacts(out, r, places);
  // Warnings keep their own table, while AppendRepairs may merge the messages into the repairs.
  AppendMessages(out, "Warnings", r.warnings);
  AppendRepairs(out, r);
  AppendCandidates(out, r);
  AppendReadings(out, r);
  out += "</article>\n";
}

}  // namespace tova::scan
