#include <gtest/gtest.h>

#include "netscan/probe_plan.h"

namespace {

std::uint32_t A(const char* text) { return *InetAddr(text); }

std::vector<std::vector<std::uint32_t>> AllBatches(ProbePlan& plan) {
    std::vector<std::vector<std::uint32_t>> batches;
    for (auto batch = plan.NextBatch(); !batch.empty(); batch = plan.NextBatch()) batches.push_back(batch);
    return batches;
}

std::vector<std::uint32_t> Addresses(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> all;
    for (std::uint64_t a = from; a <= to; ++a) all.push_back(static_cast<std::uint32_t>(a));
    return all;
}

TEST(ProbePlan, AnsweredHostsFirstThenTheRestOfTheRangeInTheSameBatches) {
    struct Case {
        const char* name;
        const char *start, *end;
        std::vector<std::uint32_t> answered;
        bool silentToo;
        std::size_t batchSize;
        std::vector<std::vector<std::uint32_t>> batches;
    };
    const std::uint32_t b = A("198.51.100.0");
    const Case cases[] = {
        {"answered in their order, the rest lowest first", "198.51.100.1", "198.51.100.6", {b + 5, b + 2}, true, 4,
         {{b + 5, b + 2, b + 1, b + 3}, {b + 4, b + 6}}},
        {"none answered", "198.51.100.1", "198.51.100.5", {}, true, 2, {{b + 1, b + 2}, {b + 3, b + 4}, {b + 5}}},
        {"only the answered (a stop during the sweep)", "198.51.100.1", "198.51.100.255", {b + 9, b + 200, b + 3},
         false, 2, {{b + 9, b + 200}, {b + 3}}},
        {"outside the range and repeats left out", "198.51.100.5", "198.51.100.7",
         {b + 4, b + 6, A("198.51.101.6"), b + 6, b + 8}, true, 64, {{b + 6, b + 5, b + 7}}},
        {"the range given the other way round", "198.51.100.7", "198.51.100.5", {}, true, 64,
         {{b + 5, b + 6, b + 7}}},
        {"one address", "198.51.100.7", "198.51.100.7", {b + 7}, true, 64, {{b + 7}}},
        {"every address answered", "198.51.100.1", "198.51.100.3", {b + 3, b + 1, b + 2}, true, 2,
         {{b + 3, b + 1}, {b + 2}}},
        {"at the top of the address space", "255.255.255.253", "255.255.255.254", {}, true, 64,
         {{0xFFFFFFFDu, 0xFFFFFFFEu}}},
    };
    for (const Case& c : cases) {
        ProbePlan plan(SetScanRange(c.start, c.end), c.answered, c.silentToo, c.batchSize);
        EXPECT_EQ(AllBatches(plan), c.batches) << c.name;
        EXPECT_EQ(plan.Tried(), plan.Total()) << c.name;
    }
}

// A /24 costs four batches of 64 in all, however many hosts answered.
TEST(ProbePlan, ASubnetCostsTheSameBatchesWhateverAnswered) {
    const ScanRange range = SetScanRange("198.51.100.1", "198.51.100.255");
    for (const std::size_t answeredCount : {0, 2, 70, 255}) {
        std::vector<std::uint32_t> answered;
        for (std::size_t i = 0; i < answeredCount; ++i)
            answered.push_back(range.last - static_cast<std::uint32_t>(i));  // the highest answer first
        ProbePlan plan(range, answered, true, 64);
        EXPECT_EQ(plan.Total(), 255u);
        const auto batches = AllBatches(plan);
        ASSERT_EQ(batches.size(), 4u) << answeredCount;
        std::vector<std::uint32_t> tried;
        for (const auto& batch : batches) tried.insert(tried.end(), batch.begin(), batch.end());
        EXPECT_TRUE(std::equal(answered.begin(), answered.end(), tried.begin())) << answeredCount;
        std::sort(tried.begin(), tried.end());
        EXPECT_EQ(tried, Addresses(range.first, range.last)) << answeredCount;
    }
}

// A stop in the middle: the answered hosts still untried stay, the other
// addresses go, and the bar's total shrinks to what was tried.
TEST(ProbePlan, AStopKeepsTheAnsweredAndDropsTheRest) {
    const std::uint32_t b = A("198.51.100.0");
    ProbePlan plan(SetScanRange("198.51.100.1", "198.51.100.255"), {b + 50, b + 60, b + 70}, true, 2);
    EXPECT_EQ(plan.NextBatch(), (std::vector<std::uint32_t>{b + 50, b + 60}));
    EXPECT_EQ(plan.NextBatch(), (std::vector<std::uint32_t>{b + 70, b + 1}));
    plan.DropSilent();
    EXPECT_TRUE(plan.NextBatch().empty());
    EXPECT_EQ(plan.Tried(), 4u);
    EXPECT_EQ(plan.Total(), 4u);

    ProbePlan early(SetScanRange("198.51.100.1", "198.51.100.255"), {b + 50, b + 60, b + 70}, true, 2);
    early.NextBatch();
    early.DropSilent();
    EXPECT_EQ(early.NextBatch(), (std::vector<std::uint32_t>{b + 70}));
    EXPECT_TRUE(early.NextBatch().empty());
    EXPECT_EQ(early.Total(), 3u);
}

// A wide range is walked as it is tried, never laid out in advance.
TEST(ProbePlan, AWideRangeGivesItsFirstBatchAtOnce) {
    ProbePlan plan(SetScanRange("0.0.0.1", "255.255.255.254"), {A("10.0.0.1")}, true, 64);
    const auto batch = plan.NextBatch();
    ASSERT_EQ(batch.size(), 64u);
    EXPECT_EQ(batch[0], A("10.0.0.1"));
    EXPECT_EQ(batch[1], 1u);
    EXPECT_EQ(batch[63], 63u);
    EXPECT_EQ(plan.Total(), 0xFFFFFFFEull);
}

}  // namespace
