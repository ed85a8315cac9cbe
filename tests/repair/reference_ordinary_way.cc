/*
 * Repairs a WP5 document held in memory: the prefix is checked and copied, then the text is
 * scanned through a 15000-byte window into a 25000-byte output buffer. Run fixes the order, since
 * the scan starts from the text position and input size that the prefix step sets. Step takes one
 * item at the top level and copies, mends, marks or drops it; a sound code holding text goes to
 * RebuildTextCode, which walks its contents by the slightly different rules of Item and calls
 * itself for nested codes. Both levels read and patch the same window and share
 * db_replacement_due_. The result also records the size of each text write and the number of
 * window refills, so when buffers move is part of the modelled behaviour.
 */
#include "reference_ordinary_way.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tova::test {
namespace {

constexpr int kWindowSize = 15000;
constexpr int kBufferSize = 25000;
// A step that starts with input still unread starts at 10000 or below, so at least 5001 bytes are
// in view. Fixed codes and every length in kExpected fit in that without a further refill.
constexpr int kRefillThreshold = 10000;
// The largest rebuilt code whose length word still fits 16 bits.
constexpr size_t kLargestCode = 65535 + 4;
constexpr uint8_t kFix[7] = {'*', '*', 'F', 'I', 'X', '*', '*'};
// A complete sound code in itself: length word 5 at both ends, nine bytes in all, so it would pass
// FrameIsIntact.
constexpr uint8_t kReplacementDb[9] = {0xDB, 0x03, 0x05, 0x00, 0x01, 0x05, 0x00, 0x03, 0xDB};

// Fixed-length codes 0xC0-0xC7, code byte at both ends included.
constexpr int kFixedLength[8] = {4, 9, 11, 3, 3, 5, 6, 7};

// Highest valid subgroup of 0xD0-0xDD.
constexpr int kSubgroupLimit[14] = {11, 3, 14, 19, 5, 3, 1, 11, 3, 5, 6, 3, 3, 3};

// Expected length words; -1 varies, -2 not a valid subgroup.
const std::vector<int> kExpected[14] = {
    {8, 12, 8, 8, 204, 12, 6, 6, 10, -2, -2, 197},                     // D0
    {10, 32, 6, 52},                                                  // D1
    {212, 198, 84, 160, 160, 128, 128, 128, 128, 128, -2, -1, -2, -1, -1},  // D2
    {12, 6, 8, 8, 8, 14, 9, 7, 6, -2, 12, 12, 8, 8, 8, 8, 8, 8, 64, 6},  // D3
    {-1, -1, -1, 6, -1, 8},                                           // D4
    {-1, -1, -1, -1},                                                 // D5
    {-1, -1},                                                         // D6
    {5, 5, -1, -1, -1, 19, 13, -1, -1, -1, -1, -1},                    // D7
    {-1, -1, -1, -1},                                                 // D8
    {-1, 5, -1, 6, 20, 12},                                           // D9
    {-1, -1, -1, -1, -1, 121, 121},                                   // DA
    {-1, -1, -1, 5},                                                  // DB
    {-1, -1, -1, -2},                                                 // DC
    {-2, -1, -1, -1},                                                 // DD
};

// What the length repair knows of a code and subgroup: -3 for a subgroup
// above the limit, else the table's value. 0xDE has every subgroup valid,
// each of varying length.
int ExpectedFor(uint8_t code, uint8_t sub) {
  // Must come before the table lookup: the tables have 14 rows, for 0xD0-0xDD, and 0xDE would
  // index a fifteenth. Callers may pass 0xD0-0xDE and nothing else.
  if (code == 0xDE) return -1;
  const int row = code - 0xD0;
  if (sub > kSubgroupLimit[row]) return -3;
  return kExpected[row][sub];
}

bool IsInvalidCodeByte(uint8_t b) { return b >= 0xC8 && b <= 0xCF; }

// Asked once the frame is known to be sound. Where the answer is false, as for 0xDA with subgroup
// 5, the code is copied whole and its contents are not examined.
bool HoldsText(uint8_t code, uint8_t sub) {
  switch (code) {
    case 0xD5:
    case 0xD6:
      return true;
    case 0xD7:
      return sub == 3 || sub == 4;
    case 0xD9:
      return sub == 2;
    case 0xDA:
      return sub <= 4;
    default:
      return false;
  }
}

bool IsLengthRepaired(uint8_t b) { return (b >= 0xD0 && b <= 0xD4) || b == 0xD8 || b == 0xDC || b == 0xDE; }
bool MayHoldText(uint8_t b) { return (b >= 0xD5 && b <= 0xD7) || b == 0xD9 || b == 0xDA; }

class Reference {
 public:
  // Keeps a reference, so the document must outlive this object. Repairs write to the window's
  // copy and leave the document itself unchanged.
  explicit Reference(const Bytes& document) : in_(document) {}

  ReferenceRun Run() {
    CheckAndCopyPrefix();
    ScanDocument();
    FlushOutput();
    // The result is moved out and the read position is spent, so an object serves for one run.
    return std::move(run_);
  }

 private:
  // ---- files -------------------------------------------------------------
  size_t ReadInput(uint8_t* into, size_t count) {
    const size_t n = std::min(count, in_.size() - read_pos_);
    std::memcpy(into, in_.data() + read_pos_, n);
    read_pos_ += n;
    return n;
  }
  // With text false, as for the prefix, the bytes go out but the write is not recorded. Empty
  // writes are not recorded either.
  void WriteOutput(const uint8_t* from, size_t count, bool text) {
    run_.output.insert(run_.output.end(), from, from + count);
    if (text && count > 0) run_.text_writes.push_back(count);
  }

  // ---- prefix ------------------------------------------------------------
  void CheckAndCopyPrefix() {
    // The header borrows the window, which FillWindow later overwrites. Window positions count
    // from 1, so file offset 4, where the pointer starts, is W(5).
    if (ReadInput(&W(1), 16) < 16) throw std::invalid_argument("no header");
    const bool valid = W(1) == 0xFF && W(2) == 0x57 && W(3) == 0x50 && W(4) == 0x43 && W(9) == 1 && W(10) == 10;
    // A bad header gets its fixed bytes rewritten, but the pointer in W(5) to W(8) is kept as
    // found and still has to pass the check below.
    if (!valid) {
      W(1) = 0xFF, W(2) = 0x57, W(3) = 0x50, W(4) = 0x43;
      W(9) = 1, W(10) = 10, W(11) = 0, W(12) = 0, W(15) = 0, W(16) = 0;
    }
    input_size_ = static_cast<int32_t>(in_.size());
    const int32_t doc_start = static_cast<int32_t>(W(5) | W(6) << 8 | W(7) << 16 | static_cast<uint32_t>(W(8)) << 24);
    // At least two bytes must lie from the pointer on: in a 100-byte file 98 passes and 99 throws.
    // A pointer with its top bit set turns negative and throws too.
    if (doc_start < 0 || doc_start >= input_size_ - 1) throw std::invalid_argument("fails the prefix check");
    W(13) = 0, W(14) = 0;  // answered as not locked
    // A pointer into the header itself: the text starts right after it.
    text_start_ = std::max<int32_t>(doc_start, 16);
    // The written pointer must agree with text_start_. The read position already stands at 16
    // after the header, so it needs no move here.
    if (doc_start < 16) W(5) = 16, W(6) = 0, W(7) = 0, W(8) = 0;
    WriteOutput(&W(1), 16, false);
    // A longer prefix is copied straight from the input, so it may exceed the window. The read
    // position must then be moved by hand, or the scan would start inside the prefix.
    if (doc_start > 16) {
      WriteOutput(in_.data() + 16, static_cast<size_t>(doc_start - 16), false);
      read_pos_ = static_cast<size_t>(doc_start);
    }
  }

  // ---- stream buffers ----------------------------------------------------
  uint8_t& W(int pos) {
    // Guards the array, not the valid data: a position past window_length_ is accepted and may
    // give leftover bytes, so callers compare with window_length_ first.
    if (pos < 1 || pos > kWindowSize) throw std::logic_error("window position out of range");
    return window_[static_cast<size_t>(pos)];
  }
  int Word(int pos) { return W(pos) | W(pos + 1) << 8; }
  void SetWord(int pos, int value) {
    W(pos) = static_cast<uint8_t>(value & 0xFF);
    W(pos + 1) = static_cast<uint8_t>((value >> 8) & 0xFF);
  }

  // Expects the read position at text_start_. For 40000 bytes of text it reads 15000, leaves
  // input_left_ at 25000 and sets more_input_.
  void FillWindow() {
    input_left_ = input_size_ - text_start_;
    const size_t got = ReadInput(&window_[1], static_cast<size_t>(std::min<int32_t>(input_left_, kWindowSize)));
    input_left_ -= static_cast<int32_t>(got);
    more_input_ = input_left_ > 0;
    window_length_ = static_cast<int>(got);
    scan_pos_ = 1;
    output_free_ = kBufferSize;
    output_next_ = 1;
  }

  // Slides the unread tail to the front and tops the window up: at scan_pos_ 10001 of 15000, 5000
  // bytes are kept and up to 10000 read. Any window position a caller saved before this is stale
  // afterwards.
  void RefillWindow() {
    int keep = window_length_ - scan_pos_ + 1;
    if (keep < 0) keep = 0;
    std::memmove(&window_[1], &window_[static_cast<size_t>(scan_pos_)], static_cast<size_t>(keep));
    const size_t got = ReadInput(&window_[static_cast<size_t>(keep) + 1], static_cast<size_t>(kWindowSize - keep));
    input_left_ -= static_cast<int32_t>(got);
    more_input_ = input_left_ > 0;
    window_length_ = keep + static_cast<int>(got);
    ++run_.dots;
    scan_pos_ = 1;
  }

  void AppendOutput(const uint8_t* bytes, size_t count) {
    // The buffer is emptied before an item that does not fit, so an item of up to 25000 bytes
    // stays in one write. With 24990 bytes waiting and 20 to add, 24990 are written and the 20
    // start a fresh buffer.
    if (static_cast<size_t>(output_free_) < count) {
      WriteOutput(&output_[1], static_cast<size_t>(output_next_ - 1), true);
      output_next_ = 1;
      output_free_ = kBufferSize;
    }
    if (count > static_cast<size_t>(kBufferSize)) {
      // Only a rebuilt code is this large: its head goes to the file, its
      // last 25000 bytes stay buffered.
      const size_t head = count - kBufferSize;
      WriteOutput(bytes, head, true);
      bytes += head;
      count = kBufferSize;
    }
    std::memcpy(&output_[static_cast<size_t>(output_next_)], bytes, count);
    output_next_ += static_cast<int>(count);
    output_free_ -= static_cast<int>(count);
  }

  void AddFixMarker() {
    // Looks back in the buffer alone. Just after a flush a marker already written is not seen and
    // another is added, while the same seven characters in the document's own text do suppress
    // one.
    if (output_next_ <= 7 || std::memcmp(&output_[static_cast<size_t>(output_next_ - 7)], kFix, 7) != 0) {
      AppendOutput(kFix, 7);
    }
  }

  void FlushOutput() { WriteOutput(&output_[1], static_cast<size_t>(output_next_ - 1), true); }

  // ---- scanner -----------------------------------------------------------
  void ScanDocument() {
    FillWindow();
    // While input remains the window is full, so reaching its end lies past the threshold and
    // refills before this test can end the scan.
    while (scan_pos_ <= window_length_) {
      Step();
      if (scan_pos_ > kRefillThreshold && more_input_) RefillWindow();
    }
  }

  // Counts every byte below 0xC0, so a 0x00 in the middle of a run belongs to it.
  int TextRunLength(int max, int at) {
    int n = 0;
    while (n < max && W(at + n) < 0xC0) ++n;
    return n;
  }

  // Returns the distance to the byte, or count when it is absent, so a caller that adds the result
  // skips the whole searched stretch.
  int FindByteAhead(int count, uint8_t value, int at) {
    for (int k = 0; k < count; ++k) {
      if (at + k > window_length_) throw std::logic_error("search beyond the valid data");
      if (W(at + k) == value) return k;
    }
    return count;
  }

  // May refill, which resets scan_pos_ to 1, so positions must be taken after the call. A code at
  // 9000 needing 9000 bytes has 6001 in view and fits after the refill; a length word above 14996
  // can't fit at all.
  bool CodeFitsWindow() {
    if (scan_pos_ + 3 > window_length_) return false;  // length word cut off
    int need = Word(scan_pos_ + 2) + 4;
    if (need <= window_length_ - scan_pos_ + 1) return true;
    if (!more_input_) return false;
    RefillWindow();
    if (scan_pos_ + 3 > window_length_) return false;
    need = Word(scan_pos_ + 2) + 4;
    return need <= window_length_ - scan_pos_ + 1;
  }

  // The length word counts everything but four bytes. With n = 8 the code is 12 bytes: four of
  // header, contents at offsets 4-7, the repeated word at 8, subgroup at 10 and code byte at 11.
  // Use total only when the answer is true.
  bool FrameIsIntact(int at, int& total) {
    total = 0;
    if (at + 3 > window_length_) return false;
    const int n = Word(at + 2);
    total = n + 4;
    if (at + n + 3 > window_length_) return false;
    return Word(at + n) == n && W(at + n + 2) == W(at + 1) && W(at + n + 3) == W(at);
  }

  void AppendWindow(int at, int count) { AppendOutput(&W(at), static_cast<size_t>(count)); }

  void SearchTopLevel(int bound, uint8_t b) {
    scan_pos_ += 1;
    // Measured after the step past the lead byte, so the last valid byte is left out of the
    // search; if the bound does not stop it earlier, the scan lands on that byte and treats it as
    // the next item.
    int count = std::min(window_length_ - scan_pos_, bound);
    if (count < 0) count = 0;
    scan_pos_ += FindByteAhead(count, b, scan_pos_);
  }

  void Step() {
    // Stays right even if CodeFitsWindow refills, because the byte moves together with scan_pos_.
    const uint8_t b = W(scan_pos_);
    int total = 0;
    if (b >= 0x01 && b <= 0xBF) {
      const int n = TextRunLength(window_length_ - scan_pos_ + 1, scan_pos_);
      AppendWindow(scan_pos_, n);
      scan_pos_ += n;
    } else if (b >= 0xC0 && b <= 0xC7) {
      PassFixedCode(b);
    } else if (IsInvalidCodeByte(b)) {
      AddFixMarker();
      while (scan_pos_ <= window_length_ && IsInvalidCodeByte(W(scan_pos_))) ++scan_pos_;
    } else if (IsLengthRepaired(b)) {
      // The order matters: the frame may be tested only after the possible refill, at the
      // scan_pos_ that it leaves.
      if (CodeFitsWindow() && FrameIsIntact(scan_pos_, total)) {
        AppendWindow(scan_pos_, total);
        scan_pos_ += total;
      } else {
        AddFixMarker();
        RepairCodeLength(b);
      }
    } else if (MayHoldText(b)) {
      if (CodeFitsWindow() && FrameIsIntact(scan_pos_, total)) {
        if (HoldsText(b, W(scan_pos_ + 1))) {
          const Bytes rebuilt = RebuildTextCode(scan_pos_);
          AppendOutput(rebuilt.data(), rebuilt.size());
        } else {
          AppendWindow(scan_pos_, total);
        }
        // Advances by the size of the source code, not of the rebuilt one, which may be longer or
        // shorter.
        scan_pos_ += total;
      } else {
        AddFixMarker();
        RepairCodeLength(b);
      }
    } else if (b == 0xDB) {
      StepDb();
    } else if (b == 0xFE) {
      if (CodeFitsWindow() && FrameIsIntact(scan_pos_, total)) {
        AppendWindow(scan_pos_, total);
        scan_pos_ += total;
      } else {
        AddFixMarker();
        while (scan_pos_ <= window_length_ && W(scan_pos_) == 0xFE) ++scan_pos_;
      }
    } else if (b == 0xFF) {
      // No frame is tried for 0xFF at this level, though Item tries one. A run of two or more
      // gives one marker, a single one disappears without any.
      if (scan_pos_ + 1 <= window_length_ && W(scan_pos_ + 1) == 0xFF) {
        AddFixMarker();
        while (scan_pos_ <= window_length_ && W(scan_pos_) == 0xFF) ++scan_pos_;
      } else {
        scan_pos_ += 1;
      }
    } else if (b == 0x00) {
      // Dropped only where an item begins: 0x00 'a' 'b' becomes "ab", but 'a' 0x00 'b' passes
      // unchanged as one text run.
      scan_pos_ += 1;
    } else {
      // 0xDD, 0xDF-0xFD: a sound code passes, anything else loses its lead
      // byte without a marker.
      if (CodeFitsWindow() && FrameIsIntact(scan_pos_, total)) {
        AppendWindow(scan_pos_, total);
        scan_pos_ += total;
      } else {
        scan_pos_ += 1;
      }
    }
  }

  void PassFixedCode(uint8_t b) {
    const int len = kFixedLength[b - 0xC0];
    const int last = scan_pos_ + len - 1;
    if (last <= window_length_ && W(last) == b) {
      AppendWindow(scan_pos_, len);
      scan_pos_ += len;
    } else {
      AddFixMarker();
      // Only the lead byte is dropped. What followed it is scanned afresh and may turn out to be
      // text or sound codes.
      scan_pos_ += 1;
    }
  }

  void StepDb() {
    if (scan_pos_ == window_length_) {  // the subgroup byte is absent
      AddFixMarker();
      scan_pos_ += 1;
      return;
    }
    const uint8_t sub = W(scan_pos_ + 1);
    int total = 0;
    if (sub > 3) {
      SearchTopLevel(10, 0xDB);
    } else if (sub <= 2) {
      // Set whether or not this code is sound. It stays set until a code of subgroup 3 is passed
      // or replaced, at either level.
      db_replacement_due_ = true;
      if (CodeFitsWindow() && FrameIsIntact(scan_pos_, total)) {
        AppendWindow(scan_pos_, total);
        scan_pos_ += total;
      } else {
        AddFixMarker();
        SearchTopLevel(40, 0xDB);
      }
    } else {
      // Forced before the check, so DB 03 77 00 01 05 00 03 DB passes with its word mended to 5
      // and gets no marker. If the header is cut off nothing is written and the frame check fails.
      if (scan_pos_ + 3 <= window_length_) SetWord(scan_pos_ + 2, 5);
      if (FrameIsIntact(scan_pos_, total)) {
        AppendWindow(scan_pos_, 9);
        db_replacement_due_ = false;
        scan_pos_ += 9;
      } else {
        AddFixMarker();
        if (db_replacement_due_) {
          AppendOutput(kReplacementDb, 9);
          db_replacement_due_ = false;
        }
        SearchTopLevel(9, 0xDB);
      }
    }
  }

  void RepairCodeLength(uint8_t code) {
    if (scan_pos_ == window_length_) {
      scan_pos_ += 1;
      return;
    }
    const uint8_t sub = W(scan_pos_ + 1);
    const int left = window_length_ - scan_pos_;
    const int exp = ExpectedFor(code, sub);
    int bound = 0;
    if (exp == -3 || exp == -2) {
      bound = 10;
    } else if (exp >= 0) {
      int total = 0;
      if (scan_pos_ + 3 <= window_length_) {
        // Tries the expected length and accepts it if the trailer agrees: for 0xD3 subgroup 1 the
        // word becomes 6, and offsets 6-9 must read 06 00 01 D3. The caller has already put a
        // marker before the mended code. On failure the new word stays in the window.
        SetWord(scan_pos_ + 2, exp);
        if (FrameIsIntact(scan_pos_, total)) {
          AppendWindow(scan_pos_, exp + 4);
          scan_pos_ += exp + 4;
          return;
        }
      }
      bound = exp + 4;
    } else {
      bound = 20;
    }
    AddFixMarker();
    scan_pos_ += 1;
    // Drops bytes up to the next equal lead byte, or the whole bound if there is none. Since left
    // was taken before the step forward, the last valid byte is searched too, unlike in
    // SearchTopLevel.
    if (left > 0) scan_pos_ += FindByteAhead(std::min(left, bound), code, scan_pos_);
  }

  // ---- embedded text -----------------------------------------------------
  // One rebuild: the code at window position s, its positions counted from 1.
  struct Rebuild {
    int s = 0;
    int src_len = 0;
    int i = 0;
    Bytes buf;
    bool counted_pending = false;
    int counted_end = 0;
    // Turns a position in the code into one in the window: with s = 200, position 1 is 200 and
    // position 23 is 222.
    int P(int pos) const { return s + pos - 1; }
  };

  // Looks only at this code's own buffer, so a marker that stands in the output just before the
  // code has no effect here.
  static void AddBufferFixMarker(Rebuild& r) {
    if (r.buf.size() >= 7 && std::memcmp(r.buf.data() + r.buf.size() - 7, kFix, 7) == 0) return;
    r.buf.insert(r.buf.end(), kFix, kFix + 7);
  }
  void CopyItem(Rebuild& r, int count) {
    if (r.P(r.i + count - 1) > window_length_) throw std::logic_error("copy beyond the valid data");
    r.buf.insert(r.buf.end(), &W(r.P(r.i)), &W(r.P(r.i)) + count);
    r.i += count;
  }
  // The limit is the window's valid data, not the end of the enclosing code.
  bool Valid(const Rebuild& r, int pos) const { return r.P(pos) <= window_length_; }
  static void SetCountedLength(Rebuild& r) {
    // The next output position is size + 1 and the counted text starts at 122, so a buffer of 151
    // bytes gives 30. The header copied beforehand guarantees that indexes 119 and 120 exist.
    const size_t len = r.buf.size() + 1 - 122;  // outPos - 122
    r.buf[119] = static_cast<uint8_t>(len & 0xFF);
    r.buf[120] = static_cast<uint8_t>((len >> 8) & 0xFF);
  }

  // The rebuilt code, or the code as found when its header does not fit its
  // length word or the rebuilt length would not fit 16 bits.
  Bytes RebuildTextCode(int s) {
    Rebuild r;
    r.s = s;
    r.src_len = Word(s + 2);
    const int total = r.src_len + 4;
    // Copied before the walk, because repairs inside write length words into the window and the
    // fallback must return the bytes as they stood. The caller has already found the frame intact,
    // so the whole code is in view.
    const Bytes as_found(&W(s), &W(s) + total);
    const uint8_t code = W(s);
    const uint8_t sub = W(s + 1);
    // Where the text begins: the model's own copy of the engine's table.
    // Comparing the two cannot catch an error they share; text_start_test
    // holds both to libwpd and to real documents.
    int text_start = 0;
    switch (code) {
      case 0xD5:
        text_start = 23;
        break;
      case 0xD6:
        if (sub == 1) {
          text_start = 12;
        } else {
          if (r.src_len < 17) return as_found;  // not even the smallest header fits
          // Grows by two for each step of the byte at position 8: 2 gives 24, while 255 wraps to 0
          // and gives 18, the smallest start.
          text_start = 2 * ((W(r.P(8)) + 1) % 256) + 18;
        }
        break;
      case 0xD7:
        text_start = sub == 3 ? 5 : 6;
        break;
      case 0xD9:
        text_start = 8;
        break;
      default:  // 0xDA
        text_start = 122;
        break;
    }
    // Text occupies text_start to src_len, with the four trailer bytes behind it. A length word of
    // exactly text_start - 1 means empty text and is still rebuilt.
    if (r.src_len < text_start - 1) return as_found;
    r.buf.insert(r.buf.end(), &W(s), &W(s) + (text_start - 1));
    if (code == 0xDA) {
      const int c = Word(r.P(120));
      if (c > 0) {
        r.counted_pending = true;
        // Last position of the counted text: a count of 30 covers positions 122 to 151.
        r.counted_end = 121 + c;
      }
    }
    r.i = text_start;
    while (r.i <= r.src_len) {
      // The count is written when the first item past the end is reached, so a code that begins
      // inside the counted text and runs over its end is counted whole.
      if (r.counted_pending && r.i > r.counted_end) {
        r.counted_pending = false;
        SetCountedLength(r);
      }
      Item(r);
    }
    if (r.counted_pending) SetCountedLength(r);
    // Taken before the trailer is added, since the length word leaves out four bytes. The largest
    // that fits is 65535; beyond that the rebuild is given up, though changes to
    // db_replacement_due_ remain.
    const size_t L = r.buf.size();
    if (L + 4 > kLargestCode) return as_found;
    r.buf[2] = static_cast<uint8_t>(L & 0xFF);
    r.buf[3] = static_cast<uint8_t>(L >> 8);
    r.buf.push_back(static_cast<uint8_t>(L & 0xFF));
    r.buf.push_back(static_cast<uint8_t>(L >> 8));
    r.buf.push_back(sub);
    r.buf.push_back(code);
    return std::move(r.buf);
  }

  void SearchInside(Rebuild& r, int bound) {
    r.i += 1;
    int count = std::min(r.src_len - r.i, bound);
    if (count < 0) count = 0;
    r.i += FindByteAhead(count, 0xDB, r.P(r.i));
  }

  void Item(Rebuild& r) {
    const uint8_t b = W(r.P(r.i));
    int total = 0;
    if (b <= 0xBF) {
      // Stops the run at the last text byte, so that trailer bytes below 0xC0 are not taken for
      // characters.
      int max = r.src_len - r.i + 1;
      // A run inside the counted text ends with it.
      if (r.counted_pending && r.i <= r.counted_end) max = std::min(max, r.counted_end - r.i + 1);
      CopyItem(r, TextRunLength(max, r.P(r.i)));
    } else if (b <= 0xC7) {
      const int len = kFixedLength[b - 0xC0];
      if (Valid(r, r.i + len - 1) && W(r.P(r.i + len - 1)) == b) {
        CopyItem(r, len);
      } else {
        AddBufferFixMarker(r);
        // Inside a code the damaged lead byte is kept behind its marker, where the top level drops
        // it. A lone 0xC0 can thus grow from one byte to eight.
        CopyItem(r, 1);
      }
    } else if (IsInvalidCodeByte(b)) {
      AddBufferFixMarker(r);
      while (Valid(r, r.i) && IsInvalidCodeByte(W(r.P(r.i)))) ++r.i;
    } else if (MayHoldText(b)) {
      if (FrameIsIntact(r.P(r.i), total)) {
        if (HoldsText(b, W(r.P(r.i + 1)))) {
          const Bytes nested = RebuildTextCode(r.P(r.i));
          r.buf.insert(r.buf.end(), nested.begin(), nested.end());
          // The nested code was read from the same window, so the walk moves on by its source
          // size, whatever size its rebuilt form has.
          r.i += total;
        } else {
          CopyItem(r, total);
        }
      } else {
        CopyItem(r, 1);
      }
    } else if (IsLengthRepaired(b)) {
      if (FrameIsIntact(r.P(r.i), total)) {
        CopyItem(r, total);
      } else {
        AddBufferFixMarker(r);
        RepairNestedLength(r, r.src_len - r.i);
      }
    } else if (b == 0xDB) {
      // Needs no bounds check: the trailer follows the text, so even from the last text byte the
      // next three positions lie within the code. The length word written below relies on the
      // same.
      const uint8_t sub = W(r.P(r.i + 1));
      if (sub > 3) {
        SearchInside(r, 10);
      } else if (sub <= 2) {
        db_replacement_due_ = true;
        if (FrameIsIntact(r.P(r.i), total)) {
          CopyItem(r, total);
        } else {
          AddBufferFixMarker(r);
          SearchInside(r, 40);
        }
      } else {
        SetWord(r.P(r.i + 2), 5);
        if (FrameIsIntact(r.P(r.i), total)) {
          CopyItem(r, 9);
          db_replacement_due_ = false;
        } else {
          AddBufferFixMarker(r);
          if (db_replacement_due_) {
            r.buf.insert(r.buf.end(), kReplacementDb, kReplacementDb + 9);
            db_replacement_due_ = false;
          }
          SearchInside(r, 9);
        }
      }
    } else {
      // 0xDD, 0xDF-0xFF
      if (FrameIsIntact(r.P(r.i), total)) {
        CopyItem(r, total);
      } else {
        // The lead byte is kept and no marker added, where Step would drop it.
        CopyItem(r, 1);
      }
    }
  }

  // Counterpart of RepairCodeLength for the rebuild buffer. left is the number of text bytes after
  // the lead byte; it may be 0, and then nothing is searched.
  void RepairNestedLength(Rebuild& r, int left) {
    const uint8_t c = W(r.P(r.i));
    const uint8_t sub = W(r.P(r.i + 1));
    const int e = ExpectedFor(c, sub);
    int bound = 0;
    if (e == -3 || e == -2) {
      bound = 10;
    } else if (e >= 0) {
      SetWord(r.P(r.i + 2), e);
      int total = 0;
      if (FrameIsIntact(r.P(r.i), total)) {
        CopyItem(r, e + 4);
        return;
      }
      bound = e + 4;
    } else {
      bound = 20;
    }
    AddBufferFixMarker(r);
    r.i += 1;
    if (left > 0) r.i += FindByteAhead(std::min(left, bound), c, r.P(r.i));
  }

  const Bytes& in_;
  size_t read_pos_ = 0;
  ReferenceRun run_;
  int32_t input_size_ = 0;
  int32_t text_start_ = 0;

  std::array<uint8_t, kWindowSize + 1> window_{};  // [0] unused
  int window_length_ = 0;
  int scan_pos_ = 1;
  int32_t input_left_ = 0;
  bool more_input_ = false;

  std::array<uint8_t, kBufferSize + 1> output_{};  // [0] unused
  int output_next_ = 1;
  int output_free_ = kBufferSize;

  // Belongs to the whole run rather than to one nesting level: a subgroup 0-2 code inside a text
  // code can cause a replacement later at the top level.
  bool db_replacement_due_ = false;
};

}  // namespace

// A fresh object for each call, so no state passes between documents. Input shorter than 16 bytes
// or with an unusable pointer throws std::invalid_argument.
ReferenceRun ReferenceRepair(const Bytes& document) { return Reference(document).Run(); }

// Gives test generators the same table the repair uses. Negative answers are not lengths: -1
// varies, -2 and -3 mean the subgroup is not valid.
int ReferenceExpectedLength(uint8_t code, uint8_t subgroup) { return ExpectedFor(code, subgroup); }

}  // namespace tova::test
