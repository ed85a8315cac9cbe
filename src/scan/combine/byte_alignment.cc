#include "scan/combine/byte_alignment.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace tova::scan {

namespace {

constexpr int64_t kGram = 16;  // the bytes a look-up in the index is made by
// b's grams are indexed every kStep bytes, so that a run alike of kGram +
// kStep - 1 bytes is always found.
constexpr int64_t kStep = 8;
// How far ahead the copies are first sought back in step on the same
// offsets: a few wiped sectors (where as much of both is left, to the end).
constexpr int64_t kSameOffsetsSearch = 4096;
// Of the places in b where a gram stands (a gram of a code repeated all
// through a document stands in many), so many are looked at.
constexpr int kPlacesLookedAt = 16;
constexpr uint64_t kHashBase = 0x100000001B3ULL;

// How many bytes a and b hold alike from their starts, up to most.
int64_t Alike(const uint8_t* a, const uint8_t* b, int64_t most) {
  int64_t n = 0;
  while (n + 8 <= most && std::memcmp(a + n, b + n, 8) == 0) n += 8;
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// Whether n bytes are all one value: a wiped stretch (or a run of one
// code) is alike with any other, and puts no two copies in step.
bool OneValue(const uint8_t* p, int64_t n) {
  return std::all_of(p, p + n, [p](uint8_t b) { return b == p[0]; });
}

uint64_t GramHash(const uint8_t* p) {
  uint64_t hash = 0;
  for (int64_t k = 0; k < kGram; ++k) hash = hash * kHashBase + p[k] + 1;
  return hash;
}

// The weight of a gram's first byte in its hash, to roll the hash on.
uint64_t FirstBytePower() {
  uint64_t power = 1;
  for (int64_t k = 1; k < kGram; ++k) power *= kHashBase;
  return power;
}

// b's grams every kStep bytes, by hash and then place.
class GramIndex {
 public:
  explicit GramIndex(std::span<const uint8_t> b) {
    for (int64_t at = 0; at + kGram <= static_cast<int64_t>(b.size()); at += kStep) {
      entries_.push_back({GramHash(b.data() + at), at});
    }
    std::sort(entries_.begin(), entries_.end());
  }

  // Offers look the places from `from` on (and before until) where a gram
  // of that hash stands, in order, until it takes one.
  template <class Look>
  void Offer(uint64_t hash, int64_t from, int64_t until, Look look) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{hash, from});
    for (int looked = 0; it != entries_.end() && it->hash == hash && it->at < until && looked < kPlacesLookedAt;
         ++it, ++looked) {
      if (look(it->at)) return;
    }
  }

 private:
  struct Entry {
    uint64_t hash;
    int64_t at;
    auto operator<=>(const Entry&) const = default;
  };
  std::vector<Entry> entries_;
};

class Aligner {
 public:
  Aligner(std::span<const uint8_t> a, std::span<const uint8_t> b, const Alignment& how)
      : a_(a.data()),
        b_(b.data()),
        na_(static_cast<int64_t>(a.size())),
        nb_(static_cast<int64_t>(b.size())),
        b_span_(b),
        least_match_(how.least_match),
        even_in_place_(how.even_in_place),
        unique_anchors_(how.unique_anchors) {}

  std::vector<Match> Run() {
    int64_t i = 0;
    int64_t j = 0;
    while (i < na_ && j < nb_) {
      const int64_t n = Alike(a_ + i, b_ + j, std::min(na_ - i, nb_ - j));
      if (n > 0) {
        Add(i, j, n);
        i += n;
        j += n;
      }
      if (i == na_ || j == nb_) break;
      std::optional<Place> next = OnTheSameOffsets(i, j);
      if (!next && (!even_in_place_ || na_ - i != nb_ - j)) next = Anywhere(i, j);
      if (!next) break;
      i = next->a;
      j = next->b;
    }
    return std::move(matches_);
  }

 private:
  struct Place {
    int64_t a;
    int64_t b;
  };

  void Add(int64_t i, int64_t j, int64_t n) {
    if (!matches_.empty() && matches_.back().a_end() == i && matches_.back().b_end() == j) {
      matches_.back().length += n;
    } else {
      matches_.push_back({i, j, n});
    }
  }

  // The bytes alike from (ia, ib) that count as a match: least_match_, or
  // all that is left of either copy.
  int64_t Needed(int64_t ia, int64_t ib) const { return std::min({least_match_, na_ - ia, nb_ - ib}); }

  // Whether the copies are back in step at (ia, ib) on other offsets than
  // before: a match of least_match_, or one that runs to the end of both
  // (the few bytes left of one copy are found anywhere in the other).
  bool InStep(int64_t ia, int64_t ib) const {
    const int64_t left = std::min(na_ - ia, nb_ - ib);
    if (left < least_match_) return na_ - ia == nb_ - ib && Alike(a_ + ia, b_ + ib, left) == left;
    return Alike(a_ + ia, b_ + ib, least_match_) == least_match_ && !OneValue(a_ + ia, least_match_);
  }

  // Damage in place: the first place after the difference where the copies
  // hold a match on the same offsets as before it.
  std::optional<Place> OnTheSameOffsets(int64_t i, int64_t j) const {
    const int64_t shift = j - i;
    const int64_t search = even_in_place_ && na_ - i == nb_ - j ? na_ : kSameOffsetsSearch;
    for (int64_t at = i + 1; at - i <= search && at < na_ && at + shift < nb_;) {
      const int64_t needed = Needed(at, at + shift);
      const int64_t alike = Alike(a_ + at, b_ + at + shift, needed);
      if (alike >= needed && !OneValue(a_ + at, needed) &&
          (!unique_anchors_ || needed < kGram || StandsOnce(at, at + shift))) {
        return Place{at, at + shift};
      }
      // A run alike that starts inside this one ends where it ends.
      at += alike + 1;
    }
    return std::nullopt;
  }

  // Bytes inserted or lost in either copy: of the places where the copies
  // hold a match again (not of one value), the one that skips the fewest
  // bytes of the two.
  std::optional<Place> Anywhere(int64_t i, int64_t j) {
    if (!index_) index_.emplace(b_span_);
    static const uint64_t kPower = FirstBytePower();
    std::optional<Place> best;
    int64_t best_cost = std::numeric_limits<int64_t>::max();
    uint64_t hash = 0;
    for (int64_t at = i; at + kGram <= na_; ++at) {
      // A match found from here on starts at most kStep - 1 bytes before it.
      if (best && at - i - (kStep - 1) >= best_cost) break;
      hash = at == i ? GramHash(a_ + at) : (hash - (a_[at - 1] + 1ULL) * kPower) * kHashBase + a_[at + kGram - 1] + 1;
      const int64_t until = best ? std::min(nb_, j + best_cost - (at - i) + kStep) : nb_;
      index_->Offer(hash, j, until, [&](int64_t place) {
        if (std::memcmp(a_ + at, b_ + place, kGram) != 0) return false;
        int64_t from_a = at;
        int64_t from_b = place;
        while (from_a > i && from_b > j && a_[from_a - 1] == b_[from_b - 1]) {
          --from_a;
          --from_b;
        }
        if (unique_anchors_ && !StandsOnce(at, place)) return false;
        if (!InStep(from_a, from_b)) return false;
        // The first place that counts skips the fewest bytes of b.
        if (const int64_t cost = (from_a - i) + (from_b - j); cost < best_cost) {
          best_cost = cost;
          best = Place{from_a, from_b};
        }
        return true;
      });
    }
    return best;
  }

  const uint8_t* a_;
  const uint8_t* b_;
  int64_t na_;
  int64_t nb_;
  std::span<const uint8_t> b_span_;
  // Whether the gram at a's offset at, found at b's place, stands nowhere
  // else in either.
  bool StandsOnce(int64_t at, int64_t place) const {
    auto count = [](const uint8_t* in, int64_t size, const uint8_t* gram) {
      int found = 0;
      for (int64_t k = 0; k + kGram <= size && found < 2; ++k) found += std::memcmp(in + k, gram, kGram) == 0;
      return found;
    };
    return count(a_, na_, a_ + at) == 1 && count(b_, nb_, b_ + place) == 1;
  }

  int64_t least_match_;
  bool even_in_place_;
  bool unique_anchors_;
  std::optional<GramIndex> index_;  // made at the first difference that needs it
  std::vector<Match> matches_;
};

}  // namespace

std::vector<Match> AlignBytes(std::span<const uint8_t> a, std::span<const uint8_t> b, const Alignment& how) {
  return Aligner(a, b, how).Run();
}

}  // namespace tova::scan
