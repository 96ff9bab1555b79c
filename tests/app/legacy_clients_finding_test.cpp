#include "diagnosis/legacy_clients_finding.h"

#include <gtest/gtest.h>

namespace {

using Kind = ServerAnswer::Kind;

const std::string Conf = "C:\\Program Files\\Firebird\\Firebird_3_0\\firebird.conf";

DiagnosisFacts Facts(const std::string& confText, int major, std::optional<ServerAnswer> answer) {
    DiagnosisFacts f;
    f.firebirdConf.path = Conf;
    f.firebirdConf.settings = fbconf::ReadSettings(confText, major);
    f.port3050.answer = std::move(answer);
    return f;
}

ServerAnswer Answer(Kind kind, bool wireCrypt, std::optional<bool> login, int current = 15) {
    ServerAnswer a;
    a.kind = kind;
    a.acceptedVersion = kind == Kind::RefusesLegacyClients ? 0 : 12;
    a.requiresWireCrypt = wireCrypt;
    a.currentVersion = wireCrypt ? 0 : current;
    a.legacyLogin = login;
    return a;
}

TEST(LegacyClientsFinding, NamesEverythingInTheWayAndTheExactLines) {
    const auto d = LegacyClientsFinding(Facts("", 3, Answer(Kind::RefusesLegacyClients, true, std::nullopt)));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->code, FindingCode::FirebirdRefusesOlderClients);
    EXPECT_EQ(d->text,
              "Aplikacje dla Firebird 2.5 nie połączą się z serwerem Firebird 3.0 lub nowszy: serwer wymaga szyfrowania "
              "połączeń, którego klient 2.5 nie obsługuje i nie przyjmuje ich logowania (brak Legacy_Auth w "
              "AuthServer). W pliku " + Conf + " ustaw: WireCrypt = Enabled; AuthServer = Srp, Legacy_Auth; "
              "UserManager = Srp, Legacy_UserManager. Następnie uruchom serwer ponownie.");
}

TEST(LegacyClientsFinding, TableOfServersAndSettings) {
    struct Case {
        const char* name;
        DiagnosisFacts facts;
        std::vector<std::string> contains;  // empty: no finding
        std::vector<std::string> lacks = {};
    } cases[] = {
        {"WireCryptEnabledAloneStillNoLogin",
         Facts("WireCrypt = Enabled\n", 3, Answer(Kind::Firebird3OrNewer, false, false)),
         {"serwerem Firebird 3.0: serwer nie przyjmuje ich logowania",
          "ustaw: AuthServer = Srp, Legacy_Auth; UserManager = Srp, Legacy_UserManager."},
         {"WireCrypt = Enabled;"}},
        {"EverythingSet",
         Facts("WireCrypt = Enabled\nAuthServer = Srp, Legacy_Auth\nUserManager = Srp, Legacy_UserManager\n", 3,
               Answer(Kind::Firebird3OrNewer, false, true)),
         {}},
        {"TheServersWordOutranksAFileItHasNotRead",
         Facts("WireCrypt = Enabled\nAuthServer = Srp, Legacy_Auth\n", 3, Answer(Kind::Firebird3OrNewer, false, true)),
         {}},
        {"KeepsThePluginsThere", Facts("AuthServer = Srp256 Srp\nWireCrypt = Enabled\n", 4, std::nullopt),
         {"AuthServer = Srp256, Srp, Legacy_Auth", "Zalecane także: DataTypeCompatibility = 2.5."}},
        {"Firebird4StoppedGoesByItsFile", Facts("", 4, std::nullopt),
         {"serwerem Firebird 4.0", "WireCrypt = Enabled; AuthServer = Srp256, Legacy_Auth",
          "Zalecane także: DataTypeCompatibility = 2.5."}},
        {"Firebird4WithCompatibilitySet",
         Facts("DataTypeCompatibility = 2.5\n", 4, Answer(Kind::RefusesLegacyClients, true, std::nullopt)),
         {"WireCrypt = Enabled"},
         {"Zalecane"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = LegacyClientsFinding(c.facts);
        ASSERT_EQ(f.has_value(), !c.contains.empty()) << (f ? f->text : "");
        if (!f) continue;
        for (const std::string& part : c.contains) EXPECT_NE(f->text.find(part), std::string::npos) << f->text;
        for (const std::string& part : c.lacks) EXPECT_EQ(f->text.find(part), std::string::npos) << f->text;
    }
}

TEST(LegacyClientsFinding, OlderServersAndOtherRefusalsAsBefore) {
    DiagnosisFacts older;
    older.port3050.answer = Answer(Kind::Firebird2OrInterBase, false, std::nullopt, 0);
    EXPECT_FALSE(LegacyClientsFinding(older));
    DiagnosisFacts words;
    words.port3050.answer = Answer(Kind::RefusesLegacyClients, false, std::nullopt, 0);
    words.port3050.answer->reason = "Nope!";
    const auto f = LegacyClientsFinding(words);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, "Serwer Firebird odrzuca klientów Firebird 2.5 (Nope!).");
    DiagnosisFacts nothing;
    EXPECT_FALSE(LegacyClientsFinding(nothing));
}

}  // namespace
