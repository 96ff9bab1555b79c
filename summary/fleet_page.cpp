#include "summary/fleet_page.h"

#include <cstdio>

#include "summary/markup_text.h"
#include "report/report_text.h"
#include "summary/workstation_columns.h"

namespace {
// The styles live in the page itself; nothing else may come in, and no
// script may run even if one got there.
const char* const Head =
    "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
    "style-src 'unsafe-inline'; img-src 'none'; base-uri 'none'; form-action 'none'\">\n"
    "<meta name=\"referrer\" content=\"no-referrer\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

const char* const Styles =
    "<style>\n"
    "body{font-family:Segoe UI,Tahoma,Arial,sans-serif;margin:1.5em;color:#1b1b1b;background:#fff}\n"
    "h1{font-size:1.6em;margin:0 0 .3em}h2{font-size:1.25em;margin:1.6em 0 .5em}h3{font-size:1em;margin:.8em 0 .3em}\n"
    "table{border-collapse:collapse;font-size:.9em}th,td{border:1px solid #ccc;padding:.25em .5em;"
    "text-align:left;vertical-align:top}thead th{background:#eee}\n"
    "td.n{text-align:right}ul{margin:0;padding-left:1.1em}code{font-size:.95em}\n"
    ".top{display:flex;flex-wrap:wrap;gap:1.5em;align-items:center}\n"
    ".counts{display:flex;flex-wrap:wrap;gap:.6em;margin:0;padding:0}"
    ".counts div{border:1px solid #ccc;border-left:.5em solid #777;padding:.3em .7em;min-width:7em}"
    ".counts dt{font-size:.85em;color:#444}.counts dd{margin:0;font-size:1.5em;font-weight:bold}\n"
    ".counts .k-o{border-left-color:#008000}.counts .k-p{border-left-color:#d00000}"
    ".counts .k-f{border-left-color:#7b1fa2}.counts .k-s{border-left-color:#c77700}"
    ".counts .k-c{border-left-color:#0057a8}.counts .k-n{border-left-color:#444}"
    ".counts .k-u{border-left-color:#808080}\n"
    "tr.s-p td.v{color:#d00000;font-weight:bold}tr.s-f td.v{color:#7b1fa2;font-weight:bold}"
    "tr.s-s td.v{color:#c77700;font-weight:bold}tr.s-o td.v{color:#008000;font-weight:bold}"
    "tr.s-c td.v{color:#0057a8;font-weight:bold}tr.s-n td.v{color:#444;font-weight:bold}\n"
    "td.x{color:#d00000}.note{color:#555;font-size:.9em}.warn{color:#a00000;font-size:.85em;font-weight:normal}\n"
    ".headline{font-size:1.2em;font-weight:bold;margin:.8em 0}.alert{border:2px solid #d00000;padding:.5em .8em;"
    "background:#fff3f3}\n.change{font-size:.8em;background:#eee;border-radius:.3em;padding:0 .3em;margin-left:.4em;"
    "font-weight:normal}\n.changes{display:flex;flex-wrap:wrap;gap:1.5em}.changes div{min-width:12em}\n"
    "</style>\n";

// Whatever the reports hold, each part of the page stops where its share
// of the page ends, so the closing markup always fits.
constexpr std::size_t ChangesEnd = 900 * 1000, FindingsEnd = 1900 * 1000, VersionsEnd = 2300 * 1000,
                      RowsEnd = 4700 * 1000, FilesEnd = MaxPageBytes - 10 * 1000;
constexpr std::size_t NamesShown = 300;  // of one finding's list of computers
constexpr std::size_t NamesOpen = 8;     // longer lists fold
constexpr std::size_t ListedNameChars = 40;  // a name in a list (the row has it whole)
constexpr std::size_t FindingRowsShown = 60;

struct Page {
    std::string html;
    Page& operator<<(const char* markup) {
        html += markup;
        return *this;
    }
    Page& operator<<(const std::string& markup) {
        html += markup;
        return *this;
    }
    Page& operator<<(int number) {
        html += std::to_string(number);
        return *this;
    }
    // A text that is not markup of the page's own.
    Page& Text(const std::string& text) {
        AppendHtmlText(html, text);
        return *this;
    }
    // A text from a report: escaped, and isolated so that its direction
    // cannot turn what follows it.
    Page& Report(const std::string& text) {
        html += "<bdi>";
        AppendHtmlText(html, text);
        html += "</bdi>";
        return *this;
    }
    // A part made apart, taken only when the page stays within `end`.
    bool Fit(const Page& part, std::size_t end) {
        if (html.size() + part.html.size() > end) return false;
        html += part.html;
        return true;
    }
};

std::string MadeAt(const LocalTime& t) {
    char text[64];
    const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d (UTC%c%02d:%02d)", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

std::string RowId(std::size_t i) { return "w-" + std::to_string(i); }

// The Polish plural after a number: 1 "stanowisko", 2-4 (not 12-14)
// "stanowiska", the rest "stanowisk".
const char* Plural(std::size_t n, const char* one, const char* few, const char* many) {
    if (n == 1) return one;
    return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? few : many;
}

// A computer's name linking to its row.
void NameLink(Page& page, const Fleet& fleet, std::size_t i) {
    page << "<a href=\"#" << RowId(i) << "\">";
    page.Report(VisibleText(fleet.workstations[i].report.computer, ListedNameChars)) << "</a>";
}

// The counts as a bar of coloured parts, one per standing, so that the
// state of the fleet is seen before anything is read.
void CountsPicture(Page& page, const Fleet& fleet) {
    const struct {
        int count;
        const char* colour;
        const char* name;
    } parts[] = {{fleet.problem, "#d00000", "z problemem"},
                 {fleet.failed, "#7b1fa2", "diagnoza nieudana"},
                 {fleet.clock, "#0057a8", "zegar stanowiska jest błędny"},
                 {fleet.stale, "#c77700", "nieaktualne"},
                 {fleet.never, "#444444", "nigdy nie zgłosiło się"},
                 {fleet.ok, "#008000", "OK"}};
    const int total = static_cast<int>(fleet.workstations.size());
    constexpr int Width = 480, Height = 36;
    page << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Width << "\" height=\"" << Height
         << "\" viewBox=\"0 0 " << Width << " " << Height << "\" role=\"img\" aria-label=\"Stanowiska według stanu\">";
    if (total == 0) {
        page << "<rect x=\"0\" y=\"0\" width=\"" << Width << "\" height=\"" << Height << "\" fill=\"#ddd\"/>";
    } else {
        double x = 0;
        for (const auto& part : parts) {
            if (part.count == 0) continue;
            const double width = static_cast<double>(Width) * part.count / total;
            char rect[160];
            std::snprintf(rect, sizeof rect, "<rect x=\"%.2f\" y=\"0\" width=\"%.2f\" height=\"%d\" fill=\"%s\">", x,
                          width, Height, part.colour);
            page << rect << "<title>" << part.name << ": " << part.count << "</title></rect>";
            x += width;
        }
    }
    page << "</svg>\n";
}

void Headline(Page& page, const Fleet& fleet) {
    const int total = static_cast<int>(fleet.workstations.size());
    page << "<p class=\"headline\">";
    if (total == 0) {
        page << "W folderze nie ma żadnego raportu stanowiska";
        if (fleet.unreadFiles) page << " (plików nieodczytanych: " << fleet.unreadFiles << ")";
        page << ".";
    } else if (fleet.ok == total) {
        page << "Wszystkie stanowiska (" << total << ") są OK.";
    } else {
        page << "Wymaga uwagi: " << total - fleet.ok << " z " << total << " stanowisk.";
    }
    if (total != 0 && fleet.unreadFiles) page << " Plików nieodczytanych: " << fleet.unreadFiles << ".";
    page << "</p>\n";
}

void Header(Page& page, const Fleet& fleet, const PageContext& c) {
    const int total = static_cast<int>(fleet.workstations.size());
    page << "<title>Stanowiska: " << total << ", z problemem: " << fleet.problem << " \xE2\x80\x93 Ustawnik</title>\n"
         << Styles << "</head>\n<body>\n<header>\n<h1>Stan stanowisk</h1>\n<p>Utworzono " << MadeAt(c.made)
         << " z raportów w folderze <code>";
    page.Text(c.folder) << "</code>. Raport starszy niż " << c.staleDays
                        << (c.staleDays == 1 ? " dzień" : " dni") << " jest nieaktualny.</p>\n";
    if (c.sharedOutput)
        page << "<p class=\"alert\">Ta strona leży w folderze, do którego piszą stanowiska: każde z nich może ją "
                "podmienić. Twórz podsumowanie z przełącznikiem -OUT=FOLDER w folderze, do którego piszą tylko "
                "administratorzy.</p>\n";
    Headline(page, fleet);
    page << "<div class=\"top\">\n<dl class=\"counts\">"
         << "<div><dt>Stanowiska<dd>" << total << "</div>"
         << "<div class=\"k-o\"><dt>OK<dd>" << fleet.ok << "</div>"
         << "<div class=\"k-p\"><dt>Z problemem<dd>" << fleet.problem << "</div>"
         << "<div class=\"k-f\"><dt>Diagnoza nieudana<dd>" << fleet.failed << "</div>"
         << "<div class=\"k-c\"><dt>Zegar błędny<dd>" << fleet.clock << "</div>"
         << "<div class=\"k-s\"><dt>Nieaktualne<dd>" << fleet.stale << "</div>";
    if (c.expectedList) page << "<div class=\"k-n\"><dt>Nigdy niezgłoszone<dd>" << fleet.never << "</div>";
    page << "<div class=\"k-u\"><dt>Pliki nieodczytane<dd>" << fleet.unreadFiles << "</div>"
         << "<div class=\"k-u\"><dt>Nazwy podejrzane<dd>" << fleet.suspectNames << "</div>"
         << "</dl>\n";
    CountsPicture(page, fleet);
    page << "</div>\n</header>\n";
}

void NameList(Page& page, const Fleet& fleet, const std::vector<std::size_t>& indices) {
    const bool fold = indices.size() > NamesOpen;
    if (fold)
        page << "<details><summary>" << static_cast<int>(indices.size()) << " "
             << Plural(indices.size(), "stanowisko", "stanowiska", "stanowisk") << "</summary>";
    for (std::size_t i = 0; i < indices.size() && i < NamesShown; ++i) {
        if (i) page << ", ";
        NameLink(page, fleet, indices[i]);
    }
    if (indices.size() > NamesShown)
        page << " \xE2\x80\xA6 i " << static_cast<int>(indices.size() - NamesShown) << " innych (pełna lista w arkuszu)";
    if (fold) page << "</details>";
}

void Changes(Page& out, const Fleet& fleet) {
    out << "<section id=\"zmiany\">\n<h2>Zmiany od poprzedniego podsumowania</h2>\n";
    if (fleet.firstRun) {
        out << "<p>To pierwsze podsumowanie w tym folderze wyników (albo zapis poprzedniego był uszkodzony): "
                "nie ma z czym porównać.</p>\n</section>\n";
        return;
    }
    struct Column {
        const char* heading;
        Change change;
    } const columns[] = {{"Nowe problemy", Change::BecameProblem},
                         {"Naprawione", Change::Fixed},
                         {"Zamilkły", Change::WentSilent},
                         {"Nowe stanowiska", Change::New}};
    out << "<div class=\"changes\">\n";
    for (const Column& column : columns) {
        Page page;
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < fleet.workstations.size(); ++i)
            if (fleet.workstations[i].change == column.change) indices.push_back(i);
        const bool vanished = column.change == Change::WentSilent && !fleet.vanished.empty();
        page << "<div><h3>" << column.heading << ": " << static_cast<int>(indices.size() + (column.change == Change::WentSilent ? fleet.vanished.size() : 0))
             << "</h3>";
        if (indices.empty() && !vanished) page << "<p class=\"note\">brak</p>";
        if (!indices.empty()) NameList(page, fleet, indices);
        if (vanished) {
            page << "<p class=\"note\">Bez raportu w folderze: ";
            for (std::size_t i = 0; i < fleet.vanished.size() && i < NamesShown; ++i) {
                if (i) page << ", ";
                page.Report(VisibleText(fleet.vanished[i].computer, ListedNameChars));
            }
            if (fleet.vanished.size() > NamesShown) page << " \xE2\x80\xA6";
            page << "</p>";
        }
        page << "</div>\n";
        if (!out.Fit(page, ChangesEnd)) out << "<div><h3>" << column.heading << "</h3>\xE2\x80\xA6 (w arkuszu: kolumna Zmiana)</div>\n";
    }
    out << "</div>\n</section>\n";
}

void Trend(Page& page, const PageContext& c) {
    const std::size_t runs = std::min(c.history.size(), ChartRuns);
    page << "<section id=\"trend\">\n<h2>Trend</h2>\n" << HistoryChart(c.history) << "\n<p class=\"note\">"
         << Plural(runs, "Ostatnie", "Ostatnie", "Ostatnich") << " " << static_cast<int>(runs) << " "
         << Plural(runs, "podsumowanie", "podsumowania", "podsumowań") << " (wszystkie w pliku " << HistoryFileName
         << ").</p>\n</section>\n";
}

void FindingRows(Page& out, const Fleet& fleet, bool problems) {
    out << "<table>\n<thead><tr><th>Ustalenie<th>Co zrobić<th>Stanowisk<th>Stanowiska</thead>\n<tbody>\n";
    std::size_t shown = 0, left = 0;
    for (const FindingGroup& g : fleet.findings) {
        if ((g.severity == FindingSeverity::Problem) != problems) continue;
        if (shown == FindingRowsShown) {
            ++left;
            continue;
        }
        Page page;
        page << "<tr><td>";
        page.Report(g.title);
        if (!g.code.empty()) {
            page << "<br><code>";
            page.Report(g.code) << "</code>";
        }
        page << "<td>";
        page.Text(g.action.empty() ? "\xE2\x80\x94" : g.action) << "<td class=\"n\">"
                                                                 << static_cast<int>(g.workstations.size());
        if (g.staleCount) page << "<br><span class=\"note\">+" << g.staleCount << " nieaktualnych</span>";
        page << "<td>";
        NameList(page, fleet, g.workstations);
        page << "\n";
        if (out.Fit(page, FindingsEnd)) ++shown;
        else ++left;
    }
    if (left) out << "<tr><td colspan=\"4\">\xE2\x80\xA6 i " << static_cast<int>(left) << " innych (wszystkie w arkuszu)\n";
    out << "</tbody>\n</table>\n";
}

void CommonProblems(Page& page, const Fleet& fleet) {
    page << "<section id=\"problemy\">\n<h2>Najczęstsze problemy</h2>\n";
    bool anyCurrent = false, problems = false, advice = false;
    for (const FleetWorkstation& w : fleet.workstations) anyCurrent = anyCurrent || Current(w.standing);
    for (const FindingGroup& g : fleet.findings) (g.severity == FindingSeverity::Problem ? problems : advice) = true;
    if (!anyCurrent) page << "<p>Brak aktualnych raportów: nie ma czego policzyć.</p>\n";
    else if (!problems) page << "<p>Żadne stanowisko nie zgłasza problemu.</p>\n";
    else FindingRows(page, fleet, true);
    if (advice) {
        page << "<h3>Porady</h3>\n";
        FindingRows(page, fleet, false);
    }
    page << "<p class=\"note\">Liczone są tylko aktualne raporty; szczegóły każdego stanowiska są w jego wierszu.</p>\n"
            "</section>\n";
}

void VersionTable(Page& page, const char* heading, const std::vector<VersionCount>& versions, const char* none) {
    page << "<table>\n<thead><tr><th>" << heading << "<th>Stanowisk</thead>\n<tbody>\n";
    for (const VersionCount& v : versions) {
        page << "<tr><td>";
        if (v.version.empty()) page.Text(none);
        else page.Report(v.version);
        page << "<td class=\"n\">" << v.count << "\n";
    }
    page << "</tbody>\n</table>\n";
}

void Versions(Page& page, const Fleet& fleet) {
    page << "<section id=\"wersje\">\n<h2>Wersje</h2>\n<div class=\"top\">\n";
    VersionTable(page, "Firebird", fleet.firebirdVersions, "brak (nie zainstalowany albo wersja nieznana)");
    VersionTable(page, "Biblioteka klienta (gds32.dll)", fleet.clientVersions, "brak");
    page << "</div>\n<h2>Biblioteka klienta niezgodna z serwerem</h2>\n";
    if (fleet.clientMismatches.empty()) {
        page << "<p>Na żadnym stanowisku.</p>\n";
    } else {
        page << "<table>\n<thead><tr><th>Stanowisko<th>Firebird<th>Biblioteka klienta</thead>\n<tbody>\n";
        for (const ClientMismatch& m : fleet.clientMismatches) {
            if (page.html.size() > VersionsEnd - 100 * 1000) {
                page << "<tr><td colspan=\"3\">\xE2\x80\xA6 (pełna lista w arkuszu)\n";
                break;
            }
            page << "<tr><td>";
            page.Report(m.computer) << "<td>";
            page.Report(m.serverVersion) << "<td class=\"x\">";
            page.Report(m.clientVersion) << "\n";
        }
        page << "</tbody>\n</table>\n";
    }
    page << "<h2>InterBase</h2>\n";
    if (fleet.interbase.empty()) {
        page << "<p>Na żadnym stanowisku.</p>\n";
    } else {
        page << "<table>\n<thead><tr><th>Stanowisko<th>InterBase</thead>\n<tbody>\n";
        for (const std::size_t i : fleet.interbase) {
            if (page.html.size() > VersionsEnd) {
                page << "<tr><td colspan=\"2\">\xE2\x80\xA6 (pełna lista w arkuszu)\n";
                break;
            }
            const WorkstationColumns c = ColumnsOf(fleet.workstations[i]);
            page << "<tr><td>";
            NameLink(page, fleet, i);
            page << "<td>";
            page.Report(c.interbase) << "\n";
        }
        page << "</tbody>\n</table>\n";
    }
    page << "</section>\n";
}

const char* RowClass(Standing s) {
    switch (s) {
    case Standing::Problem: return "s-p";
    case Standing::Failed: return "s-f";
    case Standing::Clock: return "s-c";
    case Standing::Stale: return "s-s";
    case Standing::Never: return "s-n";
    default: return "s-o";
    }
}

Page Row(const FleetWorkstation& w, std::size_t i) {
    Page page;
    const WorkstationColumns c = ColumnsOf(w);
    page << "<tr id=\"" << RowId(i) << "\" class=\"" << RowClass(w.standing) << "\"><th scope=\"row\">";
    page.Report(c.computer);
    if (!c.change.empty()) page << "<span class=\"change\">" << c.change << "</span>";
    if (!c.nameNote.empty()) {
        page << "<br><span class=\"warn\">\xE2\x9A\xA0 ";
        page.Text(c.nameNote) << "</span>";
    }
    page << "<td>";
    page.Text(c.age) << "<td class=\"v\">";
    page.Report(c.verdict) << "<td>";
    page.Report(c.firebird) << "<td>";
    page.Report(c.interbase) << (c.clientMismatch ? "<td class=\"x\">" : "<td>");
    page.Report(c.clientLibrary) << "<td>";
    page.Report(c.firewall) << "<td>";
    page.Report(c.port3050) << "<td>";
    if (!c.findings.empty() || !c.cuts.empty()) {
        page << "<ul>";
        for (const std::string& f : c.findings) {
            page << "<li>";
            page.Report(f);
        }
        for (const std::string& cut : c.cuts) {
            page << "<li class=\"note\">";
            page.Text(cut);
        }
        page << "</ul>";
    }
    page << "\n";
    return page;
}

void Workstations(Page& page, const Fleet& fleet) {
    page << "<section id=\"stanowiska\">\n<h2>Stanowiska</h2>\n<table class=\"ws\">\n<thead><tr>";
    for (const std::string& name : WorkstationColumnNames()) page << "<th>" << name;
    page << "</thead>\n<tbody>\n";
    std::size_t left = 0;
    for (std::size_t i = 0; i < fleet.workstations.size(); ++i) {
        if (!page.Fit(Row(fleet.workstations[i], i), RowsEnd)) {
            left = fleet.workstations.size() - i;
            break;
        }
    }
    page << "</tbody>\n</table>\n";
    if (left)
        page << "<p class=\"alert\">Nie pokazano " << static_cast<int>(left)
             << " stanowisk: strona ma najwyżej 5 MB. Wszystkie są w arkuszu stanowiska.csv.</p>\n";
    page << "</section>\n";
}

void Files(Page& page, const Fleet& fleet) {
    if (fleet.listedFiles.empty() && fleet.superseded.empty()) return;
    page << "<section id=\"pliki\">\n";
    if (!fleet.listedFiles.empty()) {
        page << "<h2>Pliki nieodczytane lub odczytane w części</h2>\n<table>\n<thead><tr><th>Plik<th>Powód</thead>\n<tbody>\n";
        for (const ListedFile& f : fleet.listedFiles) {
            Page row;
            row << "<tr><td>";
            row.Report(f.file) << "<td>";
            row.Report(f.reason) << "\n";
            if (!page.Fit(row, (RowsEnd + FilesEnd) / 2)) {
                page << "<tr><td colspan=\"2\">\xE2\x80\xA6 (pełna lista w arkuszu pominiete.csv)\n";
                break;
            }
        }
        page << "</tbody>\n</table>\n";
    }
    if (!fleet.superseded.empty()) {
        page << "<h2>Raporty zastąpione nowszymi</h2>\n<table>\n<thead><tr><th>Plik<th>Stanowisko<th>Czas raportu"
                "<th>Nowszy raport</thead>\n<tbody>\n";
        for (const SupersededReport& s : fleet.superseded) {
            Page row;
            row << "<tr><td>";
            row.Report(s.file) << "<td>";
            row.Report(VisibleText(s.computer, ListedNameChars)) << "<td>";
            row.Report(s.time) << "<td>";
            row.Report(s.newerFile) << "\n";
            if (!page.Fit(row, FilesEnd)) {
                page << "<tr><td colspan=\"4\">\xE2\x80\xA6 (pełna lista w arkuszu pominiete.csv)\n";
                break;
            }
        }
        page << "</tbody>\n</table>\n";
    }
    page << "</section>\n";
}
}  // namespace

std::string FleetPage(const Fleet& fleet, const PageContext& context) {
    Page page;
    page.html.reserve(8192 + std::min<std::size_t>(fleet.workstations.size() * 900, MaxPageBytes));
    page << Head;
    Header(page, fleet, context);
    Changes(page, fleet);
    Trend(page, context);
    CommonProblems(page, fleet);
    Versions(page, fleet);
    Workstations(page, fleet);
    Files(page, fleet);
    page << "<footer><p class=\"note\">Ustawnik ";
    page.Text(context.programVersion) << "</p></footer>\n</body>\n</html>\n";
    return std::move(page.html);
}
