/*
 * Keeps plans and their bytes at equal indexes, and makes a repair only when no equal plan is
 * held.
 */
#include "scan/analysis/made_repairs.h"

namespace tova::scan {

void MadeRepairs::Add(const RepairPlan& plan, std::vector<uint8_t> bytes) {
  plans_.push_back(plan);
  made_.push_back(std::move(bytes));
}

const std::vector<uint8_t>* MadeRepairs::Bytes(const RepairPlan& plan, repair::StreamBuffers& buffers) {
  for (size_t k = 0; k < plans_.size(); ++k) {
    if (plans_[k] == plan) return &made_[k];
  }
  if (input_.empty()) return nullptr;
  Result<std::vector<uint8_t>> made = MakeRepair(plan, input_, buffers);
  if (!made.ok()) return nullptr;
  Add(plan, made.TakeValue());
  // The next Add may move the elements of made_, so use this pointer before it.
  return &made_.back();
}

}  // namespace tova::scan
