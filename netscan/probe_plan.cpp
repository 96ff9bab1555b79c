#include "netscan/probe_plan.h"

#include <algorithm>

ProbePlan::ProbePlan(const ScanRange& range, std::size_t batchSize)
    : range_(range), batchSize_(std::max<std::size_t>(batchSize, 1)) {}

std::vector<std::uint32_t> ProbePlan::NextBatch(bool sweepOver) {
    std::vector<std::uint32_t> batch;
    if (stopped_) {
        const std::size_t n = std::min(batchSize_, left_.size());
        batch.assign(left_.begin(), left_.begin() + static_cast<std::ptrdiff_t>(n));
        left_.erase(left_.begin(), left_.begin() + static_cast<std::ptrdiff_t>(n));
    } else {
        // Counted from the range's start, not compared: it may end at the top
        // of the address space.
        if (!sweepOver && !BatchDue()) return batch;
        const std::uint64_t end = sweepOver ? range_.count() : swept_;
        while (batch.size() < batchSize_ && next_ < end)
            batch.push_back(static_cast<std::uint32_t>(range_.first + next_++));
    }
    tried_ += batch.size();
    return batch;
}

void ProbePlan::Stop(const std::vector<std::uint32_t>& answered) {
    if (stopped_) return;
    stopped_ = true;
    for (const std::uint32_t a : answered) {
        if (a < range_.first || a > range_.last || std::uint64_t{a} - range_.first < next_) continue;
        if (std::find(left_.begin(), left_.end(), a) == left_.end()) left_.push_back(a);
    }
}
