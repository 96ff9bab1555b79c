#include <gtest/gtest.h>

#include "netscan/probe_plan.h"

namespace {

std::uint32_t A(const char* text) { return *InetAddr(text); }
const std::uint32_t B = A("198.51.100.0");
using Batch = std::vector<std::uint32_t>;

std::vector<Batch> Rest(ProbePlan& plan) {
    std::vector<Batch> batches;
    for (auto batch = plan.NextBatch(true); !batch.empty(); batch = plan.NextBatch(true)) batches.push_back(batch);
    return batches;
}

Batch Addresses(std::uint32_t from, std::uint32_t to) {
    Batch all;
    for (std::uint64_t a = from; a <= to; ++a) all.push_back(static_cast<std::uint32_t>(a));
    return all;
}

// While the sweep goes on only whole batches of swept addresses are due.
TEST(ProbePlan, DuringTheSweepOnlyWholeBatchesOfSweptAddresses) {
    ProbePlan plan(SetScanRange("198.51.100.1", "198.51.100.255"), 64);
    struct Step {
        std::uint64_t swept;
        Batch due;
    };
    const Step steps[] = {
        {0, {}},
        {63, {}},
        {64, Addresses(B + 1, B + 64)},
        {100, {}},
        {200, Addresses(B + 65, B + 128)},  // one batch at a time, even when two are ready
        {200, Addresses(B + 129, B + 192)},
        {200, {}},
    };
    for (const Step& s : steps) {
        plan.Swept(s.swept);
        EXPECT_EQ(plan.NextBatch(false), s.due) << s.swept;
    }
    plan.Swept(255);
    EXPECT_EQ(Rest(plan), std::vector<Batch>{Addresses(B + 193, B + 255)});
    EXPECT_EQ(plan.Tried(), 255u);
    EXPECT_EQ(plan.Total(), 255u);
}

// What is left once the sweep is over: every address not yet tried, in
// batches, lowest first; a stop leaves the hosts that answered alone.
TEST(ProbePlan, WhatIsLeftAfterTheSweep) {
    struct Case {
        const char* name;
        const char *start, *end;
        std::uint64_t triedDuringSweep;  // swept count when one whole batch went out; 0: none
        bool stopped;
        Batch answered;
        std::size_t batchSize;
        std::vector<Batch> rest;
    };
    const Case cases[] = {
        {"a short range", "198.51.100.1", "198.51.100.5", 0, false, {}, 2,
         {{B + 1, B + 2}, {B + 3, B + 4}, {B + 5}}},
        {"after a batch under the sweep", "198.51.100.1", "198.51.100.6", 4, false, {B + 2}, 4, {{B + 5, B + 6}}},
        {"the range given the other way round", "198.51.100.7", "198.51.100.5", 0, false, {}, 64,
         {{B + 5, B + 6, B + 7}}},
        {"one address", "198.51.100.7", "198.51.100.7", 0, false, {}, 64, {{B + 7}}},
        {"at the top of the address space", "255.255.255.253", "255.255.255.254", 0, false, {}, 64,
         {{0xFFFFFFFDu, 0xFFFFFFFEu}}},
        {"stopped: the answered hosts alone, in their order", "198.51.100.1", "198.51.100.255", 0, true,
         {B + 9, B + 200, B + 3}, 2, {{B + 9, B + 200}, {B + 3}}},
        {"stopped: tried ones, outsiders and repeats left out", "198.51.100.1", "198.51.100.20", 4, true,
         {B + 2, B + 6, A("198.51.101.6"), B + 6, B + 21, B + 5}, 4, {{B + 6, B + 5}}},
        {"stopped with nothing answered", "198.51.100.1", "198.51.100.255", 0, true, {}, 64, {}},
    };
    for (const Case& c : cases) {
        ProbePlan plan(SetScanRange(c.start, c.end), c.batchSize);
        if (c.triedDuringSweep) {
            plan.Swept(c.triedDuringSweep);
            EXPECT_EQ(plan.NextBatch(false).size(), c.batchSize) << c.name;
        }
        if (c.stopped) plan.Stop(c.answered);
        EXPECT_EQ(Rest(plan), c.rest) << c.name;
        EXPECT_EQ(plan.Tried(), plan.Total()) << c.name;
    }
}

// Every address of a /24 once, in four batches of 64, three of them while
// the sweep goes on when it is swept an address at a time.
TEST(ProbePlan, ASubnetIsTriedOnceInFourBatches) {
    const ScanRange range = SetScanRange("198.51.100.1", "198.51.100.255");
    ProbePlan plan(range, 64);
    std::vector<Batch> batches;
    for (std::uint64_t swept = 1; swept <= range.count(); ++swept) {
        plan.Swept(swept);
        if (auto batch = plan.NextBatch(false); !batch.empty()) batches.push_back(batch);
    }
    EXPECT_EQ(batches.size(), 3u);
    for (auto& batch : Rest(plan)) batches.push_back(batch);
    ASSERT_EQ(batches.size(), 4u);
    Batch tried;
    for (const auto& batch : batches) tried.insert(tried.end(), batch.begin(), batch.end());
    EXPECT_EQ(tried, Addresses(range.first, range.last));
}

// A wide range is walked as it is tried, never laid out in advance.
TEST(ProbePlan, AWideRangeGivesItsFirstBatchAtOnce) {
    ProbePlan plan(SetScanRange("0.0.0.1", "255.255.255.254"), 64);
    plan.Swept(64);
    const auto batch = plan.NextBatch(false);
    ASSERT_EQ(batch.size(), 64u);
    EXPECT_EQ(batch.front(), 1u);
    EXPECT_EQ(batch.back(), 64u);
    EXPECT_EQ(plan.Total(), 0xFFFFFFFEull);
}

}  // namespace
