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

TEST(ConnectRequest, AreByteForByteWhatTheServersSourcesRead) {
    // op_connect, op_attach, connect version 2, generic architecture, no
    // database, four versions, the user "ustawnik" on the host "ustawnik"
    // with user verification, then versions 8, 10, 11 and 12 with their
    // types and rising weights, as a 2.5 client offers them.
    EXPECT_EQ(wire::LegacyConnectRequest(),
              Hex("00000001000000130000000200000001000000000000000400000016"
                  "010875737461776e696b040875737461776e696b06000000"
                  "0000000800000001000000020000000300000002"
                  "0000000a00000001000000020000000300000004"
                  "0000800b00000001000000020000000500000006"
                  "0000800c00000001000000020000000500000008"));
    // Versions 13 to 20 with rising weights; the client's wire encryption
    // Disabled (item 11, a little-endian zero).
    const std::string current =
        "0000800d00000001000000020000000500000002"
        "0000800e00000001000000020000000500000004"
        "0000800f00000001000000020000000500000006"
        "0000801000000001000000020000000500000008"
        "000080110000000100000002000000050000000a"
        "000080120000000100000002000000050000000c"
        "000080130000000100000002000000050000000e"
        "0000801400000001000000020000000500000010";
    EXPECT_EQ(wire::GenerationConnectRequest(),
              Hex("0000000100000013000000020000000100000000000000080000001c"
                  "010875737461776e696b040875737461776e696b06000b0400000000" + current));
    // The same with the plugin name "Ustawnik" (item 8) and the plugin list
    // "Legacy_Auth" (item 10); no login, no password data.
    EXPECT_EQ(wire::LegacyLoginConnectRequest(),
              Hex("00000001000000130000000200000001000000000000000800000033"
                  "010875737461776e696b040875737461776e696b0600"
                  "080855737461776e696b" "0a0b4c65676163795f41757468" "0b0400000000" "00" + current));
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
        {"RecordedAcceptOfFifteen", Recorded("fb30-enabled-generation.bin"), State::Whole, 15},
        {"RecordedAcceptWithLegacyAuth", Recorded("fb30-open-login.bin"), State::Whole, 15},
        {"RecordedNoMatchingPlugin", Recorded("fb30-enabled-login.bin"), State::Whole},
        {"RecordedWireCryptIncompatible", Recorded("fb30-default-generation.bin"), State::Whole},
        {"StatusWithSystemErrorNumbers",
         Hex("0000000900000000000000000000000000000000" "0000000114000098" "000000070000006f" "0000000f00000002"
             "0000001100000005" "00000000"),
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
    TcpReply generation;
    std::optional<TcpReply> login;
    std::optional<std::string> text;
    int version = 0;
    std::optional<bool> getsIn = std::nullopt;
};

TcpReply Real(const std::string& setup, const std::string& request) {
    return {End::Whole, Recorded("fb30-" + setup + "-" + request + ".bin")};
}

std::vector<AnswerCase> AnswerCases() {
    const TcpReply accept12{End::Whole, Recorded("wirecrypt-enabled-legacy.bin")};
    const TcpReply reject{End::Whole, Hex("00000004")};
    const TcpReply silent{End::TimeUp, {}};
    const TcpReply closed{End::Closed, {}};
    const TcpReply error{End::Whole, Hex("0000000900000000000000000000000000000000" "00000002" "00000005"
                                        "4e6f706521000000" "00000000")};
    const TcpReply errorCode{End::Whole, Hex("0000000900000000000000000000000000000000" "00000001140006e8" "00000000")};
    const TcpReply loginError{End::Whole, Hex("0000000900000000000000000000000000000000" "0000000114000098" "00000000")};
    const TcpReply accept4{End::Whole, Hex("00000003ffff80100000000100000005")};
    const TcpReply accept5{End::Whole, Hex("00000003ffff80120000000100000005")};
    const TcpReply legacyAuth5{End::Whole, Hex("0000005effff80120000000100000005" "00000000" "0000000b4c65676163795f4175746800"
                                               "00000000" "00000000")};
    return {
        // The real server, as recorded by tests/tools/capture_wire_answers.sh.
        {"RealDefaults", Real("default", "legacy"), Real("default", "generation"), Real("default", "login"),
         "Firebird 3.0 lub nowszy: odrzuca klientów 2.5 (wymaga szyfrowania)", 0, false},
        {"RealWireCryptEnabled", Real("enabled", "legacy"), Real("enabled", "generation"), Real("enabled", "login"),
         "Firebird 3.0: odrzuca logowanie klientów 2.5 (brak Legacy_Auth)", 12, false},
        {"RealOpenedToLegacyClients", Real("open", "legacy"), Real("open", "generation"), Real("open", "login"),
         "Firebird 3.0: wpuszcza klientów 2.5", 12, true},
        {"LoginNotAsked", Real("enabled", "legacy"), Real("enabled", "generation"), std::nullopt, "Firebird 3.0", 12},
        {"Firebird4", accept12, accept4, loginError, "Firebird 4.0", 12},
        {"Firebird5OpenedToLegacyClients", accept12, accept5, legacyAuth5, "Firebird 5.0: wpuszcza klientów 2.5", 12,
         true},
        {"OlderRecordedContinueAuthentication", accept12, {End::Whole, Recorded("wirecrypt-enabled-current.bin")},
         std::nullopt, "Firebird 3.0 lub nowszy", 12},
        // A 2.x server turns protocol 13 away; silence to it proves nothing.
        {"Firebird25", accept12, reject, reject, "Firebird 2.5: wpuszcza klientów 2.5", 12, true},
        {"Firebird21", {End::Whole, Hex("00000003ffff800b0000000100000005")}, reject, reject,
         "Firebird 2.1: wpuszcza klientów 2.5", 11, true},
        {"SilentToProtocol13", accept12, silent, silent, "Firebird 2.5 lub nowszy", 12},
        {"ClosedOnProtocol13", accept12, closed, closed, "Firebird 2.5 lub nowszy", 12},
        {"OnlyVersionTen", {End::Whole, Hex("000000030000000a0000000100000003")}, reject, reject,
         "Firebird 1.x/2.0 lub InterBase: wpuszcza klientów 2.5", 10, true},
        {"OnlyVersionEight", {End::Whole, Hex("00000003000000080000000100000003")}, reject, reject,
         "InterBase lub Firebird 1.0: wpuszcza klientów 2.5", 8, true},
        {"RejectsBoth", reject, reject, reject, "odrzuca klientów Firebird 2.5", 0, false},
        {"RejectsWithWords", error, reject, reject, "odrzuca klientów Firebird 2.5 (Nope!)", 0, false},
        {"RejectsWithACode", errorCode, reject, reject, "odrzuca klientów Firebird 2.5 (kod błędu 335546088)", 0, false},
        {"RejectsWithTheLoginCode", loginError, reject, reject,
         "odrzuca klientów Firebird 2.5 (nieznany użytkownik lub złe hasło)", 0, false},
        // Answers that do not answer what was asked.
        {"AcceptsAVersionNotOffered", {End::Whole, Hex("00000003ffff800d0000000100000005")}, reject, reject,
         "inna usługa"},
        {"AcceptsAnotherArchitecture", {End::Whole, Hex("00000003ffff800c0000001d00000005")}, reject, reject,
         "inna usługa"},
        {"AcceptsAnUnknownType", {End::Whole, Hex("00000003ffff800c0000000100000009")}, reject, reject, "inna usługa"},
        {"AcceptsTwelveWithoutTheFlag", {End::Whole, Hex("000000030000000c0000000100000005")}, reject, reject,
         "inna usługa"},
        {"GenerationAcceptOfAnOldVersionIsIgnored", accept12, {End::Whole, Hex("00000003ffff800c0000000100000005")},
         std::nullopt, "Firebird 2.5 lub nowszy", 12},
        {"HttpServer", {End::Whole, Text("HTTP/1.1 400 Bad Request\r\n")}, {End::Whole, Text("HTTP/1.1 400")},
         std::nullopt, "inna usługa"},
        {"ClosesAtOnce", closed, closed, closed, "zamyka połączenie bez odpowiedzi"},
        {"ClosesHalfway", {End::Closed, Hex("00000003ffff")}, closed, closed, "inna usługa"},
        {"FillsTheBufferWithZeros", {End::Full, Bytes(wire::AnswerCapacity, 0)}, silent, silent, "inna usługa"},
        {"AcceptsAndSaysNothing", silent, silent, silent, "nie odpowiada"},
        {"StopsHalfway", {End::TimeUp, Hex("00000003ffff")}, silent, silent, "nie odpowiada"},
        {"RefusesTheConnection", {End::NotConnected, {}}, {End::NotConnected, {}}, std::nullopt,
         "nie przyjmuje połączeń"},
        // Stopped by the user: nothing is said, whichever request it stopped.
        {"StoppedByTheUser", {End::Stopped, {}}, Real("open", "generation"), std::nullopt, std::nullopt},
        {"StoppedDuringProtocol13", accept12, {End::Stopped, {}}, std::nullopt, std::nullopt},
        {"StoppedDuringTheLoginQuestion", accept12, Real("open", "generation"), TcpReply{End::Stopped, {}},
         std::nullopt},
    };
}

class Classification : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Classification, GivesTheColumnsText) {
    const AnswerCase& c = GetParam();
    const std::optional<ServerAnswer> answer =
        ClassifyServerAnswer(c.legacy, c.generation, c.login ? &*c.login : nullptr);
    ASSERT_EQ(answer.has_value(), c.text.has_value());
    if (!answer) return;
    EXPECT_EQ(ServerAnswerText(*answer), *c.text);
    EXPECT_EQ(answer->acceptedVersion, c.version);
    EXPECT_EQ(answer->LetsLegacyClientsIn(), c.getsIn);
}

INSTANTIATE_TEST_SUITE_P(Table, Classification, ::testing::ValuesIn(AnswerCases()),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

}  // namespace

namespace {

TEST(AnswerParse, ReadsThePluginAndTheErrorCodesAndNamesKnownOnes) {
    const Bytes open = Recorded("fb30-open-login.bin");
    const wire::ConnectAnswer a = wire::ParseConnectAnswer(open.data(), open.size());
    EXPECT_EQ(a.operation, wire::Operation::AcceptWithData);
    EXPECT_EQ(a.plugin, "Legacy_Auth");
    EXPECT_TRUE(a.flagged);
    const Bytes numbers = Hex("0000000900000000000000000000000000000000" "0000000114000098" "000000070000006f"
                              "0000000f00000002" "0000001100000005" "00000000");
    EXPECT_EQ(wire::ParseConnectAnswer(numbers.data(), numbers.size()).errorCodes, std::vector<std::uint32_t>{335544472});
    EXPECT_EQ(wire::ErrorCodeText(wire::LoginFailed), "nieznany użytkownik lub złe hasło");
    EXPECT_EQ(wire::ErrorCodeText(wire::WireCryptIncompatible), "niezgodne wymagania szyfrowania połączenia");
    EXPECT_EQ(wire::ErrorCodeText(wire::NoMatchingAuthentication),
              "logowanie odrzucone: brak pasującej metody uwierzytelniania");
    EXPECT_EQ(wire::ErrorCodeText(335546088), "kod błędu 335546088");
}

TEST(ServerAnswerGeneration, FollowsTheProtocolVersionTaken) {
    const std::pair<int, const char*> cases[] = {{13, "Firebird 3.0"}, {15, "Firebird 3.0"}, {16, "Firebird 4.0"},
                                                 {17, "Firebird 4.0"}, {18, "Firebird 5.0"}, {19, "Firebird 5.0"},
                                                 {20, "Firebird 6.0 lub nowszy"}, {12, ""}};
    for (const auto& [version, text] : cases) EXPECT_EQ(GenerationOfVersion(version), text) << version;
}

}  // namespace
