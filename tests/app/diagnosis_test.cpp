#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string_view>

#include "diagnosis/diagnosis.h"
#include "platform/platform_view.h"
#include "tests/support/healthy_facts.h"

namespace {
using Codes = std::vector<FindingCode>;
using FC = FindingCode;

Codes CodesOf(const Diagnosis& d) {
    Codes codes;
    for (const auto& f : d.findings) codes.push_back(f.code);
    return codes;
}

TEST(Decide, FindingsAndVerdictFollowTheFacts) {
    struct Case {
        const char* name;
        void (*change)(DiagnosisFacts&);
        Codes codes;
        Verdict verdict;
    } cases[] = {
        {"healthy", [](DiagnosisFacts&) {}, {FC::FirebirdRunningAndConfigured}, Verdict::Ok},
        {"nothing installed, no library",
         [](DiagnosisFacts& f) {
             f.clientLibraryError = "Nie można wczytać biblioteki gds32.dll";
             f.firebird.run = ServerRun::NotRunning;
             f.firebirdClient.reset();
             f.firebirdRegistryFolderExists = false;
             f.port3050.sockets = std::vector<TcpListener>{};
         },
         {FC::ClientLibraryNotLoaded, FC::FirebirdNeededForClientLibrary, FC::FirebirdNotInstalled,
          FC::InstallFullOrClient, FC::InstallWithDefaults},
         Verdict::ConfigurationProblem},
        {"library but no server: a client",
         [](DiagnosisFacts& f) {
             f.firebird.run = ServerRun::NotRunning;
             f.firebirdRegistryFolderExists = false;
             f.port3050.sockets = std::vector<TcpListener>{};
         },
         {FC::NoFirebirdServer, FC::CanWorkAsClient}, Verdict::ConfigurationProblem},
        {"installed, stopped",
         [](DiagnosisFacts& f) {
             f.firebird.run = ServerRun::NotRunning;
             f.port3050.sockets = std::vector<TcpListener>{};
         },
         {FC::FirebirdInstalledNotRunning}, Verdict::ConfigurationProblem},
        {"both run on two processors, InterBase's library",
         [](DiagnosisFacts& f) {
             f.interbase.run = ServerRun::Service;
             f.multiProcessor = true;
             f.interbaseClient = VersionPair{"6.0.2.0", "2.5.9.27139"};
         },
         {FC::InterBaseOnMultiProcessor, FC::ClientLibraryVersionMismatch, FC::BothServersRunning,
          FC::StopInterBaseAdvice},
         Verdict::ConfigurationProblem},
        {"another program holds the port",
         [](DiagnosisFacts& f) {
             f.port3050.sockets = std::vector<TcpListener>{{77, "proxy.exe", {}}, {77, "proxy.exe", {}}};
         },
         {FC::PortHeldByOtherProgram, FC::FirebirdNotListening}, Verdict::ConfigurationProblem},
        {"a table that cannot be read says nothing",
         [](DiagnosisFacts& f) {
             f.port3050.sockets.reset();
             f.port3050.error = "Odmowa dostępu.";
         },
         {FC::FirebirdRunningAndConfigured}, Verdict::Ok},
        {"the server on the port accepts and never answers",
         [](DiagnosisFacts& f) { f.port3050.answer = ServerAnswer{ServerAnswer::Kind::Silent, 0, false, ""}; },
         {FC::FirebirdNotAnswering}, Verdict::ConfigurationProblem},
        {"the server turns clients of 2.5 away, after another program on the port",
         [](DiagnosisFacts& f) {
             f.port3050.sockets = std::vector<TcpListener>{{1200, "fbserver.exe", {"FirebirdServerDefaultInstance"}},
                                                           {77, "proxy.exe", {}}};
             f.port3050.answer = ServerAnswer{ServerAnswer::Kind::RefusesLegacyClients, 0, true, ""};
         },
         {FC::PortHeldByOtherProgram, FC::FirebirdRefusesOlderClients}, Verdict::ConfigurationProblem},
        {"a newer server that lets clients of 2.5 in says nothing",
         [](DiagnosisFacts& f) {
             f.port3050.answer = ServerAnswer{ServerAnswer::Kind::Firebird3OrNewer, 12, false, "", 15, true};
         },
         {FC::FirebirdRunningAndConfigured}, Verdict::Ok},
        {"a newer server that takes their connection but not their login is no OK",
         [](DiagnosisFacts& f) {
             f.port3050.answer = ServerAnswer{ServerAnswer::Kind::Firebird3OrNewer, 12, false, "", 15, false};
         },
         {FC::FirebirdRefusesOlderClients}, Verdict::ConfigurationProblem},
        {"library loaded from elsewhere: advice, so no line that all is well",
         [](DiagnosisFacts& f) { f.clientLibraryElsewhere = "C:\\App\\gds32.dll"; },
         {FC::ClientLibraryOutsideSystemFolder}, Verdict::ConfigurationProblem},
        {"library loaded from elsewhere, server's own UDF library missing",
         [](DiagnosisFacts& f) {
             f.clientLibraryElsewhere = "C:\\App\\gds32.dll";
             f.udfMissing = {"ib_udf.dll"};
         },
         {FC::ClientLibraryOutsideSystemFolder, FC::UdfLibraryMissing}, Verdict::ConfigurationProblem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosisFacts facts = HealthyFacts();
        c.change(facts);
        const Diagnosis d = Decide(facts);
        EXPECT_EQ(CodesOf(d), c.codes);
        EXPECT_EQ(d.verdict, c.verdict);
    }
}

TEST(Decide, TheMismatchLineNamesBothVersionsAndAnUnknownServerSaysNothing) {
    DiagnosisFacts facts = HealthyFacts();
    facts.firebirdClient = VersionPair{"2.5.9.27139", "1.5.6.5026"};
    EXPECT_EQ(Decide(facts).findings.front().text,
              "Wykryto niezgodność wersji serwera (2.5.9.27139) i biblioteki gds32.dll (1.5.6.5026) Programy mogą "
              "działać nieprawidłowo! Należy uaktualnić plik gds32.dll w katalogu C:\\Windows\\SYSTEM32\\");
    facts.firebirdClient = VersionPair{"", "1.5.6.5026"};
    EXPECT_EQ(CodesOf(Decide(facts)), Codes{FC::FirebirdRunningAndConfigured});
}

TEST(Decide, MissingLibrariesAreWrittenInOrderOnlyWhereTheFolderExists) {
    DiagnosisFacts facts = HealthyFacts();
    facts.udfMissing = {"welna_udf.dll", "ib_udf.dll", "zbior.dll"};
    Diagnosis d = Decide(facts);
    ASSERT_EQ(d.udfToWrite.size(), 2u);
    EXPECT_EQ(d.udfToWrite[0].file, "welna_udf.dll");
    EXPECT_EQ(d.udfToWrite[1].resource, "zbior");
    // The window shows what came before the libraries while it writes them.
    EXPECT_EQ(d.findingsBeforeUdf, 0u);

    facts.folderExists = false;
    d = Decide(facts);
    EXPECT_TRUE(d.udfToWrite.empty());
    ASSERT_TRUE(d.pathMessage);
    EXPECT_EQ(d.pathMessage->text,
              "Domyślna ścieżka do katalogu serwera nie istnieje.\rZmień ścieżkę do katalogu serwera.");
}

TEST(Decide, ThePathMessageNamesTheMissingServerAndABlankFieldGetsNone) {
    DiagnosisFacts facts = HealthyFacts();
    facts.serverExecutableFound = false;
    ASSERT_TRUE(Decide(facts).pathMessage);
    EXPECT_EQ(Decide(facts).pathMessage->text, "Brak pliku:\rC:\\Program Files\\Firebird\\bin\\FBServer.EXE");
    facts.classicServer = true;
    EXPECT_FALSE(Decide(facts).pathMessage);
    facts.folder = " \t";
    facts.folderExists = false;
    EXPECT_FALSE(Decide(facts).pathMessage);
}

TEST(FindingTable, EveryCodeHasOneRowWithANameOfItsOwnAndATitle) {
    std::set<std::string_view> names;
    for (const FindingKind& kind : FindingTable) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(&KindOf(kind.code), &kind);
        EXPECT_FALSE(kind.name.empty());
        EXPECT_TRUE(names.insert(kind.name).second);
        EXPECT_FALSE(kind.title.empty());
        // The name is what reports carry, and what the fleet's page finds the row by.
        EXPECT_EQ(FindingCodeName(kind.code), kind.name);
        EXPECT_EQ(FindFindingKind(kind.name), &kind);
    }
    EXPECT_STREQ(FindingCodeName(static_cast<FC>(std::size(FindingTable))), "Unknown");
    // A name from a newer program's report.
    EXPECT_EQ(FindFindingKind("NewerProgramsCode"), nullptr);
    EXPECT_EQ(FindFindingKind(""), nullptr);
}

TEST(FindingTable, NamesAreTheOnesReportsHaveAlwaysCarried) {
    EXPECT_STREQ(FindingCodeName(FC::ClientLibraryNotLoaded), "ClientLibraryNotLoaded");
    EXPECT_STREQ(FindingCodeName(FC::ClientLibraryOutsideSystemFolder), "ClientLibraryOutsideSystemFolder");
    EXPECT_STREQ(FindingCodeName(FC::FirebirdRunningAndConfigured), "FirebirdRunningAndConfigured");
    EXPECT_STREQ(FindingCodeName(FC::ServerFolderWritableByUsers), "ServerFolderWritableByUsers");
    EXPECT_EQ(SeverityName(FindingSeverity::Problem), "problem");
    EXPECT_EQ(SeverityName(FindingSeverity::Advice), "porada");
    EXPECT_EQ(SeverityName(FindingSeverity::Information), "informacja");
}

TEST(Decide, TheVerdictIsOkUnlessAFindingIsAProblemOrAdvice) {
    const auto finding = [](FC code) { return Finding{code, "x"}; };
    struct Case {
        const char* name;
        std::vector<Finding> findings;
        Verdict verdict;
    } cases[] = {
        {"nothing", {}, Verdict::Ok},
        {"a fact alone", {finding(FC::FirebirdRunningAndConfigured)}, Verdict::Ok},
        {"advice alone", {finding(FC::ClientLibraryOutsideSystemFolder)}, Verdict::ConfigurationProblem},
        {"advice beside a fact",
         {finding(FC::FirebirdRunningAndConfigured), finding(FC::CanWorkAsClient)},
         Verdict::ConfigurationProblem},
        {"a problem", {finding(FC::UdfLibraryMissing)}, Verdict::ConfigurationProblem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VerdictOf(c.findings), c.verdict);
    }
    EXPECT_EQ(KindOf(FC::FirebirdRunningAndConfigured).severity, FindingSeverity::Information);
}
}  // namespace

// What -STATUS and every diagnosis pass read through: a write through it is
// not a call that fails or is dropped, it does not compile.
namespace {
template <typename P>
concept WritesFiles = requires(P p) { p.files.WriteWholeFile("x", {}); };
template <typename P>
concept WritesRegistry = requires(P p) { p.registry.WriteString(RootKey::LocalMachine, "k", "v", "x"); };
template <typename P>
concept ControlsServices = requires(P p) {
    p.services.Create(ServiceDefinition{});
    p.services.Delete("s");
};
template <typename P>
concept OpensPorts = requires(P p) { p.firewall.AddGloballyOpenPort(NewFirewallPort{}); };
template <typename P>
concept ClosesWindows = requires(P p) { p.windows.PostClose("c", "t"); };

static_assert(WritesFiles<Platform> && WritesRegistry<Platform> && ControlsServices<Platform> &&
              OpensPorts<Platform> && ClosesWindows<Platform>);
static_assert(!WritesFiles<PlatformView> && !WritesRegistry<PlatformView> && !ControlsServices<PlatformView> &&
              !OpensPorts<PlatformView> && !ClosesWindows<PlatformView>);
}  // namespace
