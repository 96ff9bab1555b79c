#include "common/json_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/common/json_differential.h"

// The reader replaced a general JSON library in the fleet's report reading;
// what it accepts, what it reads and the byte it blames must be the
// library's, since the fleet page shows that byte. The library stays in the
// tests as the reference.

namespace {
using json_differential::Agree;
using namespace std::string_literals;

const std::string Report = R"({
  "schema": 2,
  "computer": "KSIĘGOWA-2",
  "time": "2026-03-14T09:30:00+01:00",
  "timeUtc": "2026-03-14T08:30:00Z",
  "verdict": "Problem z konfiguracją",
  "findings": ["Usługa \"Firebird\" nie działa\r\nsprawdź\tto", "\u017b\u00f3\u0142w \ud83d\ude00 \/ \\ \b\f"],
  "findingCodes": ["server-stopped", null],
  "firebird": {"installed": true, "running": false, "version": "2.5.9.27139"},
  "port3050": {"listeners": [{"pid": 4312, "executable": "C:\\Program Files\\x.exe", "services": []}], "error": ""},
  "run": {"exitCode": -2, "ratio": 0.5e-3, "big": 18446744073709551615, "neg": -9223372036854775808, "e": 1E+2},
  "computer": "ostatni wygrywa"
})";
}  // namespace

TEST(JsonReader, ReadsAReportAsTheLibraryDid) {
    ASSERT_TRUE(Agree(Report));
    const JsonDocument document = JsonDocument::Parse(Report);
    const JsonValue root = document.Root();
    EXPECT_EQ(root.Member("computer").String(), "ostatni wygrywa");
    EXPECT_EQ(root.Member("firebird").Member("version").String(), "2.5.9.27139");
    EXPECT_EQ(root.Member("run").Member("exitCode").Integer(), -2);
    EXPECT_EQ(root.Member("nothing").Member("deeper").Kind(), JsonKind::Missing);
    EXPECT_EQ(root.Member("schema").Source(), "2");
    EXPECT_EQ(root.Member("firebird").Source().substr(0, 14), "{\"installed\": ");
    EXPECT_EQ(root.Member("findings").Size(), 2u);
}

TEST(JsonReader, FaultsAreNamedByTheLibrarysByte) {
    // Each refused the same way, at the same byte, as by the reference.
    for (const std::string& input : {
             ""s, " "s, "{"s, "["s, "[1,]"s, "{\"a\":1,}"s, "{\"a\" 1}"s, "{1:2}"s, "[1 2]"s, "01"s, "-"s, "-a"s, "1."s, "1.e5"s,
             "1e"s, "1e+"s, "tru"s, "trux"s, "nul"s, "falsy"s, "\"abc"s, "\"a\\x\""s, "\"\\u12\""s, "\"\\u12g4\""s,
             "\"\\ud800\""s, "\"\\ud800\\n\""s, "\"\\ud800\\u0041\""s, "\"\\udc00\""s, "\"a\x01\""s, "\"\x80\""s, "\"\xc3\""s,
             "\"\xe0\x80\x80\""s, "\"\xed\xa0\x80\""s, "\"\xf4\x90\x80\x80\""s, "\"\xf5\""s, "\xef\xbb\xbf{}"s, "\xef\xbb{}"s,
             "\xef"s, "\xef\xbb\xbf"s, "{}\x00garbage"s, "[1,\x00]"s, "\x00"s, "{} {}"s, "{}]"s, "#"s, "[1e999]"s, "{\"a\":-1e999}"s,
             "{\"a\" 1e999}"s, "[1e-999, 123456789012345678901234567890]"s, "\"\\u0000\""s, "[[[[[]]]]]"s, "\"\x7f\""s,
         })
        EXPECT_TRUE(Agree(input));
}

TEST(JsonReader, AgreesWithTheLibraryOnDamagedReports) {
    // Seeded, so that a failure shows again; each case damages the report
    // where a real one breaks: a byte changed, one added or lost, the file
    // cut short, a stretch repeated.
    std::mt19937 random(20261218);
    const std::string alphabet = "{}[]:,\"\\/ubfnrte.-+0123456789EaxlsZ \t\r\n"s +
                                 "\x00\x01\x1f\x7f\x80\xbf\xc2\xc3\xdf\xe0\xed\xef\xf0\xf4\xf5\xff\xbb"s;
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    int failures = 0;
    for (int round = 0; round < 20000 && failures < 5; ++round) {
        std::string input = Report;
        for (std::size_t edits = 1 + pick(3); edits-- > 0 && !input.empty();) {
            const std::size_t at = pick(input.size());
            switch (pick(5)) {
            case 0: input[at] = alphabet[pick(alphabet.size())]; break;
            case 1: input.insert(input.begin() + at, alphabet[pick(alphabet.size())]); break;
            case 2: input.erase(at, 1 + pick(3)); break;
            case 3: input.resize(at); break;
            default: input.insert(at, input.substr(pick(input.size()), 1 + pick(12))); break;
            }
        }
        if (!Agree(input)) {
            ADD_FAILURE() << Agree(input).message();
            ++failures;
        }
    }
}

TEST(JsonReader, RefusesNestingBeyondItsLimit) {
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    EXPECT_NO_THROW(JsonDocument::Parse(deep, 40));
    try {
        JsonDocument::Parse(deep, 39);
        FAIL() << "accepted";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.reason, JsonError::Reason::TooDeep);
    }
}
