/*
 * Takes a document held in memory through the prefix copy and then the text repair, on one set of
 * buffers whose hooks count refills and note write-outs. The prefix copy has to come first, as it
 * yields the DocumentText the repair works from. The output is measured between the two steps, so
 * that what follows the prefix can be cut off as the repaired text. Tables of cases go through
 * this same run and are compared in printable form.
 */
#include "repair_harness.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "repair/ordinary_way.h"
#include "repair/output_batch.h"
#include "util/file.h"

namespace tova::test {

RepairRun RunOrdinaryWay(const Bytes& document, repair::ScanState* state, bool answer_locked) {
  MemoryFile input(document, "IN.DOC");
  MemoryFile output({}, "OUT.DOC");
  ScriptedQuestions questions(true, 0, answer_locked);
  repair::StreamBuffers buffers;
  RepairRun run;
  buffers.window().set_on_refill([&run] { ++run.dots; });
  buffers.output().set_on_write_out([&run](size_t size) { run.loads.push_back(size); });
  repair::ScanState own_state;
  repair::ScanState& scan_state = state ? *state : own_state;
  const Result<repair::DocumentText> text = repair::CopyCheckedPrefix(input, output, buffers, questions);
  if (!text.ok()) {
    run.failure = text.failure().message;
    run.output = output.bytes();
    return run;
  }
  // Measured before the repair adds anything; afterwards the bytes and writes of the prefix could
  // not be told from those of the text.
  const size_t prefix_writes = output.write_sizes().size();
  const size_t prefix_size = output.bytes().size();
  const Status repaired = repair::RepairText(buffers, scan_state, *text);
  if (!repaired.ok()) run.failure = repaired.failure().message;
  run.output = output.bytes();
  run.text.assign(run.output.begin() + static_cast<std::ptrdiff_t>(prefix_size), run.output.end());
  run.text_writes.assign(output.write_sizes().begin() + static_cast<std::ptrdiff_t>(prefix_writes),
                         output.write_sizes().end());
  ExpectBatchedWrites(run.loads, run.text_writes);
  return run;
}

void ExpectBatchedWrites(const std::vector<size_t>& loads, const std::vector<size_t>& writes) {
  size_t load_end = 0;
  size_t write_end = 0;
  auto load = loads.begin();
  for (size_t k = 0; k < writes.size(); ++k) {
    if (writes[k] == 0) continue;
    if (k + 1 < writes.size()) {
      EXPECT_GE(writes[k], repair::kOutputBatchSize) << "write " << k;
    }
    // Batch size aside, loads of 30, 20 and 50 written as 50 and 50 pass, since 30 + 20 ends
    // exactly at 50. A first write of 40 fails: the loads step from 30 to 50.
    write_end += writes[k];
    while (load != loads.end() && load_end < write_end) load_end += *load++;
    EXPECT_EQ(load_end, write_end) << "write " << k << " ends inside a load";
  }
  EXPECT_TRUE(load == loads.end()) << "loads that never reached the file";
}

RepairRun RepairTextOf(const Bytes& text, repair::ScanState* state) {
  return RunOrdinaryWay(Document(text), state);
}

Bytes Fix() { return Text("**FIX**"); }

std::string Printable(const Bytes& bytes) {
  std::string s;
  for (uint8_t b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      s += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      s += hex;
    }
  }
  return s;
}

void ExpectRepairs(const std::vector<RepairCase>& cases) {
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No state is passed, so each row starts from a fresh ScanState and nothing left due by one
    // row reaches the next.
    const RepairRun run = RepairTextOf(c.text);
    EXPECT_EQ(Printable(run.text), Printable(c.expected));
    if (c.dots != -1) {
      EXPECT_EQ(run.dots, c.dots);
    }
  }
}

}  // namespace tova::test
