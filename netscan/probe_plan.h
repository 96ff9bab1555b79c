#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netscan/scan_range.h"

// Which addresses the TCP probe tries, a batch at a time. Every address of
// the range is tried once, lowest first, whether it answered the sweep or
// not: a server whose name service is off still takes connections. Batches
// go out while the sweep goes on, a whole one as soon as the sweep is past
// it, so that once the sweep is over only its last addresses are left: a /24
// costs four batches of 64 in all, three of them under the sweep's own
// waits. Nothing outside the range is ever tried, and no address twice.
class ProbePlan {
public:
    ProbePlan(const ScanRange& range, std::size_t batchSize);

    // The sweep has waited for the first `count` addresses of the range.
    void Swept(std::uint64_t count) { swept_ = count < range_.count() ? count : range_.count(); }
    // A whole batch of swept addresses is waiting to be tried.
    bool BatchDue() const { return !stopped_ && swept_ - next_ >= batchSize_; }
    // The next addresses to try at once: a whole batch of swept ones while
    // the sweep goes on; once it is over (`sweepOver`), what is left. Empty
    // when none is due.
    std::vector<std::uint32_t> NextBatch(bool sweepOver);
    // A stop: of the addresses not tried yet, only these hosts that answered
    // the sweep are left; the others go.
    void Stop(const std::vector<std::uint32_t>& answered);

    // The addresses tried so far, and in all as the plan stands now: the bar
    // reaches its end with the last batch, also after a stop.
    std::uint64_t Tried() const { return tried_; }
    std::uint64_t Total() const { return stopped_ ? tried_ + left_.size() : range_.count(); }

private:
    ScanRange range_;
    std::size_t batchSize_;
    std::uint64_t swept_ = 0;
    std::uint64_t next_ = 0;  // offset into the range of the next address to try
    std::uint64_t tried_ = 0;
    bool stopped_ = false;
    std::vector<std::uint32_t> left_;  // after a stop: the answered hosts still untried
};
