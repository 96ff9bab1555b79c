#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/server_answer.h"
#include "common/wire_handshake.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using End = TcpReply::End;
using State = wire::ConnectAnswer::State;

Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What the real server answered, recorded by tests/tools/capture_wire_answers.sh.
Bytes Recorded(const std::string& name) {
    std::ifstream in(std::string(USTAWNIK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ConnectRequest, IsWhatAClientOfTheOlderGenerationSends) {
    // op_connect, op_attach, connect version 2, generic architecture, no
    // database, three versions, the user "ustawnik" on the host "ustawnik"
    // with user verification, then versions 10, 11 and 12 with their types
    // and rising weights.
    EXPECT_EQ(wire::LegacyConnectRequest(),
              Hex("00000001000000130000000200000001000000000000000300000016"
                  "010875737461776e696b040875737461776e696b06000000"
                  "0000000a00000001000000020000000300000002"
                  "0000800b00000001000000020000000500000004"
                  "0000800c00000001000000020000000500000006"));
    EXPECT_EQ(wire::CurrentConnectRequest(),
              Hex("00000001000000130000000200000001000000000000000100000016"
                  "010875737461776e696b040875737461776e696b06000000"
                  "0000800d00000001000000020000000500000008"));
}

struct ParseCase {
    const char* name;
    Bytes bytes;
    State state;
    int version = 0;
};

std::vector<ParseCase> ParseCases() {
    return {
        {"RecordedAccept", Recorded("wirecrypt-enabled-legacy.bin"), State::Whole, 12},
        {"RecordedReject", Recorded("wirecrypt-required-legacy.bin"), State::Whole},
        {"RecordedContinueAuthentication", Recorded("wirecrypt-required-current.bin"), State::Whole},
        {"AcceptOfVersionTenUnsigned", Hex("000000030000000a0000000100000003"), State::Whole, 10},
        {"AcceptWithTrailingBytes", Hex("00000003ffff800c000000010000000500000004"), State::Whole, 12},
        {"ConditionalAcceptWithPlugin",
         Hex("00000062ffff800d0000000100000005" "00000000" "00000003537270" "00" "00000000" "00000000"),
         State::Whole, 13},
        {"ErrorResponse",
         Hex("00000009000000000000000000000000" "00000000" "00000001140006e8" "00000002" "00000005" "4e6f706521000000"
             "00000000"),
         State::Whole},
        {"Empty", {}, State::Incomplete},
        {"HalfAnOperation", Hex("0000"), State::Incomplete},
        {"AcceptCut", Hex("00000003ffff800c00000001"), State::Incomplete},
        {"ResponseWithoutItsEnd", Hex("0000000900000000000000000000000000000000" "00000001140006e8"), State::Incomplete},
        {"HttpAnswer", Text("HTTP/1.1 400 Bad Request\r\n\r\n"), State::NotThisProtocol},
        {"OneByteOfText", Text("H"), State::NotThisProtocol},
        {"UnknownOperation", Hex("00000063"), State::NotThisProtocol},
        {"AcceptOfVersionZero", Hex("00000003000000000000000100000005"), State::NotThisProtocol},
        {"AcceptWithAWideVersion", Hex("000000031234000c0000000100000005"), State::NotThisProtocol},
        {"BufferLongerThanAnyAnswer", Hex("0000005cffffffff"), State::NotThisProtocol},
        {"StatusOfAnUnknownKind", Hex("0000000900000000000000000000000000000000" "00000063"), State::NotThisProtocol},
    };
}

class AnswerParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AnswerParse, SaysWholeIncompleteOrForeign) {
    const ParseCase& c = GetParam();
    const Bytes exact = c.bytes;  // only these bytes exist: the sanitizers catch a read past them
    const wire::ConnectAnswer a = wire::ParseConnectAnswer(exact.data(), exact.size());
    EXPECT_EQ(a.state, c.state);
    EXPECT_EQ(a.version, c.version);
    // Every shorter prefix of a whole answer waits for more, never more than that.
    if (c.state != State::Whole) return;
    for (std::size_t n = 0; n < exact.size(); ++n) {
        const Bytes prefix(exact.begin(), exact.begin() + static_cast<std::ptrdiff_t>(n));
        const State s = wire::ParseConnectAnswer(prefix.data(), prefix.size()).state;
        EXPECT_TRUE(s == State::Incomplete || (c.name == std::string("AcceptWithTrailingBytes") && n >= 16)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AnswerParse, ::testing::ValuesIn(ParseCases()),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(AnswerParse, KeepsAnErrorResponsesWordsPrintableAndBounded) {
    Bytes bytes = Hex("0000000900000000000000000000000000000000" "00000001140006e8" "00000002" "00000384");
    for (int i = 0; i < 900; ++i) bytes.push_back(i % 2 ? 'x' : 0x07);
    bytes.insert(bytes.end(), 4, 0);  // the end
    const wire::ConnectAnswer a = wire::ParseConnectAnswer(bytes.data(), bytes.size());
    ASSERT_EQ(a.state, State::Whole);
    EXPECT_EQ(a.errorCodes, std::vector<std::uint32_t>{335546088});
    EXPECT_EQ(a.errorText.size(), 200u);
    EXPECT_EQ(a.errorText.substr(0, 4), "?x?x");
}

TEST(AnswerParse, AnAnswerLongerThanTheCapacityIsForeign) {
    // A status of items each within bounds, together longer than any answer.
    Bytes bytes = Hex("0000000900000000000000000000000000000000");
    for (int i = 0; i < 60; ++i) {
        const Bytes item = Hex("00000002000000200000000000000000000000000000000000000000000000000000000000000000");
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    EXPECT_EQ(wire::ParseConnectAnswer(bytes.data(), bytes.size()).state, State::NotThisProtocol);
}

struct AnswerCase {
    const char* name;
    TcpReply legacy;
    TcpReply current;
    std::optional<std::string> text;
    int version = 0;
};

std::vector<AnswerCase> AnswerCases() {
    const TcpReply accept12{End::Whole, Recorded("wirecrypt-enabled-legacy.bin")};
    const TcpReply reject{End::Whole, Recorded("wirecrypt-required-legacy.bin")};
    const TcpReply continues{End::Whole, Recorded("wirecrypt-enabled-current.bin")};
    const TcpReply rejectCurrent{End::Whole, Hex("00000004")};
    const TcpReply silent{End::TimeUp, {}};
    const TcpReply error{End::Whole, Hex("0000000900000000000000000000000000000000" "00000002" "00000005"
                                        "4e6f706521000000" "00000000")};
    const TcpReply errorCode{End::Whole, Hex("0000000900000000000000000000000000000000" "00000001140006e8" "00000000")};
    return {
        {"WireCryptEnabled", accept12, continues, "Firebird 3.0 lub nowszy", 12},
        {"WireCryptRequired", reject, {End::Whole, Recorded("wirecrypt-required-current.bin")},
         "odrzuca klientów Firebird 2.5 (wymaga szyfrowania)"},
        {"OlderServerTurnsProtocol13Away", accept12, rejectCurrent, "Firebird 2.x lub InterBase", 12},
        {"OlderServerSilentToProtocol13", accept12, silent, "Firebird 2.x lub InterBase", 12},
        {"OnlyVersionTen", {End::Whole, Hex("000000030000000a0000000100000003")}, rejectCurrent,
         "Firebird 2.x lub InterBase", 10},
        {"RejectsBoth", reject, rejectCurrent, "odrzuca klientów Firebird 2.5"},
        {"RejectsWithWords", error, rejectCurrent, "odrzuca klientów Firebird 2.5 (Nope!)"},
        {"RejectsWithACode", errorCode, rejectCurrent, "odrzuca klientów Firebird 2.5 (kod błędu 335546088)"},
        {"HttpServer", {End::Whole, Text("HTTP/1.1 400 Bad Request\r\n")}, {End::Whole, Text("HTTP/1.1 400")},
         "inna usługa"},
        {"ClosesAtOnce", {End::Closed, {}}, {End::Closed, {}}, "inna usługa"},
        {"ClosesHalfway", {End::Closed, Hex("00000003ffff")}, {End::Closed, {}}, "inna usługa"},
        {"FillsTheBufferWithZeros", {End::Full, Bytes(wire::AnswerCapacity, 0)}, silent, "inna usługa"},
        {"AcceptsAndSaysNothing", silent, silent, "nie odpowiada"},
        {"StopsHalfway", {End::TimeUp, Hex("00000003ffff")}, silent, "nie odpowiada"},
        {"RefusesTheConnection", {End::NotConnected, {}}, {End::NotConnected, {}}, "nie przyjmuje połączeń"},
        {"StoppedByTheUser", {End::Stopped, {}}, continues, std::nullopt},
    };
}

class Classification : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Classification, GivesTheColumnsText) {
    const AnswerCase& c = GetParam();
    const std::optional<ServerAnswer> answer = ClassifyServerAnswer(c.legacy, c.current);
    ASSERT_EQ(answer.has_value(), c.text.has_value());
    if (!answer) return;
    EXPECT_EQ(ServerAnswerText(*answer), *c.text);
    EXPECT_EQ(answer->acceptedVersion, c.version);
}

INSTANTIATE_TEST_SUITE_P(Table, Classification, ::testing::ValuesIn(AnswerCases()),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

}  // namespace
