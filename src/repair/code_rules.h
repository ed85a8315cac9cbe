#pragma once

// The repair rules that the walk of the document text (the scanner) and the
// walk of the text inside a rebuilt code share, each in one place, and each
// repair reported from where it is made.
//
// A rule works on a Walk, which says where the walk stands and where its
// bytes go:
//   InputWindow& window();  ScanState& state();
//   int pos() const;  void set_pos(int at);   the window position of the item
//   int end() const;       the last position the walk's searches look at
//   bool Fits();           the code at pos lies whole in the valid data; the
//                          document text's walk may refill first, which
//                          moves pos
//   void EmitWindow(int at, int count);  void Emit(const uint8_t*, size_t);
//   void Mark(int at);     the marker, where due, for damage at window position at
//   void SetWindowWord(int at, int value);
//   bool reporting() const;  void Record(Repair& r, int at);  (offsets and depth filled in)
//   static constexpr bool kKeepsDamagedLeadByte;  inside a rebuilt code the
//                          lead byte of a damaged fixed-length code stays

#include <algorithm>
#include <cstdint>

#include "repair/code_frame.h"
#include "repair/repair_report.h"
#include "repair/scan_state.h"
#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

template <class Walk>
inline void Note(Walk& w, RepairKind kind, int at, int32_t dropped, int32_t added, uint8_t code = 0,
                 uint8_t subgroup = 0) {
  if (!w.reporting()) return;
  Repair r;
  r.kind = kind;
  r.dropped = dropped;
  r.added = added;
  r.code = code;
  r.subgroup = subgroup;
  w.Record(r, at);
}

template <class Walk>
inline void NoteLengthMended(Walk& w, int at, int before, int after) {
  if (!w.reporting()) return;
  Repair r;
  r.kind = RepairKind::kLengthMended;
  r.code = w.window().At(at);
  r.subgroup = w.window().At(at + 1);
  r.before = before;
  r.after = after;
  w.Record(r, at);
}

// How far the search after a dropped code byte may look: the length
// repair's reaches the walk's last byte, the 0xDB rules' stop one short of
// it.
enum class SearchReach { kToTheEnd, kShortOfTheEnd };

// The code byte at at is dropped, and the walk moves on to the next byte
// equal to it among the following bytes of the walk, at most limit of them.
template <class Walk>
inline void DropCode(Walk& w, int at, int limit, SearchReach reach) {
  InputWindow& b = w.window();
  const uint8_t code = b.At(at);
  const int left = w.end() - at - (reach == SearchReach::kToTheEnd ? 0 : 1);
  const int count = std::clamp(left, 0, limit);
  const int next = at + 1 + FindByteAhead(b, count, code, at + 1);
  if (w.reporting()) {
    Repair r;
    r.kind = RepairKind::kVariableCodeDropped;
    r.dropped = next - at;
    r.code = code;
    r.subgroup = at + 1 <= b.length() ? b.At(at + 1) : 0;
    r.search_limit = count;
    w.Record(r, at);
  }
  w.set_pos(next);
}

// A fixed-length code 0xC0-0xC7 whose two ends differ (or whose end lies
// past the valid data): marked, and its lead byte dropped (or, inside a
// rebuilt code, kept).
template <class Walk>
inline void MarkDamagedFixedCode(Walk& w, uint8_t code) {
  const int at = w.pos();
  w.Mark(at);
  if constexpr (Walk::kKeepsDamagedLeadByte) {
    Note(w, RepairKind::kFixedCodeMarked, at, 0, 0, code);
    w.EmitWindow(at, 1);
  } else {
    Note(w, RepairKind::kFixedCodeDropped, at, 1, 0, code);
  }
  w.set_pos(at + 1);  // the bytes behind the lead byte are classed on their own
}

// A fixed-length code 0xC0-0xC7: whole when its two ends agree.
template <class Walk>
inline void PassFixedCode(Walk& w, uint8_t code) {
  InputWindow& b = w.window();
  const int at = w.pos();
  const int len = wp5::FixedCodeLength(code);
  if (FixedCodeIsSound(b.Bytes() + (at - 1), len, b.length() - at + 1)) {
    w.EmitWindow(at, len);
    w.set_pos(at + len);
    return;
  }
  MarkDamagedFixedCode(w, code);
}

// A run of bytes that in_run takes, up to the end of the valid data: one
// marker, the run removed.
template <class Walk, class InRun>
inline void RemoveRun(Walk& w, RepairKind kind, InRun in_run) {
  InputWindow& b = w.window();
  const int at = w.pos();
  w.Mark(at);
  int q = at;
  while (q <= b.length() && in_run(b.At(q))) ++q;
  Note(w, kind, at, q - at, 0, b.At(at));
  w.set_pos(q);
}

// A run of the invalid code bytes 0xC8-0xCF.
template <class Walk>
inline void RemoveInvalidBytes(Walk& w) {
  RemoveRun(w, RepairKind::kInvalidBytesRemoved, [](uint8_t y) { return wp5::IsInvalidCodeByte(y); });
}

// The length repair of a variable-length code whose frame was found
// damaged (the caller has written the marker): a subgroup with a known
// length gets that length word and passes if its frame then holds;
// otherwise the code byte is dropped and the walk moves on to the next byte
// equal to it within a bound that depends on what the tables say.
template <class Walk>
inline void MendOrDropCode(Walk& w, uint8_t code) {
  InputWindow& b = w.window();
  const int at = w.pos();
  if (at + 1 > b.length()) {  // the subgroup byte is absent
    DropCode(w, at, 0, SearchReach::kToTheEnd);
    return;
  }
  const int sub = b.At(at + 1);
  int bound = kBadSubgroupSearch;
  if (sub <= wp5::SubgroupLimit(code)) {
    const int expected = wp5::LookupExpectedLength(code, static_cast<uint8_t>(sub));
    if (expected >= 0) {
      if (at + 3 <= b.length()) {
        const int before = WordAt(b, at + 2);
        w.SetWindowWord(at + 2, expected);
        int total = 0;
        if (FrameIsIntact(b, at, total)) {
          NoteLengthMended(w, at, before, expected);
          w.EmitWindow(at, total);
          w.set_pos(at + total);
          return;
        }
      }
      bound = expected + 4;
    } else if (expected == wp5::kLengthVaries) {
      bound = kVaryingLengthSearch;
    }
  }
  w.Mark(at);
  DropCode(w, at, bound, SearchReach::kToTheEnd);
}

// An 0xDB code, by its subgroup: above 3 dropped unmarked; 0 to 2 make a
// replacement due and pass when their frame holds; 3 always carries length
// word 5, and a damaged one is replaced by a sound one while one is due.
template <class Walk>
inline void PassDbCode(Walk& w) {
  InputWindow& b = w.window();
  ScanState& state = w.state();
  const int at = w.pos();
  if (at + 1 > b.length()) {
    // The last byte of the text, its subgroup byte missing: a code cut off
    // by the end, dropped with a marker like any other.
    w.Mark(at);
    DropCode(w, at, 0, SearchReach::kShortOfTheEnd);
    return;
  }
  const int sub = b.At(at + 1);
  int total = 0;
  if (sub > wp5::kDbSubgroupLimit) {
    DropCode(w, at, wp5::kDbSearchAfterBadSubgroup, SearchReach::kShortOfTheEnd);
  } else if (sub < wp5::kDbSubgroupLimit) {
    state.db_replacement_due = true;
    if (w.Fits() && FrameIsIntact(b, w.pos(), total)) {
      w.EmitWindow(w.pos(), total);
      w.set_pos(w.pos() + total);
    } else {
      w.Mark(w.pos());
      DropCode(w, w.pos(), wp5::kDbSearchAfterBadFrame, SearchReach::kShortOfTheEnd);
    }
  } else {
    bool intact = false;
    int before = wp5::kDbSubgroup3Length;
    if (at + 3 <= b.length()) {
      before = WordAt(b, at + 2);
      w.SetWindowWord(at + 2, wp5::kDbSubgroup3Length);
      intact = FrameIsIntact(b, at, total);
    }
    if (intact) {
      if (before != wp5::kDbSubgroup3Length) NoteLengthMended(w, at, before, wp5::kDbSubgroup3Length);
      w.EmitWindow(at, total);
      state.db_replacement_due = false;
      w.set_pos(at + total);
    } else {
      w.Mark(at);
      if (state.db_replacement_due) {
        Note(w, RepairKind::kDbReplacementWritten, at, 0, static_cast<int32_t>(wp5::kReplacementDbCode.size()),
             wp5::kDbCode, wp5::kDbSubgroupLimit);
        w.Emit(wp5::kReplacementDbCode.data(), wp5::kReplacementDbCode.size());
        state.db_replacement_due = false;
      }
      DropCode(w, at, wp5::kDbSearchAfterBadSubgroup3, SearchReach::kShortOfTheEnd);
    }
  }
}

}  // namespace tova::repair
