#include "netscan/probe_plan.h"

#include <algorithm>

ProbePlan::ProbePlan(const ScanRange& range, const std::vector<std::uint32_t>& answered, bool silentToo,
                     std::size_t batchSize)
    : range_(range), silentToo_(silentToo), batchSize_(std::max<std::size_t>(batchSize, 1)) {
    for (const std::uint32_t a : answered) {
        if (a < range_.first || a > range_.last) continue;
        if (answeredSet_.insert(a).second) answered_.push_back(a);
    }
}

std::uint64_t ProbePlan::Total() const {
    return silentToo_ ? range_.count() : answered_.size() + silentTried_;
}

std::vector<std::uint32_t> ProbePlan::NextBatch() {
    std::vector<std::uint32_t> batch;
    while (batch.size() < batchSize_ && nextAnswered_ < answered_.size()) batch.push_back(answered_[nextAnswered_++]);
    // Counted from the range's start, not compared: it may end at the top of
    // the address space.
    while (silentToo_ && batch.size() < batchSize_ && nextOffset_ < range_.count()) {
        const auto address = static_cast<std::uint32_t>(range_.first + nextOffset_++);
        if (answeredSet_.count(address)) continue;
        batch.push_back(address);
        ++silentTried_;
    }
    tried_ += batch.size();
    return batch;
}
