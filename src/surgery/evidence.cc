#include "surgery/evidence.h"

#include <algorithm>
#include <vector>

#include "repair/sound_run.h"
#include "util/little_endian.h"
#include "wp5/prefix.h"

namespace tova::surgery {

namespace {

// How much of a file is searched for sound text when its prefix is lost: a
// prefix is seldom larger (one holding graphics may be).
constexpr int64_t kSearchedForText = 4 << 20;

std::vector<uint8_t> ReadRange(File& input, int64_t from, int64_t count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
  input.Seek(from);
  bytes.resize(input.Read(bytes.data(), bytes.size()));
  return bytes;
}


// Where the prefix ends by the index blocks that survive where the first
// one is lost: every place that holds a whole index block (type FFFB, ten
// bytes a slot, every entry naming bytes of the file after the header)
// names packets, and the text follows the last of them. 16 when none does.
int64_t SurvivingPrefixEnd(const std::vector<uint8_t>& bytes, int64_t from, int64_t size) {
  int64_t end = from;
  for (size_t at = 0; at + wp5::kIndexSlotSize <= bytes.size(); ++at) {
    if (bytes[at] != 0xFB || bytes[at + 1] != 0xFF) continue;
    const int slots = ReadWord(&bytes[at + 2]);
    const int block_size = ReadWord(&bytes[at + 4]);
    if (slots < 2 || block_size != wp5::kIndexSlotSize * slots || at + static_cast<size_t>(block_size) > bytes.size())
      continue;
    int64_t named = from + static_cast<int64_t>(at) + block_size;
    bool whole = true;
    for (int e = 1; e < slots && whole; ++e) {
      const uint8_t* entry = &bytes[at + static_cast<size_t>(e) * wp5::kIndexSlotSize];
      const int64_t length = ReadLong(entry + 2);
      const int64_t offset = ReadLong(entry + 6);
      if (length == 0) continue;
      whole = offset >= wp5::kHeaderSize && offset + length <= size;
      named = std::max(named, offset + length);
    }
    if (whole) end = std::max(end, named);
  }
  return end;
}

// The starts of long runs of sound text after what surviving index blocks
// name: the earliest, then the longest, where that is another.
std::vector<TextStart> SoundTextStarts(File& input, int64_t size) {
  std::vector<uint8_t> head = ReadRange(input, wp5::kHeaderSize, std::min(size, kSearchedForText) - wp5::kHeaderSize);
  const int64_t from = std::min(SurvivingPrefixEnd(head, wp5::kHeaderSize, size), size);
  const std::vector<uint8_t> bytes = ReadRange(input, from, std::min(size, from + kSearchedForText) - from);
  std::vector<TextStart> starts;
  size_t longest_at = 0;
  size_t longest = 0;
  for (size_t at = 0; at < bytes.size();) {
    const repair::SoundRun run = repair::MeasureSoundRun(bytes.data() + at, bytes.size() - at);
    const bool to_the_end = at + run.length == bytes.size() && from + static_cast<int64_t>(bytes.size()) == size;
    const bool counts = run.codes > 0 && (static_cast<int64_t>(run.length) >= kLongSoundRun || to_the_end);
    if (counts) {
      if (starts.empty()) starts.push_back({from + static_cast<int64_t>(at), StartBasis::kSoundText});
      if (run.length > longest) {
        longest = run.length;
        longest_at = at;
      }
    }
    at += run.length + 1;
  }
  if (!starts.empty() && from + static_cast<int64_t>(longest_at) != starts.front().offset) {
    starts.push_back({from + static_cast<int64_t>(longest_at), StartBasis::kSoundText});
  }
  return starts;
}

void AddStart(std::vector<TextStart>& starts, int64_t offset, StartBasis basis) {
  for (const TextStart& s : starts) {
    if (s.offset == offset) return;
  }
  starts.push_back({offset, basis});
}

}  // namespace

std::string_view StartBasisName(StartBasis basis) {
  switch (basis) {
    case StartBasis::kPointer:
      return "pointer";
    case StartBasis::kIndexChain:
      return "index chain";
    case StartBasis::kSoundText:
      break;
  }
  return "sound text";
}

bool ReadsAsPlainText(File& input, int64_t offset, int64_t size) {
  if (offset < 0 || offset >= size) return false;
  // Room for the longest code to end past the run's first kLongSoundRun bytes.
  const int64_t wanted = std::min(kLongSoundRun, size - offset);
  const std::vector<uint8_t> bytes = ReadRange(input, offset, std::min(kLongSoundRun + 0x10004, size - offset));
  return static_cast<int64_t>(repair::MeasureSoundRun(bytes.data(), bytes.size()).length) >= wanted;
}

Evidence GatherEvidence(File& input) {
  Evidence e;
  e.size = FileSize32(input);
  uint8_t header[wp5::kHeaderSize] = {};
  const bool whole_header = ReadRange(input, 0, wp5::kHeaderSize).size() == wp5::kHeaderSize;
  if (whole_header) {
    const std::vector<uint8_t> h = ReadRange(input, 0, wp5::kHeaderSize);
    std::copy(h.begin(), h.end(), header);
  }
  for (size_t i = 0; i < wp5::kWp5Signature.size(); ++i) e.signature_bytes += header[i] == wp5::kWp5Signature[i];
  e.product_and_type = header[8] == 1 && header[9] == 10;
  e.pointer = wp5::DocumentPointer(header);
  e.key = wp5::EncryptionKey(header);
  e.layout = wp5::LayOutIndexChain(input, e.size);
  const bool chain = e.layout.sound && e.layout.blocks > 0;

  if (!whole_header) {
    e.header = HeaderKind::kNone;
  } else if (wp5::IsValidPrefix(header)) {
    e.header = HeaderKind::kSound;
  } else if (chain) {
    e.header = HeaderKind::kDamaged;
    e.header_basis = "a sound index chain";
  } else if (e.signature_bytes >= 3 || (e.signature_bytes >= 1 && e.product_and_type)) {
    e.header = HeaderKind::kDamaged;
    e.header_basis = "the rest of its header";
  }
  const bool wp5_fields = e.header == HeaderKind::kSound || e.signature_bytes >= 3 || e.product_and_type;
  e.version_byte = wp5_fields && header[10] == 0 && header[11] <= 1;
  e.version = e.version_byte ? header[11] : 0;

  // The pointer is trusted where it names a place for text and the chain,
  // if there is one, lays the text out from there too.
  if (e.pointer < 0) {
    e.pointer_doubt = "the document pointer is negative";
  } else if (e.pointer >= e.size - 1) {
    e.pointer_doubt = "the document pointer lies past the end of the text";
  } else if (e.pointer < wp5::kHeaderSize && (chain || !ReadsAsPlainText(input, wp5::kHeaderSize, e.size))) {
    // Where plain text follows the header and no chain says otherwise, the
    // text starts there, as the Ordinary Way takes it to.
    e.pointer_doubt = "the document pointer lies inside the header";
  } else if (chain && e.pointer < e.layout.named_end) {
    e.pointer_doubt = "the index chain names prefix bytes up to " + std::to_string(e.layout.named_end) +
                      ", past the document pointer";
  } else if (chain && e.pointer < e.layout.end && !ReadsAsPlainText(input, e.pointer, e.size)) {
    e.pointer_doubt = "the document pointer lies in the graphics the index chain lays out up to " +
                      std::to_string(e.layout.end);
  } else if (chain && e.pointer > e.layout.end && ReadsAsPlainText(input, e.layout.end, e.size)) {
    e.pointer_doubt = "text that no packet of the index chain names lies from " + std::to_string(e.layout.end) +
                      " up to the document pointer";
  }
  const bool pointer_trusted = e.pointer_doubt.empty();
  if (pointer_trusted) AddStart(e.starts, std::max<int64_t>(e.pointer, wp5::kHeaderSize), StartBasis::kPointer);
  if (chain && e.layout.end <= e.size - 2) AddStart(e.starts, e.layout.end, StartBasis::kIndexChain);
  // No chain and no pointer to go by: the prefix is lost, and the text is
  // where sound text runs long.
  if (!chain && !pointer_trusted) {
    for (const TextStart& s : SoundTextStarts(input, e.size)) AddStart(e.starts, s.offset, s.basis);
    if (e.header == HeaderKind::kNone && !e.starts.empty()) {
      e.header = HeaderKind::kLostPrefix;
      e.header_basis = "sound WP5 text from " + std::to_string(e.starts.front().offset);
    }
  }

  if (e.key != 0 && e.header != HeaderKind::kNone) {
    // A ciphered document reads as noise after its header: neither its
    // chain nor its text is plain.
    e.key_is_damage = chain || (!e.starts.empty() && ReadsAsPlainText(input, e.starts.front().offset, e.size));
    e.locked = !e.key_is_damage;
  }
  return e;
}

}  // namespace tova::surgery
