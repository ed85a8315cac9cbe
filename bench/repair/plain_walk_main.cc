// tova_plain_walk IN OUT: the least a single-threaded Ordinary Way can do on
// a sound document, for the benchmark to compare with. It reads the input in
// 256 KB blocks behind the unscanned tail, walks the text item by item (runs
// of characters, their ends found 64 bytes at a time; fixed-length codes by
// both ends; variable-length codes by their frame), copies what it passed
// into a 1 MiB batch and writes each batch with one call. There is no
// repair: a damaged byte is simply dropped. Nothing of the engine is used.

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kRead = 256 * 1024;
constexpr size_t kKeep = 15000;  // no code is longer
constexpr size_t kBatch = 1024 * 1024;
constexpr int kFixedLength[8] = {4, 9, 11, 3, 3, 5, 6, 7};

uint64_t CodeBytes64(const uint8_t* p) {
  uint64_t mask = 0;
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(static_cast<char>(0xC0));
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top), top))))
            << (16 * k);
  }
#else
  for (int k = 0; k < 64; ++k) mask |= static_cast<uint64_t>(p[k] >= 0xC0) << k;
#endif
  return mask;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY);
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) return 2;
  std::vector<uint8_t> store(kKeep + kRead + 64);
  std::vector<uint8_t> batch(kBatch + kKeep + kRead);
  size_t held = 0;
  uint8_t header[16];
  if (::read(in, header, 16) != 16 || !WriteAll(out, header, 16)) return 1;
  uint8_t* s = store.data();
  size_t have = 0;
  size_t at = 0;
  bool ended = false;
  for (;;) {
    if (!ended && have - at <= kKeep) {
      std::memmove(s, s + at, have - at);
      have -= at;
      at = 0;
      const ssize_t n = ::read(in, s + have, kRead);
      if (n < 0) return 1;
      if (n == 0) ended = true;
      have += static_cast<size_t>(n);
      continue;  // until more than the tail is held, or the input has ended
    }
    if (at >= have) break;
    // Walk while a whole code is sure to lie in the store.
    const size_t limit = ended ? have : have - kKeep;  // have > kKeep here
    const size_t from = at;
    while (at < limit) {
      const uint8_t x = s[at];
      if (x < 0xC0) {
        size_t c = at;
        for (;;) {
          if (c + 64 > have) {
            while (c < have && s[c] < 0xC0) ++c;
            break;
          }
          if (const uint64_t m = CodeBytes64(s + c)) {
            c += static_cast<size_t>(std::countr_zero(m));
            break;
          }
          c += 64;
        }
        at = c;
      } else if (x <= 0xC7) {
        const size_t len = static_cast<size_t>(kFixedLength[x - 0xC0]);
        at += at + len <= have && s[at + len - 1] == x ? len : 1;
      } else if (x >= 0xD0 && at + 4 <= have) {
        const size_t n = static_cast<size_t>(s[at + 2] | s[at + 3] << 8);
        const bool sound = at + n + 4 <= have && static_cast<size_t>(s[at + n] | s[at + n + 1] << 8) == n && s[at + n + 2] == s[at + 1] &&
                           s[at + n + 3] == x;
        at += sound ? n + 4 : 1;
      } else {
        at += 1;
      }
    }
    std::memcpy(batch.data() + held, s + from, at - from);
    held += at - from;
    if (held >= kBatch) {
      if (!WriteAll(out, batch.data(), held)) return 1;
      held = 0;
    }
  }
  if (!WriteAll(out, batch.data(), held)) return 1;
  return ::close(out) == 0 ? 0 : 1;
}
