#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/command_line.h"
#include "app/program_run.h"
#include "app/status_report_json.h"
#include "app/uMain.h"
#include "summary/fleet_sheet.h"
#include "summary/report_time.h"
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
    std::string page, sheet;
    std::vector<std::string> log;
};

SummaryRun Summarise(SimulatedWindows& w, Lines arguments) {
    Platform p = w.platform();
    SummaryRun run;
    run.exitCode = RunCommandLine(arguments, p, [](TfrmMain&) -> int { throw std::logic_error("no window"); });
    const auto bytes = [&](const std::string& name) {
        const auto b = w.FileContents(Folder + "\\" + name);
        return b ? std::string(b->begin(), b->end()) : std::string();
    };
    run.page = bytes("index.html");
    run.sheet = bytes("stanowiska.csv");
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
    const std::string start = "\"><th scope=\"row\">";
    for (std::size_t at = 0; (at = page.find(start, at)) != std::string::npos;) {
        at += start.size();
        rows.push_back(page.substr(at, page.find("<td>", at) - at));
    }
    return rows;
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
          {"dobry.json", Ok("DOBRY")},
          {"notatki.txt", "nie raport"}},
         {}, 2, {"DOBRY"}, 1, 0, 0, 0, 8,
         {"1-zly.json<td>to nie jest poprawny JSON", "2-pusty.json<td>plik jest pusty",
          "3-ciety.json<td>plik jest urwany", "4-duzy.json<td>plik jest większy niż 1 MB",
          "5-tablica.json<td>to nie jest raport", "6-gleboki.json<td>to nie jest raport: zbyt głębokie",
          "7-bez-nazwy.json<td>to nie jest raport: brak nazwy komputera", "8-schemat.json<td>nieznany schemat"}},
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
            at = run.page.find("<tr><td>" + listed, at);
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
    EXPECT_TRUE(Has(run.page, "<tr><td>a.json<td>A<td>" + NineDays + "<td>kopia-a.json")) << run.page;
}

TEST(FleetSummary, NothingFromAReportBecomesMarkup) {
    const std::string hostile = "<script>alert(1)</script><img src=x onerror=alert(2)><a href=\"http://zle\">";
    const SummaryRun run = Summarise({{"zly.json", Report("<b>PC</b>\"'&", Hour, "Problem z konfiguracją", {hostile},
                                                   {"<i>KOD</i>"})},
                               {"zly2.json", "{\"computer\": \"X\\u0001Y\", \"verdict\": \"</td></tr></table>\"}"},
                               {"<img src=y>.json", "{"}});
    for (const char* markup : {"<script", "<img", "<a ", "<b>", "<i>", "</td></tr></table>", "href=\""})
        EXPECT_FALSE(Has(run.page, markup)) << markup;
    EXPECT_TRUE(Has(run.page, "&lt;b&gt;PC&lt;/b&gt;&quot;&#39;&amp;"));
    EXPECT_TRUE(Has(run.page, "&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(Has(run.page, "<code>&lt;i&gt;KOD&lt;/i&gt;</code>"));
    EXPECT_TRUE(Has(run.page, "X\xEF\xBF\xBDY"));
    // The page forbids scripts itself, and asks for nothing outside it.
    EXPECT_TRUE(Has(run.page, "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none';"));
    // The one address in it is the name of SVG's namespace, which nothing fetches.
    EXPECT_EQ(run.page.find("=\"http"), run.page.find("<svg xmlns=\"http://www.w3.org/2000/svg\"") + 10);
    EXPECT_EQ(run.page.find("=\"http", run.page.find("<svg") + 20), std::string::npos);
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
    const std::size_t start = run.page.find("<section id=\"problemy\">");
    const std::string problems = run.page.substr(start, run.page.find("</section>", start) - start);
    EXPECT_TRUE(Has(problems,
                    "<tr><td><code>ClientVersion</code><td>Wersja 2.5 a 2.1<td class=\"n\">3<td>A, B, C\n"
                    "<tr><td><code>\xE2\x80\x94</code><td>Brak pliku<td class=\"n\">2<td>D, E\n"
                    "<tr><td><code>UdfMissing</code><td>Brak ib_udf<td class=\"n\">1<td>A\n"))
        << problems;
    EXPECT_FALSE(Has(problems, "poprawnie skonfigurowany"));
}

TEST(FleetSummary, VersionsAndMismatchesAcrossTheFleet) {
    std::string other = Problem("INNY");
    const std::string client = "\"version\": \"2.5.1.26351\",\n    \"matchesServer\": true";
    other.replace(other.find(client), client.size(), "\"version\": \"6.0.2.0\",\n    \"matchesServer\": false");
    const SummaryRun run = Summarise({{"a.json", Ok("A")}, {"b.json", Ok("B")}, {"i.json", other}});
    EXPECT_TRUE(Has(run.page, "<thead><tr><th>Firebird<th>Stanowisk</thead>\n<tbody>\n<tr><td>2.5.1.26351<td class=\"n\">3\n"))
        << run.page;
    EXPECT_TRUE(Has(run.page, "<tr><td>2.5.1.26351<td class=\"n\">2\n<tr><td>6.0.2.0<td class=\"n\">1\n"));
    EXPECT_TRUE(Has(run.page, "<tr><td>INNY<td>2.5.1.26351<td class=\"x\">6.0.2.0\n"));
}

TEST(FleetSummary, AFolderThatCannotBeReadOrAPageThatCannotBeWrittenEndsWithOne) {
    SimulatedWindows missing;
    EXPECT_EQ(Summarise(missing, {"-SUMMARY=C:\\nie-ma"}).exitCode, 1);

    SimulatedWindows w;
    w.AddDirectory(Folder);
    const std::string ok = Ok("A");
    w.AddFileInFolders(Folder + "\\A.json", std::vector<std::uint8_t>(ok.begin(), ok.end()));
    w.failingWrites.insert("c:\\raporty\\index.html.4242.tmp");
    const SummaryRun run = Summarise(w, {"-SUMMARY=" + Folder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(w.FileExists(Folder + "\\index.html"));
    EXPECT_FALSE(w.FileExists(Folder + "\\index.html.4242.tmp"));
    EXPECT_TRUE(std::any_of(run.log.begin(), run.log.end(),
                            [](const std::string& l) { return Has(l, "Nie można zapisać podsumowania"); }));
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
    EXPECT_EQ(writes, (Lines{"CreateNewFile C:\\raporty\\index.html.4242.tmp",
                             "RenameOver C:\\raporty\\index.html.4242.tmp C:\\raporty\\index.html",
                             "CreateNewFile C:\\raporty\\stanowiska.csv.4242.tmp",
                             "RenameOver C:\\raporty\\stanowiska.csv.4242.tmp C:\\raporty\\stanowiska.csv"}));
    // Only the folder's reports are read; nothing else on the workstation changes.
    for (const std::string& call : w.calls)
        EXPECT_TRUE(call.rfind("Write", 0) != 0 && call.rfind("Remove", 0) != 0 && call.rfind("Create ", 0) != 0) << call;
}

TEST(FleetSummary, TheSheetIsForExcelInPolishSettings) {
    const SummaryRun run = Summarise({{"a.json", Report("=HYPERLINK(\"http://zle\";\"x\")", Hour, "Problem z konfiguracją",
                                                 {"pierwszy; z średnikiem", "drugi \"w cudzysłowie\""})}});
    EXPECT_EQ(run.sheet.rfind("\xEF\xBB\xBFStanowisko;Raport;Czas raportu;Stan;Firebird;InterBase;Biblioteka klienta;"
                              "Zapora;Port 3050;Ustalenia\r\n",
                              0),
              0u)
        << run.sheet;
    EXPECT_TRUE(Has(run.sheet, "\r\n\"'=HYPERLINK(\"\"http://zle\"\";\"\"x\"\")\";1 godz. temu;" + Hour +
                                   ";Problem z konfiguracją;2.5.1.26351, działa jako usługa;;"
                                   "2.5.1.26351, zgodna z serwerem;włączona, port 3050 otwarty;"
                                   "fbserver.exe (PID 1840) [FirebirdServerDefaultInstance];"
                                   "\"pierwszy; z średnikiem | drugi \"\"w cudzysłowie\"\"\"\r\n"))
        << run.sheet;
}

TEST(FleetSummary, SheetFieldsNeverStartAFormula) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"zwykły", "zwykły"},   {"=1+1", "'=1+1"},       {"+48 600", "'+48 600"}, {"-5", "'-5"},
        {"@SUMA(A1)", "'@SUMA(A1)"}, {"\t=1", "'\t=1"},   {"a;b", "\"a;b\""},      {"a\"b", "\"a\"\"b\""},
        {"a\nb", "\"a\nb\""},  {"=a;b", "\"'=a;b\""},   {"", ""},                {"a=1", "a=1"},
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
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, c.mode) << c.arguments[0];
        if (c.mode != RunMode::Summary) continue;
        EXPECT_EQ(line.summaryFolder, c.folder);
        EXPECT_EQ(line.staleDays, c.staleDays);
    }
    SimulatedWindows w;
    EXPECT_EQ(Summarise(w, {"-SUMMARY=C:\\r", "-STATUS"}).exitCode, 87);
}
}  // namespace
