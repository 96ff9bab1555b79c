#include <gtest/gtest.h>

#include "tests/netscan/reply_cases.h"

namespace {

TEST(NodeStatusQuery, IsTheFiftyBytesOfAWildcardRequest) {
    const std::vector<std::uint8_t> expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 'C', 'K', 'A', 'A',
        'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A', 'A', 'A', 'A',
        'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  0x00, 0x00, 0x21, 0x00, 0x01};
    const auto& query = nbstat::NodeStatusQuery();
    EXPECT_EQ(std::vector<std::uint8_t>(query.begin(), query.end()), expected);
}

class ReplyParse : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyParse, GivesTheRecordOrNothing) {
    const ReplyCase& c = GetParam();
    // Only the received bytes exist: the sanitizers catch any read past them.
    const std::vector<std::uint8_t> exact(c.bytes.begin(), c.bytes.end());
    const auto status = nbstat::ParseNodeStatusReply(exact.data(), exact.size());
    ASSERT_EQ(status.has_value(), c.expected.has_value());
    if (!status) return;
    EXPECT_EQ(status->Name, c.expected->Name);
    EXPECT_EQ(status->Description, c.expected->Description);
    EXPECT_EQ(status->Group, c.expected->Group);
    EXPECT_EQ(status->MAC, c.expected->MAC);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplyParse, ::testing::ValuesIn(ReplyCases()),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

}  // namespace
