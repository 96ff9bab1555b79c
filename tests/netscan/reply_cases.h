#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "netscan/nbstat_codec.h"
#include "tests/support/node_status_reply.h"

// Datagrams a scan may receive, with what each must give. Shared by the
// parser's tests and the fuzz target's seed corpus.
struct ReplyCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::optional<nbstat::NodeStatus> expected;
};

inline std::vector<ReplyCase> ReplyCases() {
    using V = std::vector<std::uint8_t>;
    const std::vector<NameEntry> example = {
        {"WORKGROUP", 0x00, true}, {"HOST", 0x00, false}, {"HOST", 0x20, false}, {"USER", 0x03, false}};
    std::vector<ReplyCase> cases;
    cases.push_back({"Example", NodeStatusReply(example),
                     nbstat::NodeStatus{"HOST", "USER", "WORKGROUP", "00.1A.2B.3C.4D.5E"}});
    cases.push_back({"NoFileServerName", NodeStatusReply({{"PRINTER", 0x00, false}, {"WG", 0x00, true}}),
                     nbstat::NodeStatus{"", "", "WG", "00.1A.2B.3C.4D.5E"}});
    cases.push_back({"TwoGroupsLaterWins", NodeStatusReply({{"FIRST", 0x00, true}, {"H", 0x20, false}, {"SECOND", 0x00, true}}),
                     nbstat::NodeStatus{"H", "", "SECOND", "00.1A.2B.3C.4D.5E"}});
    cases.push_back({"BytesBelow33BecomeBlanks",
                     NodeStatusReply({{std::string("\x01" "AB\tCD\x1F", 7), 0x20, false}}, {0xFF, 0xEE, 0x00, 0x01, 0x0A, 0xB0}),
                     nbstat::NodeStatus{"AB CD", "", "", "FF.EE.00.01.0A.B0"}});
    cases.push_back({"Windows1250Letters", NodeStatusReply({{"\xA3\xD3" "D\x8F", 0x20, false}}),
                     nbstat::NodeStatus{"ŁÓDŹ", "", "", "00.1A.2B.3C.4D.5E"}});
    cases.push_back({"GroupFlagDecidesNotSuffixAlone", NodeStatusReply({{"G", 0x20, true}, {"U", 0x00, false}}),
                     nbstat::NodeStatus{"", "", "", "00.1A.2B.3C.4D.5E"}});
    cases.push_back({"CountZero", NodeStatusReply({}), std::nullopt});
    {
        V no21 = NodeStatusReply(example);
        no21[47] = 0x20;  // type 0x0020, a name query answer
        cases.push_back({"NoNbstatTypeAndClass", no21, std::nullopt});
    }
    {
        V big = NodeStatusReply(example);
        big.resize(501, 0x00);
        cases.push_back({"MoreThan500Bytes", big, std::nullopt});
        V exact = NodeStatusReply(example);
        exact.resize(500, 0x00);
        cases.push_back({"Exactly500Bytes", exact, nbstat::NodeStatus{"HOST", "USER", "WORKGROUP", "00.1A.2B.3C.4D.5E"}});
    }
    {
        V cut = NodeStatusReply(example);
        cut.resize(57 + 18 * 2 + 5);  // two whole entries and part of the third
        cases.push_back({"TruncatedNameTable", cut, nbstat::NodeStatus{"", "", "WORKGROUP", ""}});
        V noMac = NodeStatusReply(example);
        noMac.resize(57 + 18 * 4 + 3);  // every name, half the unit identifier
        cases.push_back({"TruncatedMac", noMac, nbstat::NodeStatus{"HOST", "USER", "WORKGROUP", ""}});
        V macOnly = NodeStatusReply(example);
        macOnly.resize(57 + 18 * 4 + 6);  // no statistics after it
        cases.push_back({"MacWithoutStatistics", macOnly, nbstat::NodeStatus{"HOST", "USER", "WORKGROUP", "00.1A.2B.3C.4D.5E"}});
    }
    {
        V past = NodeStatusReply({{"ONE", 0x20, false}});
        past[56] = 255;  // 255 names claimed, one there
        cases.push_back({"Count255PastTheEnd", past, nbstat::NodeStatus{"ONE", "", "", ""}});
    }
    {
        V countCut = NodeStatusReply(example);
        countCut.resize(56);  // ends just before the name count
        cases.push_back({"EndsBeforeTheCount", countCut, std::nullopt});
    }
    cases.push_back({"OneByte", V{0x21}, std::nullopt});
    cases.push_back({"TwoBytes", V{0x21, 0x00}, std::nullopt});
    cases.push_back({"MarkerAtTheVeryEnd", V{0x00, 0x21, 0x00, 0x01}, std::nullopt});
    cases.push_back({"Empty", V{}, std::nullopt});
    return cases;
}

// Names the case in test output instead of dumping its bytes.
inline void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
