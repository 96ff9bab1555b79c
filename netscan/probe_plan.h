#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "netscan/scan_range.h"

// Which addresses the TCP probe after a sweep tries, a batch at a time. The
// hosts that answered the sweep come first, in the order they answered; the
// other addresses of the range fill the same batches, lowest first, so a /24
// costs four batches of 64 in all, however many answered.
// Nothing outside the range is ever tried, and no address twice.
class ProbePlan {
public:
    // `answered`: the addresses that answered the sweep; any outside the
    // range, and repeats, are left out. `silentToo` false: they alone.
    ProbePlan(const ScanRange& range, const std::vector<std::uint32_t>& answered, bool silentToo,
              std::size_t batchSize);

    // The next addresses to try at once; empty when the plan is done.
    std::vector<std::uint32_t> NextBatch();
    // A stop: the hosts that answered and are still untried stay, what is
    // left of the other addresses goes.
    void DropSilent() { silentToo_ = false; }

    // The addresses tried so far, and in all as the plan stands now: the bar
    // reaches its end with the last batch, also after a stop.
    std::uint64_t Tried() const { return tried_; }
    std::uint64_t Total() const;

private:
    ScanRange range_;
    std::vector<std::uint32_t> answered_;
    std::set<std::uint32_t> answeredSet_;
    bool silentToo_;
    std::size_t batchSize_;
    std::size_t nextAnswered_ = 0;
    std::uint64_t nextOffset_ = 0;  // into the range: where the search for silent addresses goes on
    std::uint64_t silentTried_ = 0;
    std::uint64_t tried_ = 0;
};
