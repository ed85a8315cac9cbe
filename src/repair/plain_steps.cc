#include "repair/plain_steps.h"

#include <array>
#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

namespace {

// The length of the fixed-length code that a byte begins, 0 for any other
// byte: one look-up per code in the loop below.
constexpr auto kFixedLengthOf = [] {
  std::array<uint8_t, 256> lengths{};
  for (int x = 0; x < 256; ++x) {
    const auto b = static_cast<uint8_t>(x);
    if (wp5::IsFixedCode(b)) lengths[static_cast<size_t>(x)] = static_cast<uint8_t>(wp5::FixedCodeLength(b));
  }
  return lengths;
}();

// The loop, with the mask of the code bytes in 64 bytes from CodeBytes.
// Inlined into each version, so that the mask is computed in its
// instructions.
template <uint64_t (*CodeBytes)(const uint8_t*)>
[[gnu::always_inline]] inline int PassPlainStepsWith(const uint8_t* window, int i, int end, int limit) {
  int run_start = i;  // the run being passed began here
  while (i + 64 <= end) {
    uint64_t codes = CodeBytes(window + i);
    int next = i + 64;
    while (codes != 0) {
      const int at = i + std::countr_zero(codes);
      const uint8_t x = window[at];
      const int after = at + kFixedLengthOf[x];
      // A code that is not fixed-length (length 0), is not closed by its own
      // byte within the bytes up to limit, or is followed by a stray byte:
      // the scanner's own steps decide there. A sound one ends at or before
      // limit < end, so the byte at after is valid data.
      if (after == at || !FixedCodeIsSound(window + at, after - at, limit - at) || window[after] == 0) {
        return run_start;
      }
      run_start = after;
      if (after - i >= 64) {
        next = after;
        break;
      }
      codes &= ~uint64_t{0} << (after - i);
    }
    i = next;
  }
  return run_start;
}

int PassPlainStepsPortable(const uint8_t* window, int i, int end, int limit) {
  return PassPlainStepsWith<CodeBytesOf64>(window, i, end, limit);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// A byte is a code byte when its two top bits are set: bit 6 shifted onto
// bit 7 (within 16-bit lanes, so each byte's own bit 6 lands on its bit 7),
// and with the byte, leaves bit 7 set for exactly those.
[[gnu::target("avx2")]] inline uint32_t CodeBytesOf32Avx2(const uint8_t* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(v, _mm256_slli_epi16(v, 1))));
}

[[gnu::target("avx2")]] inline uint64_t CodeBytesOf64Avx2(const uint8_t* p) {
  return CodeBytesOf32Avx2(p) | static_cast<uint64_t>(CodeBytesOf32Avx2(p + 32)) << 32;
}

[[gnu::target("avx512bw")]] inline uint64_t CodeBytesOf64Avx512(const uint8_t* p) {
  return _mm512_cmpge_epu8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(static_cast<char>(0xC0)));
}

[[gnu::target("avx2"), gnu::flatten]] int PassPlainStepsAvx2(const uint8_t* window, int i, int end, int limit) {
  return PassPlainStepsWith<CodeBytesOf64Avx2>(window, i, end, limit);
}

[[gnu::target("avx512bw"), gnu::flatten]] int PassPlainStepsAvx512(const uint8_t* window, int i, int end,
                                                                    int limit) {
  return PassPlainStepsWith<CodeBytesOf64Avx512>(window, i, end, limit);
}
#define TOVA_PLAIN_STEPS_X86 1
#endif

}  // namespace

std::vector<PlainStepsVersion> UsablePlainStepsVersions() {
  std::vector<PlainStepsVersion> versions;
#if defined(TOVA_PLAIN_STEPS_X86)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) versions.push_back({"avx512bw", PassPlainStepsAvx512});
  if (__builtin_cpu_supports("avx2")) versions.push_back({"avx2", PassPlainStepsAvx2});
#endif
  versions.push_back({"portable", PassPlainStepsPortable});
  return versions;
}

int PassPlainSteps(const uint8_t* window, int i, int end, int limit) {
  static const auto chosen = UsablePlainStepsVersions().front().pass;
  return chosen(window, i, end, limit);
}

}  // namespace tova::repair
