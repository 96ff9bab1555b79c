#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "runs/command_line.h"
#include "diagnosis/diagnosis.h"
#include "runs/program_run.h"
#include "report/status_report_json.h"
#include "app/uMain.h"
#include "summary/fleet_history.h"
#include "summary/fleet_page.h"
#include "summary/fleet_sheet.h"
#include "report/report_time.h"
#include "tests/support/simulated_windows.h"

namespace {
using Lines = std::vector<std::string>;
const std::string Folder = "C:\\raporty";
// The simulated clock: 2026-12-16T10:30:05+01:00.
const std::string Hour = "2026-12-16T08:30:05Z";
const std::string NineDays = "2026-12-07T09:30:05Z";

bool Has(const std::string& text, const std::string& fragment) { return text.find(fragment) != std::string::npos; }

// A report as -STATUS writes it.
std::string Report(const std::string& computer, const std::string& utc, std::optional<std::string> verdict,
                   Lines findings = {}, Lines codes = {}) {
    StatusReport r;
    r.computer = computer;
    r.time = utc;
    r.timeUtc = utc;
    r.version = "1.0.0.2";
    r.verdict = std::move(verdict);
    if (!r.verdict) r.error = "Odmowa dostępu.";
    r.findings = std::move(findings);
    r.findingCodes = std::move(codes);
    r.firebird = {true, true, "service", "C:\\FB", "2.5.1.26351"};
    r.clientLibrary.version = "2.5.1.26351";
    r.clientLibrary.matchesServer = true;
    r.firewall.state = "on";
    r.firewall.port3050Open = true;
    r.port3050.listeners = std::vector<TcpListener>{{1840, "fbserver.exe", {"FirebirdServerDefaultInstance"}}};
    return ToJson(r);
}

std::string Ok(const std::string& computer, const std::string& utc = Hour) {
    return Report(computer, utc, "OK", {"Serwer Firebird jest uruchomiony i poprawnie skonfigurowany."});
}
std::string Problem(const std::string& computer, Lines findings = {"Brak bibioteki UDF o nazwie ib_udf.dll"},
                    const std::string& utc = Hour) {
    return Report(computer, utc, "Problem z konfiguracją", std::move(findings));
}

struct SummaryRun {
    int exitCode = 0;
    std::string page, sheet, skipped, history;
    std::vector<std::string> log;
};

SummaryRun Summarise(SimulatedWindows& w, Lines arguments, const std::string& out = Folder) {
    Platform p = w.platform();
    SummaryRun run;
    run.exitCode = RunCommandLine(arguments, p, [](TfrmMain&) -> int { throw std::logic_error("no window"); });
    const auto bytes = [&](const std::string& name) {
        const auto b = w.FileContents(out + "\\" + name);
        return b ? std::string(b->begin(), b->end()) : std::string();
    };
    run.page = bytes("index.html");
    run.sheet = bytes("stanowiska.csv");
    run.skipped = bytes("pominiete.csv");
    run.history = bytes("historia.csv");
    run.log = w.session.LogLines("C:\\ProgramData\\Ustawnik\\Ustawnik.log");
    return run;
}

SummaryRun Summarise(const std::map<std::string, std::string>& files, Lines extra = {}) {
    SimulatedWindows w;
    w.AddDirectory("C:\\ProgramData");
    w.AddDirectory(Folder);
    for (const auto& [name, text] : files)
        w.AddFileInFolders(Folder + "\\" + name, std::vector<std::uint8_t>(text.begin(), text.end()));
    Lines arguments{"-SUMMARY=" + Folder};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Summarise(w, arguments);
}

// The computers of the page's rows, in order.
Lines Rows(const std::string& page) {
    Lines rows;
    const std::string start = "\"><th scope=\"row\"><bdi>";
    for (std::size_t at = 0; (at = page.find(start, at)) != std::string::npos;) {
        at += start.size();
        rows.push_back(page.substr(at, page.find("</bdi>", at) - at));
    }
    return rows;
}

// The page's text with its markup left out.
std::string Plain(const std::string& html) {
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) text += c;
    }
    return text;
}

std::string Section(const std::string& page, const std::string& id) {
    const std::size_t start = page.find("<section id=\"" + id + "\">");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("</section>", start) - start);
}

std::string Count(const char* name, int n) { return std::string("<dt>") + name + "<dd>" + std::to_string(n) + "</div>"; }

TEST(FleetSummary, FoldersOfReportsGiveTheirPageSheetAndExitCode) {
    const std::string real = Problem("CIĘTY");
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        Lines extra;
        int exitCode;
        Lines rows;
        int ok, problem, failed, stale, unread;
        Lines listed;  // fragments of the bottom list, in file order
    } cases[] = {
        {"all OK", {{"b.json", Ok("B")}, {"a.json", Ok("A")}}, {}, 0, {"A", "B"}, 2, 0, 0, 0, 0, {}},
        {"problems first, then failed, then stale, then OK; by name within each",
         {{"ok.json", Ok("OK-1")},
          {"p2.json", Problem("ZETA")},
          {"p1.json", Problem("alfa")},
          {"f.json", Report("AWARIA", Hour, std::nullopt)},
          {"s.json", Ok("STARY", NineDays)}},
         {}, 2, {"alfa", "ZETA", "AWARIA", "STARY", "OK-1"}, 1, 2, 1, 1, 0, {}},
        {"a stale report counts as stale whatever its verdict",
         {{"s.json", Problem("STARY", {"x"}, NineDays)}}, {}, 2, {"STARY"}, 0, 0, 0, 1, 0, {}},
        {"-STALE moves the limit", {{"s.json", Ok("STARY", NineDays)}}, {"-STALE=10"}, 0, {"STARY"}, 1, 0, 0, 0, 0, {}},
        {"two reports of one computer: the newer counts",
         {{"a.json", Problem("A", {"x"}, NineDays)}, {"kopia-a.json", Ok("a")}},
         {}, 0, {"a"}, 1, 0, 0, 0, 0, {}},
        {"files that cannot be read are listed and none stops the page",
         {{"1-zly.json", "{nie json"},
          {"2-pusty.json", ""},
          {"3-ciety.json", real.substr(0, real.size() / 2)},
          {"4-duzy.json", "{\"computer\": \"DUZY\", \"x\": \"" + std::string(1024 * 1024, 'a') + "\"}"},
          {"5-tablica.json", "[1, 2]"},
          {"6-gleboki.json", std::string(100000, '[')},
          {"7-bez-nazwy.json", "{\"verdict\": \"OK\"}"},
          {"8-schemat.json", "{\"schema\": \"dwa\", \"computer\": \"X\"}"},
          {"9-liczba.json", "{\"computer\": \"X\", \"schema\": 8e9999999999999}"},
          {"dobry.json", Ok("DOBRY")},
          {"notatki.txt", "nie raport"}},
         {}, 2, {"DOBRY"}, 1, 0, 0, 0, 9,
         {"1-zly.json<td>to nie jest poprawny JSON", "2-pusty.json<td>plik jest pusty",
          "3-ciety.json<td>plik jest urwany", "4-duzy.json<td>plik jest większy niż 256 KB",
          "5-tablica.json<td>to nie jest raport", "6-gleboki.json<td>to nie jest raport: zbyt głębokie",
          "7-bez-nazwy.json<td>to nie jest raport: brak nazwy komputera", "8-schemat.json<td>nieznany schemat",
          "9-liczba.json<td>to nie jest poprawny JSON"}},
        {"a newer schema is read as far as it can be, and listed",
         {{"nowy.json",
           "{\"schema\": 3, \"computer\": \"NOWY\", \"timeUtc\": \"" + Hour +
               "\", \"verdict\": \"OK\", \"cośNowego\": {\"a\": [1]}, \"firebird\": {\"version\": \"5.0.1\", "
               "\"running\": true, \"runningAs\": \"service\"}}"}},
         {}, 0, {"NOWY"}, 1, 0, 0, 0, 0,
         {"nowy.json<td>schemat 3, nowszy niż znany temu programowi (2): odczytano tylko znane pola"}},
        {"a report of the first schema, with no UTC time",
         {{"starszy.json",
           "{\"computer\": \"STARSZY\", \"time\": \"2026-12-16T10:00:00+01:00\", \"verdict\": \"OK\", \"findings\": []}"}},
         {}, 0, {"STARSZY"}, 1, 0, 0, 0, 0, {}},
        {"no report at all", {}, {}, 2, {}, 0, 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SummaryRun run = Summarise(c.files, c.extra);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(Rows(run.page), c.rows);
        EXPECT_TRUE(Has(run.page, Count("Stanowiska", static_cast<int>(c.rows.size()))));
        EXPECT_TRUE(Has(run.page, Count("OK", c.ok)));
        EXPECT_TRUE(Has(run.page, Count("Z problemem", c.problem)));
        EXPECT_TRUE(Has(run.page, Count("Diagnoza nieudana", c.failed)));
        EXPECT_TRUE(Has(run.page, Count("Nieaktualne", c.stale)));
        EXPECT_TRUE(Has(run.page, Count("Pliki nieodczytane", c.unread)));
        std::size_t at = 0;
        for (const std::string& listed : c.listed) {
            std::string cells = listed;
            cells.replace(cells.find("<td>"), 4, "</bdi><td><bdi>");
            at = run.page.find("<tr><td><bdi>" + cells, at);
            EXPECT_NE(at, std::string::npos) << listed;
        }
        // One row of the sheet per workstation, under its header.
        EXPECT_EQ(std::count(run.sheet.begin(), run.sheet.end(), '\n'), static_cast<long>(c.rows.size()) + 1);
        EXPECT_FALSE(run.log.empty());
        EXPECT_TRUE(Has(run.log.back(), "Koniec, kod wyjścia " + std::to_string(c.exitCode)));
    }
}

TEST(FleetSummary, TheOlderReportOfAComputerIsListedAsSuperseded) {
    // File names as the simulated file system lists them: in small letters.
    const SummaryRun run = Summarise({{"a.json", Problem("A", {"x"}, NineDays)}, {"kopia-a.json", Ok("a")}});
    EXPECT_TRUE(Has(run.page, "<h2>Raporty zastąpione nowszymi</h2>"));
    EXPECT_TRUE(Has(Plain(Section(run.page, "pliki")), "a.jsonA" + NineDays + "kopia-a.json")) << run.page;
    EXPECT_TRUE(Has(run.sheet, "")) << run.sheet;
}

TEST(FleetSummary, NothingFromAReportBecomesMarkup) {
    const std::string hostile = "<script>alert(1)</script><img src=x onerror=alert(2)><a href=\"http://zle\">";
    const SummaryRun run = Summarise({{"zly.json", Report("<b>PC</b>\"'&", Hour, "Problem z konfiguracją", {hostile},
                                                   {"<i>KOD</i>"})},
                               {"zly2.json", "{\"computer\": \"X\\u0001Y\", \"verdict\": \"</td></tr></table>\"}"},
                               {"<img src=y>.json", "{"}});
    for (const char* markup : {"<script", "<img", "<b>", "<i>", "</td></tr></table>"})
        EXPECT_FALSE(Has(run.page, markup)) << markup;
    // The page's own links lead to its own rows, and nowhere else.
    for (std::size_t at = 0; (at = run.page.find("href=\"", at)) != std::string::npos; ++at)
        EXPECT_EQ(run.page.substr(at - 3, 12), "<a href=\"#w-") << run.page.substr(at - 3, 40);
    EXPECT_TRUE(Has(run.page, "&lt;b&gt;PC&lt;/b&gt;&quot;&#39;&amp;"));
    EXPECT_TRUE(Has(run.page, "&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(Has(run.page, "<code><bdi>&lt;i&gt;KOD&lt;/i&gt;</bdi></code>"));
    EXPECT_TRUE(Has(run.page, "X\xE2\x9F\xA8U+0001\xE2\x9F\xA9Y"));
    // The page forbids scripts itself, and asks for nothing outside it.
    EXPECT_TRUE(Has(run.page, "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none';"));
    // The only addresses in it name SVG's namespace, which nothing fetches.
    for (std::size_t at = 0; (at = run.page.find("=\"http", at)) != std::string::npos; ++at)
        EXPECT_EQ(run.page.substr(at - 5, 40), "xmlns=\"http://www.w3.org/2000/svg\" width") << run.page.substr(at - 5, 40);
    EXPECT_TRUE(Has(run.page, "&lt;img src=x onerror=alert(2)&gt;&lt;a href=&quot;http://zle&quot;&gt;"));
}

TEST(FleetSummary, CommonProblemsGoByCodeAndByTextWithoutOne) {
    const SummaryRun run = Summarise({
        {"a.json", Report("A", Hour, "Problem z konfiguracją", {"Wersja 2.5 a 2.1", "Brak ib_udf"}, {"ClientVersion", "UdfMissing"})},
        {"b.json", Report("B", Hour, "Problem z konfiguracją", {"Wersja 2.5 a 1.5"}, {"ClientVersion"})},
        {"c.json", Report("C", Hour, "Problem z konfiguracją", {"Wersja 2.5 a 2.1"}, {"ClientVersion"})},
        {"d.json", Problem("D", {"Brak pliku", "Brak pliku"})},
        {"e.json", Problem("E", {"Brak pliku"})},
        {"f.json", Ok("F")},
    });
    // Codes this program does not know count as problems, under the text most of them carry.
    const std::string problems = Plain(Section(run.page, "problemy"));
    EXPECT_TRUE(Has(problems,
                    "Wersja 2.5 a 2.1ClientVersion\xE2\x80\x94" "3A, B, C\n"
                    "Brak pliku\xE2\x80\x94" "2D, E\n"
                    "Brak ib_udfUdfMissing\xE2\x80\x94" "1A\n"))
        << problems;
    EXPECT_FALSE(Has(problems, "poprawnie skonfigurowany"));
}

TEST(FleetSummary, VersionsAndMismatchesAcrossTheFleet) {
    std::string other = Problem("INNY");
    const std::string client = "\"version\": \"2.5.1.26351\",\n    \"matchesServer\": true";
    other.replace(other.find(client), client.size(), "\"version\": \"6.0.2.0\",\n    \"matchesServer\": false");
    const SummaryRun run = Summarise({{"a.json", Ok("A")}, {"b.json", Ok("B")}, {"i.json", other}});
    EXPECT_TRUE(Has(run.page, "<thead><tr><th>Firebird<th>Stanowisk</thead>\n<tbody>\n<tr><td><bdi>2.5.1.26351</bdi><td class=\"n\">3\n"))
        << run.page;
    EXPECT_TRUE(Has(run.page, "<tr><td><bdi>2.5.1.26351</bdi><td class=\"n\">2\n<tr><td><bdi>6.0.2.0</bdi><td class=\"n\">1\n"));
    EXPECT_TRUE(Has(run.page, "<tr><td><bdi>INNY</bdi><td><bdi>2.5.1.26351</bdi><td class=\"x\"><bdi>6.0.2.0</bdi>\n"));
}

TEST(FleetSummary, AFolderThatCannotBeReadOrAPageThatCannotBeWrittenEndsWithOne) {
    SimulatedWindows missing;
    EXPECT_EQ(Summarise(missing, {"-SUMMARY=C:\\nie-ma"}).exitCode, 1);

    SimulatedWindows w;
    w.AddDirectory(Folder);
    const std::string ok = Ok("A");
    w.AddFileInFolders(Folder + "\\A.json", std::vector<std::uint8_t>(ok.begin(), ok.end()));
    w.failingWritesStarting.insert("c:\\raporty\\index.html.");
    const SummaryRun run = Summarise(w, {"-SUMMARY=" + Folder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(w.FileExists(Folder + "\\index.html"));
    // The rest is written all the same, and nothing half-written is left.
    EXPECT_TRUE(w.FileExists(Folder + "\\stanowiska.csv"));
    Lines left;
    w.ListEntries(Folder + "\\*", [&](const FolderEntry& e) {
        if (Has(e.name, ".tmp")) left.push_back(e.name);
        return true;
    });
    EXPECT_EQ(left, Lines{});
    EXPECT_TRUE(std::any_of(run.log.begin(), run.log.end(), [](const std::string& l) {
        return Has(l, "Nie można zapisać C:\\raporty\\index.html: Błąd zapisu pliku");
    }));
}

TEST(FleetSummary, ThePageAndTheSheetReplaceTheOldOnesThroughTemporaryFiles) {
    SimulatedWindows w;
    w.AddDirectory(Folder);
    const std::string ok = Ok("A");
    w.AddFileInFolders(Folder + "\\A.json", std::vector<std::uint8_t>(ok.begin(), ok.end()));
    w.AddFileInFolders(Folder + "\\index.html", {'s', 't', 'a', 'r', 'a'});
    w.calls.clear();
    EXPECT_EQ(Summarise(w, {"/summary=" + Folder + "\\", "-LOG=C:\\log.txt"}).exitCode, 0);
    Lines writes;
    for (const std::string& call : w.calls)
        if (call.rfind("CreateNewFile", 0) == 0 || call.rfind("RenameOver", 0) == 0) writes.push_back(call);
    // Each through a temporary name of its own: the target's, this computer's, and a random part.
    const Lines targets{"index.html", "stanowiska.csv", "pominiete.csv", "historia.csv", "podsumowanie.stan"};
    ASSERT_EQ(writes.size(), 2 * targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::string target = "C:\\raporty\\" + targets[i];
        const std::string temporary = writes[2 * i].substr(std::string("CreateNewFile ").size());
        EXPECT_EQ(temporary.rfind(target + ".STANOWISKO-07-", 0), 0u) << temporary;
        EXPECT_EQ(temporary.size(), target.size() + 15 + 16 + 4) << temporary;
        EXPECT_EQ(writes[2 * i + 1], "RenameOver " + temporary + " " + target);
    }
    // Only the folder's reports are read; nothing else on the workstation changes.
    for (const std::string& call : w.calls)
        EXPECT_TRUE(call.rfind("Write", 0) != 0 && call.rfind("Remove", 0) != 0 && call.rfind("Create ", 0) != 0) << call;
}

TEST(FleetSummary, TheSheetIsForExcelInPolishSettings) {
    const SummaryRun run = Summarise({{"a.json", Report("=HYPERLINK(\"http://zle\";\"x\")", Hour, "Problem z konfiguracją",
                                                 {"pierwszy; z średnikiem", "drugi \"w cudzysłowie\""})}});
    EXPECT_EQ(run.sheet.rfind("\xEF\xBB\xBFStanowisko;Stan;Zmiana;Czas raportu (UTC);Wiek (godz.);Raport;Werdykt;"
                              "Firebird;InterBase;Biblioteka klienta;Zapora;Port 3050;Kody ustaleń;Ustalenia;Uwagi\r\n",
                              0),
              0u)
        << run.sheet;
    EXPECT_TRUE(Has(run.sheet, "\r\n\"'=HYPERLINK(\"\"http://zle\"\";\"\"x\"\")\";z problemem;;" + Hour +
                                   ";1;1 godz. temu;Problem z konfiguracją;2.5.1.26351, działa jako usługa;;"
                                   "2.5.1.26351, zgodna z serwerem;włączona, port 3050 otwarty;"
                                   "fbserver.exe (PID 1840) [FirebirdServerDefaultInstance];;"
                                   "\"pierwszy; z średnikiem | drugi \"\"w cudzysłowie\"\"\";"
                                   "to nie jest poprawna nazwa komputera\r\n"))
        << run.sheet;
}

TEST(FleetSummary, SheetFieldsNeverStartAFormula) {
    const struct {
        std::string text;
        const char* field;
    } cases[] = {
        {"zwykły", "zwykły"},   {"=1+1", "'=1+1"},       {"+48 600", "'+48 600"}, {"-x", "'-x"},
        {"@SUMA(A1)", "'@SUMA(A1)"}, {"\t=1", "' =1"},   {"a;b", "\"a;b\""},      {"a\"b", "\"a\"\"b\""},
        {"a\nb", "a b"},  {"=a;b", "\"'=a;b\""},   {"", ""},                {"a=1", "a=1"},
        // Control characters go; what a spreadsheet would turn into a number or a date stays text.
        {std::string("a\0b\x01" "c", 5), "a b c"}, {"0012", "=\"0012\""}, {"-5", "=\"-5\""},
        {"12-03", "=\"12-03\""}, {"1E5", "=\"1E5\""}, {"PC-0012", "PC-0012"}, {"2.5.1", "=\"2.5.1\""},
    };
    for (const auto& c : cases) EXPECT_EQ(SheetField(c.text), c.field) << c.text;
}

TEST(FleetSummary, ReportTimesAndAges) {
    const struct {
        const char* text;
        std::optional<std::int64_t> utc;
    } times[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-16T10:30:05+01:00", 1797413405},
        {"2026-12-16T09:30:05Z", 1797413405},
        {"2026-12-16T09:30:05.123Z", 1797413405},
        {"2026-12-16T04:00:05-05:30", 1797413405},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2026-12-16 09:30:05Z", std::nullopt},
        {"2026-12-16T09:30:05", std::nullopt},
        {"2026-12-16T09:30:05+0100", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& t : times) EXPECT_EQ(ParseIsoTime(t.text), t.utc) << t.text;
    EXPECT_EQ(IsoUtcTime(1797413405), "2026-12-16T09:30:05Z");
    EXPECT_EQ(UtcSeconds(LocalTime{2026, 12, 16, 10, 30, 5, 42, 60}), 1797413405);
    const struct {
        std::int64_t seconds;
        const char* text;
    } ages[] = {{-3600, "czas w przyszłości (zegar stanowiska?)"}, {-100, "przed chwilą"}, {59, "przed chwilą"},
                {60, "1 min temu"},  {3599, "59 min temu"},   {7200, "2 godz. temu"},
                {47 * 3600, "47 godz. temu"}, {48 * 3600, "2 dni temu"}, {9 * 86400 + 5, "9 dni temu"}};
    for (const auto& a : ages) EXPECT_EQ(AgeText(a.seconds), a.text) << a.seconds;
}

TEST(FleetSummary, TheSwitches) {
    const struct {
        Lines arguments;
        RunMode mode;
        std::string folder;
        int staleDays;
    } cases[] = {
        {{"-SUMMARY=\\\\serwer\\raporty"}, RunMode::Summary, "\\\\serwer\\raporty", 7},
        {{"/summary=C:\\r", "-LOG=C:\\x.log"}, RunMode::Summary, "C:\\r", 7},
        {{"-STALE=14", "-Summary=C:\\r"}, RunMode::Summary, "C:\\r", 14},
        {{"-SUMMARY"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY="}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-STATUS"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-SILENT"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-AUTO"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-SUMMARY=C:\\s"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "x"}, RunMode::InvalidArguments, "", 7},
        {{"-STALE=5"}, RunMode::InvalidArguments, "", 7},
        {{"-STATUS", "-STALE=5"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-STALE=0"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-STALE=-1"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-STALE=7d"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-STALE"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-STALE=3", "-STALE=4"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-OUT=\\\\serwer\\p", "-EXPECTED=C:\\l.txt"}, RunMode::Summary, "C:\\r", 7},
        {{"-SUMMARY=C:\\r", "-OUT="}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-OUT=a", "-OUT=b"}, RunMode::InvalidArguments, "", 7},
        {{"-SUMMARY=C:\\r", "-EXPECTED"}, RunMode::InvalidArguments, "", 7},
        {{"-STATUS", "-OUT=C:\\p"}, RunMode::InvalidArguments, "", 7},
        {{"-EXPECTED=C:\\l.txt"}, RunMode::InvalidArguments, "", 7},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, c.mode) << c.arguments[0];
        if (c.mode != RunMode::Summary) continue;
        EXPECT_EQ(line.summaryFolder, c.folder);
        EXPECT_EQ(line.staleDays, c.staleDays);
    }
    const CommandLine both = ParseCommandLine({"-SUMMARY=C:\\r", "-OUT=\\\\serwer\\p", "-EXPECTED=C:\\l.txt"});
    EXPECT_EQ(both.summaryOut, "\\\\serwer\\p");
    EXPECT_EQ(both.expectedFile, "C:\\l.txt");
    SimulatedWindows w;
    EXPECT_EQ(Summarise(w, {"-SUMMARY=C:\\r", "-STATUS"}).exitCode, 87);
}
}  // namespace

// --- trust: the share's clock, names, sizes, listings, writers --------------

namespace {
const std::string Out = "C:\\wyniki";
constexpr std::int64_t Now = 1797413405;  // the simulated clock, in UTC
const std::string YearAhead = "2027-12-16T09:30:05Z";

// A report folder on a share, and an output folder only administrators write.
struct Share {
    SimulatedWindows w;
    Share() {
        w.AddDirectory("C:\\ProgramData");
        w.AddDirectory(Folder);
        w.AddDirectory(Out);
    }
    void Put(const std::string& name, const std::string& text, std::optional<std::int64_t> lastWrite = std::nullopt) {
        w.AddFileInFolders(Folder + "\\" + name, std::vector<std::uint8_t>(text.begin(), text.end()));
        if (lastWrite) w.SetLastWrite(Folder + "\\" + name, *lastWrite);
    }
    SummaryRun Run(Lines extra = {}) {
        Lines arguments{"-SUMMARY=" + Folder, "-OUT=" + Out};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return Summarise(w, arguments, Out);
    }
};

std::string Cell(const std::string& page, const std::string& computer) {
    const std::size_t row = page.find("<th scope=\"row\"><bdi>" + computer + "</bdi>");
    if (row == std::string::npos) return "";
    const std::size_t verdict = page.find("<td class=\"v\">", row);
    return Plain(page.substr(verdict, page.find("<td>", verdict + 14) - verdict));
}

bool Logged(const SummaryRun& run, const std::string& fragment) {
    return std::any_of(run.log.begin(), run.log.end(), [&](const std::string& l) { return Has(l, fragment); });
}
}  // namespace

TEST(FleetTrust, TimesAreJudgedByTheSharesClockToo) {
    const struct Case {
        const char* name;
        std::vector<std::tuple<std::string, std::string, std::optional<std::int64_t>>> files;  // name, report, last write
        int exitCode;
        Lines rows;
        std::string verdictOfFirst;
        int ok, problem, clock, stale;
    } cases[] = {
        {"a copy dated a year ahead never beats the real report",
         {{"pc-a.json", Problem("PC-A"), Now - 3600}, {"kopia.json", Ok("PC-A", YearAhead), Now - 600}},
         2, {"PC-A"}, "Problem z konfiguracją", 0, 1, 0, 0},
        {"the same with no file times at all",
         {{"pc-a.json", Problem("PC-A"), std::nullopt}, {"kopia.json", Ok("PC-A", YearAhead), std::nullopt}},
         2, {"PC-A"}, "Problem z konfiguracją", 0, 1, 0, 0},
        {"a lone report dated a year ahead is no OK",
         {{"pc-a.json", Ok("PC-A", YearAhead), std::nullopt}},
         2, {"PC-A"}, "zegar stanowiska jest błędny: czas raportu o 365 dni później niż teraz (raport: OK)", 0, 0, 1, 0},
        {"a report whose time is two days off its file's",
         {{"pc-a.json", Ok("PC-A"), Now - 3600 - 2 * 86400}},
         2, {"PC-A"}, "zegar stanowiska jest błędny: czas raportu o 2 dni później niż zapis pliku (raport: OK)", 0, 0, 1, 0},
        {"a dead machine whose clock ran ahead goes stale by its file's time",
         {{"pc-a.json", Ok("PC-A", "2026-12-16T09:00:00Z"), Now - 20 * 86400}},
         2, {"PC-A"}, "OK (nieaktualny)", 0, 0, 0, 1},
        {"a few hours between the two clocks is no fault",
         {{"pc-a.json", Ok("PC-A"), Now - 3600 - 5 * 3600}},
         0, {"PC-A"}, "OK", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Share share;
        for (const auto& [name, text, time] : c.files) share.Put(name, text, time);
        const SummaryRun run = share.Run();
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(Rows(run.page), c.rows);
        EXPECT_EQ(Cell(run.page, c.rows[0]), c.verdictOfFirst);
        EXPECT_TRUE(Has(run.page, Count("OK", c.ok)));
        EXPECT_TRUE(Has(run.page, Count("Z problemem", c.problem)));
        EXPECT_TRUE(Has(run.page, Count("Zegar błędny", c.clock)));
        EXPECT_TRUE(Has(run.page, Count("Nieaktualne", c.stale)));
    }
}

TEST(FleetTrust, AFolderThatCannotBeListedIsNoEmptyFleet) {
    const struct {
        const char* name;
        std::optional<std::uint32_t> error;
        std::size_t after;
        int exitCode;
    } cases[] = {
        {"an empty folder", std::nullopt, 0, 2},
        {"a folder that may be written but not listed", 5u, 0, 1},
        {"a connection dropped part-way", 64u, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Share share;
        if (c.error) {
            share.Put("a.json", Ok("A"));
            share.Put("b.json", Ok("B"));
        }
        share.w.listingError = c.error;
        share.w.listingErrorAfter = c.after;
        const SummaryRun run = share.Run();
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.error) {
            EXPECT_TRUE(run.page.empty());
            EXPECT_TRUE(Logged(run, "Nie można odczytać folderu raportów: nie można wyliczyć plików folderu"));
        } else {
            EXPECT_TRUE(Has(run.page, "<p class=\"headline\">W folderze nie ma żadnego raportu stanowiska.</p>"));
            EXPECT_FALSE(Has(run.page, "Żadne stanowisko nie zgłasza problemu."));
        }
    }
}

TEST(FleetTrust, NamesCannotImpersonate) {
    Share share;
    share.Put("księgowa.json", Ok("KSIĘGOWA"));
    share.Put("księgowa-kopia.json", Problem("księgowa", {"x"}, NineDays));
    share.Put("evil.json", Ok("AB\u202Egnp.exe"));
    share.Put("zw.json", Ok("PC\u200B-1"));
    share.Put("inny.json", Ok("SZEF"));
    share.Put("za-dluga-nazwa.json", Ok("NAZWA-DLUZSZA-NIZ-15"));
    const SummaryRun run = share.Run();
    // One machine whatever the letter case, Polish letters included.
    EXPECT_TRUE(Has(run.page, Count("Stanowiska", 5)));
    // Hidden characters are written out, and every name is isolated.
    EXPECT_TRUE(Has(run.page, "<bdi>AB\u27E8U+202E\u27E9gnp.exe</bdi>"));
    EXPECT_TRUE(Has(run.page, "<bdi>PC\u27E8U+200B\u27E9-1</bdi>"));
    EXPECT_FALSE(Has(run.page, "\u202E"));
    EXPECT_FALSE(Has(run.page, "\u200B"));
    EXPECT_FALSE(Has(run.sheet, "\u202E"));
    EXPECT_TRUE(Has(run.sheet, "AB\u27E8U+202E\u27E9gnp.exe"));
    // Flagged: not a computer name, or not the name of its file.
    EXPECT_TRUE(Has(Plain(run.page), "AB\u27E8U+202E\u27E9gnp.exe\u26A0 to nie jest poprawna nazwa komputera"));
    EXPECT_TRUE(Has(Plain(run.page), "NAZWA-DLUZSZA-NIZ-15\u26A0 to nie jest poprawna nazwa komputera"));
    EXPECT_TRUE(Has(Plain(run.page), "SZEF\u26A0 nazwa nie zgadza się z plikiem inny.json"));
    EXPECT_TRUE(Has(run.page, Count("Nazwy podejrzane", 4)));
    EXPECT_FALSE(Has(Plain(run.page), "KSIĘGOWA\u26A0"));
}

TEST(FleetTrust, NamesSortNaturallyAndInThePolishAlphabet) {
    Share share;
    for (const char* name : {"PC-10", "PC-2", "Łódź", "Zosia", "Lena", "ala", "Ćma", "Cezar", "pc-1", "Żaba", "Źdźbło"})
        share.Put(std::string(name) + ".json", Ok(name));
    EXPECT_EQ(Rows(share.Run().page),
              (Lines{"ala", "Cezar", "Ćma", "Lena", "Łódź", "pc-1", "PC-2", "PC-10", "Zosia", "Źdźbło", "Żaba"}));
}

TEST(FleetTrust, CommonProblemsCountCurrentReportsWithFixedTitles) {
    Share share;
    const Lines port{"PortHeldByOtherProgram"};
    share.Put("a.json", Report("A", Hour, "Problem z konfiguracją",
                               {"Port 3050 jest zajęty przez C:\\x\\inny.exe (PID 4120).", "Należy zainstalować wersję"},
                               {"PortHeldByOtherProgram", "InstallFullOrClient"}));
    share.Put("b.json", Report("B", Hour, "Problem z konfiguracją", {"Port 3050 jest zajęty przez y.exe (PID 77)."}, port));
    share.Put("c.json", Report("C", NineDays, "Problem z konfiguracją", {"Port 3050 jest zajęty przez z.exe (PID 5)."}, port));
    share.Put("d.json", Report("D", NineDays, "Problem z konfiguracją", {"Stary problem"}, {"UdfLibraryMissing"}));
    share.Put("e.json", Report("E", Hour, "OK", {"Serwer Firebird jest uruchomiony i poprawnie skonfigurowany."},
                               {"FirebirdRunningAndConfigured"}));
    share.Put("f.json", Report("F", Hour, "Problem z konfiguracją",
                               {"Pominięto bibliotekę gds32.dll spoza katalogu systemowego: C:\\App\\gds32.dll"},
                               {"ClientLibraryOutsideSystemFolder"}));
    const SummaryRun run = share.Run();
    const std::string problems = Plain(Section(run.page, "problemy"));
    // One fixed title, the action, the count of current reports, and the stale ones apart.
    EXPECT_TRUE(Has(problems, "Port 3050 zajmuje inny programPortHeldByOtherProgramZatrzymaj albo przenieś program, "
                              "który zajmuje port 3050.2+1 nieaktualnychA, B\n"))
        << problems;
    // A detail of one machine stays in its row.
    EXPECT_FALSE(Has(problems, "PID"));
    EXPECT_TRUE(Has(Plain(Section(run.page, "stanowiska")), "y.exe (PID 77)"));
    // Only stale reports have it: no problem of now.
    EXPECT_FALSE(Has(problems, "UdfLibraryMissing"));
    // Advice is no problem, and all being well is no entry at all.
    EXPECT_LT(problems.find("PortHeldByOtherProgram"), problems.find("InstallFullOrClient"));
    EXPECT_LT(problems.find("Porady"), problems.find("InstallFullOrClient"));
    EXPECT_FALSE(Has(problems, "FirebirdRunningAndConfigured"));
    // A stray copy of the client library is one workstation's tidying: its row says it, the ranking does not.
    EXPECT_FALSE(Has(problems, "ClientLibraryOutsideSystemFolder"));
    EXPECT_TRUE(Has(Plain(Section(run.page, "stanowiska")), "C:\\App\\gds32.dll"));
}

TEST(FleetTrust, LongListsOfNamesFoldWithLinksToTheRows) {
    Share share;
    for (int i = 1; i <= 12; ++i) share.Put("p" + std::to_string(i) + ".json", Problem("P" + std::to_string(i)));
    const SummaryRun run = share.Run();
    const std::string problems = Section(run.page, "problemy");
    EXPECT_TRUE(Has(problems, "<details><summary>12 stanowisk</summary><a href=\"#w-0\"><bdi>P1</bdi></a>, "));
    EXPECT_TRUE(Has(run.page, "<tr id=\"w-0\" class=\"s-p\"><th scope=\"row\"><bdi>P1</bdi>"));
}

TEST(FleetTrust, AVerdictWithAnErrorCountsByItsVerdict) {
    Share share;
    std::string partial = Ok("CZESC");
    partial.insert(partial.rfind('}'), ", \"error\": \"Odmowa dostępu do zapory.\"");
    share.Put("czesc.json", partial);
    share.Put("awaria.json", Report("AWARIA", Hour, std::nullopt));
    const SummaryRun run = share.Run();
    EXPECT_TRUE(Has(run.page, Count("OK", 1)));
    EXPECT_TRUE(Has(run.page, Count("Diagnoza nieudana", 1)));
    EXPECT_EQ(Cell(run.page, "CZESC"), "OK; błąd: Odmowa dostępu do zapory.");
    EXPECT_EQ(Cell(run.page, "AWARIA"), "Diagnoza nieudana: Odmowa dostępu.");
}

TEST(FleetTrust, SizesAHostileReportChoosesAreBounded) {
    Share share;
    const std::string huge(1024 * 1024, 'x');
    share.Put("megabajt.json", "{\"computer\": \"MEGA\", \"x\": \"" + huge + "\"}");
    share.Put("dlugi.json", "{\"schema\": 2, \"computer\": \"DLUGI\", \"timeUtc\": \"" + Hour +
                                "\", \"verdict\": \"OK\", \"windowsVersion\": \"" + std::string(200000, 'w') +
                                "\", \"findings\": [\"" + std::string(3000, 'f') + "\"]}");
    std::string listeners = "{\"schema\": 2, \"computer\": \"GNIAZDA\", \"timeUtc\": \"" + Hour +
                            "\", \"verdict\": \"OK\", \"port3050\": {\"listeners\": [";
    for (int i = 0; i < 75000; ++i) listeners += i ? ",{}" : "{}";
    listeners += "]}}";
    ASSERT_LT(listeners.size(), 256u * 1024);
    share.Put("gniazda.json", listeners);
    const SummaryRun run = share.Run();
    // A file over 256 KB is never opened: its listing says its size.
    EXPECT_FALSE(std::any_of(share.w.calls.begin(), share.w.calls.end(),
                             [](const std::string& c) { return Has(c, "ReadFileStart C:\\raporty\\megabajt.json"); }));
    const std::size_t size = huge.size() + std::string("{\"computer\": \"MEGA\", \"x\": \"\"}").size();
    EXPECT_TRUE(Has(Plain(run.page), "megabajt.jsonplik jest większy niż 256 KB (" + std::to_string(size) +
                                         " bajtów): to nie jest raport"));
    EXPECT_TRUE(Has(run.skipped, "megabajt.json;plik jest większy niż 256 KB"));
    // A field over 1,000 characters is cut, saying so.
    EXPECT_TRUE(Has(run.page, std::string(1000, 'f') + "\xE2\x80\xA6 [ucięto 2000 znaków]"));
    EXPECT_FALSE(Has(run.page, std::string(1001, 'f')));
    EXPECT_TRUE(Has(run.page, "ucięto pola dłuższe niż 1000 znaków: 2"));
    EXPECT_TRUE(Has(run.page, "pominięto procesy na porcie 3050 i ich usługi: 74900 (pokazano 100)"));
    EXPECT_LT(run.page.size(), 200u * 1000);
}

TEST(FleetTrust, ThePageStaysUnderFiveMegabytesWhateverTheReportsHold) {
    Share share;
    // Texts that grow most when shown: hidden characters, written out.
    std::string hidden;
    for (int i = 0; i < 1000; ++i) hidden += "\\u202e";
    for (int n = 0; n < 60; ++n) {
        std::string r = "{\"schema\": 2, \"computer\": \"PC-" + std::to_string(n) + "\", \"timeUtc\": \"" + Hour +
                        "\", \"verdict\": \"zle\", \"findings\": [";
        for (int f = 0; f < 30; ++f) r += std::string(f ? "," : "") + "\"" + hidden + std::to_string(f) + "\"";
        r += "]}";
        share.Put("pc-" + std::to_string(n) + ".json", r);
    }
    const SummaryRun run = share.Run();
    EXPECT_LT(run.page.size(), MaxPageBytes);
    EXPECT_TRUE(Has(run.page, "stanowisk: strona ma najwyżej 5 MB. Wszystkie są w arkuszu stanowiska.csv."));
    EXPECT_TRUE(Has(run.page, "</html>\n"));
    EXPECT_EQ(std::count(run.sheet.begin(), run.sheet.end(), '\n'), 61);
}

TEST(FleetTrust, TheSheetIsForFilteringAndTheSkippedFilesHaveTheirOwn) {
    Share share;
    share.Put("0012.json", Ok("0012"));
    share.Put("a.json", Problem("A", {"Port 3050 jest zajęty"}, Hour));
    share.Put("kopia-a.json", Problem("A", {"x"}, NineDays));
    share.Put("zly.json", "{nie json");
    const SummaryRun run = share.Run();
    EXPECT_TRUE(Has(run.sheet, "\r\n=\"0012\";OK;;" + Hour + ";1;1 godz. temu;OK;"));
    EXPECT_TRUE(Has(run.sheet, "\r\nA;z problemem;;" + Hour + ";1;"));
    EXPECT_EQ(run.skipped.rfind("\xEF\xBB\xBFPlik;Powód;Stanowisko;Czas raportu;Nowszy raport\r\n", 0), 0u);
    EXPECT_TRUE(Has(run.skipped, "\r\nzly.json;to nie jest poprawny JSON"));
    EXPECT_TRUE(Has(run.skipped, "\r\nkopia-a.json;zastąpiony nowszym raportem tego stanowiska;A;" + NineDays + ";a.json\r\n"));
}

TEST(FleetTrust, AReportHeldForAMomentIsReadOnceFree) {
    const struct {
        int busy;
        int rows, unread;
    } cases[] = {{2, 1, 0}, {10, 0, 1}};
    for (const auto& c : cases) {
        Share share;
        share.Put("a.json", Ok("A"));
        share.w.SetBusyReads(Folder + "\\a.json", c.busy);
        const SummaryRun run = share.Run();
        EXPECT_EQ(static_cast<int>(Rows(run.page).size()), c.rows) << c.busy;
        EXPECT_TRUE(Has(run.page, Count("Pliki nieodczytane", c.unread))) << c.busy;
    }
}

TEST(FleetTrust, AnOutputHeldOpenIsWaitedForThenTheRestIsWritten) {
    Share share;
    share.Put("a.json", Ok("A"));
    share.w.AddFileInFolders(Out + "\\stanowiska.csv", {'s'});
    const auto held = share.w.Hold(Out + "\\stanowiska.csv");
    const SummaryRun run = share.Run();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.page, "<bdi>A</bdi>"));
    EXPECT_EQ(run.sheet, "s");
    EXPECT_TRUE(Logged(run, "Nie można zapisać C:\\wyniki\\stanowiska.csv"));
    EXPECT_TRUE(Logged(run, "Podsumowanie zapisane w C:\\wyniki\\: index.html, pominiete.csv, historia.csv, podsumowanie.stan"));
    EXPECT_GE(share.w.pausedMilliseconds, 2000u);
}

TEST(FleetTrust, OutputGoesWhereOnlyAdministratorsWriteOrTheRunWarns) {
    {
        Share share;
        share.Put("a.json", Ok("A"));
        const SummaryRun run = share.Run();
        EXPECT_FALSE(share.w.FileExists(Folder + "\\index.html"));
        EXPECT_FALSE(Has(run.page, "class=\"alert\""));
        EXPECT_FALSE(Logged(run, "Uwaga: podsumowanie trafia do folderu raportów"));
    }
    {
        Share share;
        share.Put("a.json", Ok("A"));
        const SummaryRun run = Summarise(share.w, {"-SUMMARY=" + Folder});
        EXPECT_TRUE(Has(run.page, "<p class=\"alert\">Ta strona leży w folderze, do którego piszą stanowiska"));
        EXPECT_TRUE(Logged(run, "Uwaga: podsumowanie trafia do folderu raportów \"C:\\raporty\", do którego piszą stanowiska"));
    }
    {
        Share share;
        share.Put("a.json", Ok("A"));
        const SummaryRun run = Summarise(share.w, {"-SUMMARY=" + Folder, "-OUT=C:\\nie-ma"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Logged(run, "Folder wyników \"C:\\nie-ma\" nie istnieje albo jest niedostępny"));
    }
}

TEST(FleetTrust, TwoRunsWritingAtOnceKeepTheirOwnTemporaryFiles) {
    Share share;
    share.Put("a.json", Ok("A"));
    // Another machine's run, half-way through its write, and one of this
    // computer's own that a killed run left an hour and more ago.
    const std::string theirs = Out + "\\index.html.SERWER-2-00000000deadbeef.tmp";
    const std::string ownOld = Out + "\\index.html.STANOWISKO-07-0000000000000001.tmp";
    const std::string ownNew = Out + "\\index.html.STANOWISKO-07-0000000000000002.tmp";
    for (const std::string& f : {theirs, ownOld, ownNew}) share.w.AddFileInFolders(f, {'x'});
    share.w.SetLastWrite(theirs, Now - 7200);
    share.w.SetLastWrite(ownOld, Now - 7200);
    share.w.SetLastWrite(ownNew, Now - 60);
    share.Run();
    const SummaryRun second = share.Run();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(share.w.FileExists(theirs));
    EXPECT_FALSE(share.w.FileExists(ownOld));
    EXPECT_TRUE(share.w.FileExists(ownNew));
    std::set<std::string> temporaries;
    for (const std::string& call : share.w.calls)
        if (call.rfind("CreateNewFile C:\\wyniki\\index.html.", 0) == 0) temporaries.insert(call);
    EXPECT_EQ(temporaries.size(), 2u);
}

TEST(FleetTrust, WhatChangedSinceTheLastSummary) {
    Share share;
    share.Put("zepsuty.json", Ok("ZEPSUTY"));
    share.Put("naprawiony.json", Problem("NAPRAWIONY"));
    share.Put("cichy.json", Ok("CICHY"));
    share.Put("znikniety.json", Ok("ZNIKNIETY"));
    const SummaryRun first = share.Run();
    EXPECT_TRUE(Has(first.page, "To pierwsze podsumowanie w tym folderze wyników"));
    share.Put("zepsuty.json", Problem("ZEPSUTY"));
    share.Put("naprawiony.json", Ok("NAPRAWIONY"));
    share.Put("cichy.json", Ok("CICHY", NineDays));
    share.w.RemoveFile(Folder + "\\znikniety.json");
    share.Put("nowy.json", Ok("NOWY"));
    const SummaryRun second = share.Run();
    const std::string changes = Plain(Section(second.page, "zmiany"));
    EXPECT_TRUE(Has(changes, "Nowe problemy: 1ZEPSUTY")) << changes;
    EXPECT_TRUE(Has(changes, "Naprawione: 1NAPRAWIONY"));
    EXPECT_TRUE(Has(changes, "Zamilkły: 2CICHYBez raportu w folderze: ZNIKNIETY"));
    EXPECT_TRUE(Has(changes, "Nowe stanowiska: 1NOWY"));
    EXPECT_TRUE(Has(second.sheet, "\r\nZEPSUTY;z problemem;nowy problem;"));
    EXPECT_TRUE(Has(second.sheet, "\r\nNOWY;OK;nowe;"));
    EXPECT_TRUE(Has(second.sheet, "\r\nNAPRAWIONY;OK;naprawione;"));

    // A damaged state is a first run again, said in the log.
    for (const std::string& damaged : {std::string("ustawnik-podsumowanie-stan 1\nX\tA\tA\n"),
                                       std::string("ustawnik-podsumowanie-stan 2\nO\tA\tA\n"), std::string("\0\1", 2)}) {
        share.w.WriteWholeFile(Out + "\\podsumowanie.stan", std::vector<std::uint8_t>(damaged.begin(), damaged.end()));
        const SummaryRun run = share.Run();
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Has(run.page, "To pierwsze podsumowanie w tym folderze wyników"));
        EXPECT_TRUE(Logged(run, "Zapis poprzedniego podsumowania (podsumowanie.stan) jest uszkodzony"));
    }
}

TEST(FleetTrust, MachinesThatNeverReport) {
    Share share;
    share.Put("a.json", Ok("A"));
    const std::string list = "\xEF\xBB\xBF" "a\r\n  B-KSIĘGOWA \r\n\r\nc\n";
    share.w.AddFileInFolders("C:\\lista.txt", std::vector<std::uint8_t>(list.begin(), list.end()));
    const SummaryRun run = share.Run({"-EXPECTED=C:\\lista.txt"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Rows(run.page), (Lines{"B-KSIĘGOWA", "c", "A"}));
    EXPECT_EQ(Cell(run.page, "c"), "nigdy nie zgłosiło się");
    EXPECT_TRUE(Has(run.page, Count("Nigdy niezgłoszone", 2)));
    EXPECT_TRUE(Has(run.sheet, "\r\nc;nigdy nie zgłosiło się;;;;brak raportu;nigdy nie zgłosiło się;"));
    EXPECT_EQ(Summarise(share.w, {"-SUMMARY=" + Folder, "-OUT=" + Out, "-EXPECTED=C:\\nie-ma.txt"}, Out).exitCode, 1);
}

TEST(FleetTrust, TheHistoryAndItsChart) {
    Share share;
    share.Put("a.json", Ok("A"));
    const SummaryRun one = share.Run();
    EXPECT_EQ(one.history, "\xEF\xBB\xBF" "Czas (UTC);OK;Z problemem;Diagnoza nieudana;Nieaktualne;Zegar błędny;"
                           "Nigdy niezgłoszone\r\n2026-12-16T09:30:05Z;1;0;0;0;0;0\r\n");
    const std::string chart = Section(one.page, "trend");
    EXPECT_EQ(chart.find("<polyline"), std::string::npos);
    EXPECT_TRUE(Has(chart, "<circle cx=\"376.0\""));
    EXPECT_TRUE(Has(chart, "Ostatnie 1 podsumowanie"));

    std::vector<HistoryRow> rows;
    for (int i = 0; i < 120; ++i) rows.push_back({Now - (120 - i) * 86400, i, 120 - i, 0, 0, 0, 0});
    const std::string text = HistoryText(rows) + "zepsuty;wiersz\r\n";
    share.w.WriteWholeFile(Out + "\\historia.csv", std::vector<std::uint8_t>(text.begin(), text.end()));
    const SummaryRun many = share.Run();
    EXPECT_EQ(ParseHistory(many.history).size(), 121u);
    const std::string trend = Section(many.page, "trend");
    // The last 90 runs: 90 points on each line.
    const std::size_t line = trend.find("points=\"");
    const std::string points = trend.substr(line, trend.find('"', line + 8) - line);
    EXPECT_EQ(std::count(points.begin(), points.end(), ','), 90);
    EXPECT_EQ(std::count(trend.begin(), trend.end(), '<') - std::count(trend.begin(), trend.end(), '>'), 0);
    EXPECT_TRUE(Has(trend, "Ostatnich 90 podsumowań"));
    for (const char* forbidden : {"<script", "<foreignObject", "href", " on"}) EXPECT_FALSE(Has(trend, forbidden)) << forbidden;
}

TEST(FleetTrust, ReportsAreReadAFewAtOnceOverASlowShare) {
    // Each read takes 5 ms, as an opening over the network does.
    const int count = std::getenv("USTAWNIK_SHARE_REPORTS") ? std::atoi(std::getenv("USTAWNIK_SHARE_REPORTS")) : 600;
    Share share;
    for (int i = 0; i < count; ++i) {
        const std::string name = "STANOWISKO-" + std::to_string(i);
        share.Put(name + ".json", i % 3 ? Ok(name) : Problem(name));
    }
    share.w.fileReadLatencyMs = 5;
    const auto start = std::chrono::steady_clock::now();
    const SummaryRun run = share.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d reports at 5 ms each: %.2f s (one after another: %.2f s of reads alone)\n", count, seconds,
                count * 0.005);
    EXPECT_EQ(static_cast<int>(Rows(run.page).size()), count);
    EXPECT_EQ(share.w.mostReadsInFlight, 8);
    EXPECT_LT(seconds, count * 0.005 / 2);
}

// Over a network the readers hide round trips; on a disk of this machine
// they would only queue for the same processors.
TEST(FleetTrust, ReportsAreReadAsManyAtOnceAsTheFolderGains) {
    struct Case {
        const char* folder;
        std::optional<unsigned> driveType;  // of the folder's letter; none: not known
        int readersAtOnce;
    };
    for (const Case& c : {Case{"C:\\raporty", 3u, 2}, Case{"E:\\raporty", 2u, 2}, Case{"S:\\raporty", 4u, 8},
                          Case{"\\\\serwer\\raporty", std::nullopt, 8}, Case{"Q:\\raporty", std::nullopt, 8}}) {
        SimulatedWindows w;
        w.processors = 2;
        w.AddDirectory("C:\\ProgramData");
        w.AddDirectory(c.folder);
        w.AddDirectory(Out);
        if (c.driveType) w.driveTypes[c.folder[0]] = *c.driveType;
        for (int i = 0; i < 80; ++i) {
            const std::string name = "STANOWISKO-" + std::to_string(i);
            const std::string text = Ok(name);
            w.AddFileInFolders(std::string(c.folder) + "\\" + name + ".json", std::vector<std::uint8_t>(text.begin(), text.end()));
        }
        w.fileReadLatencyMs = 5;
        const SummaryRun run = Summarise(w, {std::string("-SUMMARY=") + c.folder, "-OUT=" + Out}, Out);
        EXPECT_EQ(Rows(run.page).size(), 80u) << c.folder;
        EXPECT_EQ(w.mostReadsInFlight, c.readersAtOnce) << c.folder;
    }
}

// A fleet with something of every kind, run twice after thirty days of
// history; with USTAWNIK_DEMO_PAGE set, the second page is left there for a
// browser to show.
TEST(FleetTrust, APageWithEverySection) {
    Share share;
    std::vector<HistoryRow> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({Now - (30 - i) * 86400, 9 + i % 4, 4 - i % 3, i % 2, 2, 0, 1});
    const std::string history = HistoryText(rows);
    share.w.WriteWholeFile(Out + "\\historia.csv", std::vector<std::uint8_t>(history.begin(), history.end()));
    const char* names[] = {"KSIĘGOWA", "MAGAZYN-1", "MAGAZYN-2", "MAGAZYN-10", "ŁÓDŹ-BIURO", "SEKRETARIAT", "KADRY",
                           "SZEF", "RECEPCJA", "SERWIS"};
    for (const char* n : names) share.Put(std::string(n) + ".json", Ok(n), Now - 3600);
    share.Put("stary.json", Problem("STARY-LAPTOP", {"Serwer Firebird jest zainstalowany ale nie jest uruchomiony."}, NineDays));
    share.Run();
    share.Put("MAGAZYN-2.json", Report("MAGAZYN-2", Hour, "Problem z konfiguracją",
                                      {"Port 3050 jest zajęty przez C:\\Inny\\serwer.exe (PID 4120)."},
                                      {"PortHeldByOtherProgram"}), Now - 3600);
    share.Put("KADRY.json", Report("KADRY", Hour, "Problem z konfiguracją",
                                   {"Port 3050 jest zajęty przez D:\\App\\db.exe (PID 77).",
                                    "Aktualnie działają jednocześnie InterBase i Firebird.",
                                    "Naciśnij przycisk zatwierdź aby wyłączyć serwer Interbase."},
                                   {"PortHeldByOtherProgram", "BothServersRunning", "StopInterBaseAdvice"}),
              Now - 3600);
    share.Put("kopia.json", Ok("SZEF", YearAhead), Now - 60);
    share.Put("RECEPCJA.json", Ok("RECEPCJA", YearAhead), Now - 60);
    share.Put("nowy.json", Ok("AB\u202Egnp.exe"), Now - 60);
    share.Put("uciety.json", "{\"computer\": \"UCIETY\", \"verdict\": \"O");
    const std::string list = "KSIĘGOWA\nKASA-2\n";
    share.w.AddFileInFolders("C:\\lista.txt", std::vector<std::uint8_t>(list.begin(), list.end()));
    const SummaryRun run = share.Run({"-EXPECTED=C:\\lista.txt"});
    EXPECT_EQ(run.exitCode, 2);
    for (const char* id : {"zmiany", "trend", "problemy", "wersje", "stanowiska", "pliki"})
        EXPECT_FALSE(Section(run.page, id).empty()) << id;
    if (const char* path = std::getenv("USTAWNIK_DEMO_PAGE")) {
        FILE* f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(run.page.data(), 1, run.page.size(), f);
        std::fclose(f);
    }
}
