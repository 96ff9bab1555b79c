#include "summary/fleet_page.h"

#include <cstdio>

#include "summary/markup_text.h"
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
    "h1{font-size:1.6em;margin:0 0 .3em}h2{font-size:1.25em;margin:1.6em 0 .5em}\n"
    "table{border-collapse:collapse;font-size:.9em}th,td{border:1px solid #ccc;padding:.25em .5em;"
    "text-align:left;vertical-align:top}thead th{background:#eee}\n"
    "td.n{text-align:right}ul{margin:0;padding-left:1.1em}code{font-size:.95em}\n"
    ".top{display:flex;flex-wrap:wrap;gap:1.5em;align-items:center}\n"
    ".counts{display:flex;flex-wrap:wrap;gap:.6em;margin:0;padding:0}"
    ".counts div{border:1px solid #ccc;border-left:.5em solid #777;padding:.3em .7em;min-width:7em}"
    ".counts dt{font-size:.85em;color:#444}.counts dd{margin:0;font-size:1.5em;font-weight:bold}\n"
    ".counts .k-o{border-left-color:#008000}.counts .k-p{border-left-color:#d00000}"
    ".counts .k-f{border-left-color:#7b1fa2}.counts .k-s{border-left-color:#c77700}"
    ".counts .k-u{border-left-color:#808080}\n"
    "tr.s-p td.v{color:#d00000;font-weight:bold}tr.s-f td.v{color:#7b1fa2;font-weight:bold}"
    "tr.s-s td.v{color:#c77700;font-weight:bold}tr.s-o td.v{color:#008000;font-weight:bold}\n"
    "td.x{color:#d00000}.note{color:#555;font-size:.9em}\n"
    "</style>\n";

struct Page {
    std::string html;
    Page& operator<<(const char* markup) {
        html += markup;
        return *this;
    }
    Page& operator<<(int number) {
        html += std::to_string(number);
        return *this;
    }
    // A text from a report, or any text that is not markup of the page's own.
    Page& Text(const std::string& text) {
        AppendHtmlText(html, text);
        return *this;
    }
};

std::string MadeAt(const LocalTime& t) {
    char text[64];
    const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d (UTC%c%02d:%02d)", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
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
                 {fleet.stale, "#c77700", "nieaktualne"},
                 {fleet.ok, "#008000", "OK"}};
    const int total = fleet.problem + fleet.failed + fleet.stale + fleet.ok;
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

void Header(Page& page, const Fleet& fleet, const PageContext& c) {
    const int total = static_cast<int>(fleet.workstations.size());
    page << "<title>Stanowiska: " << total << ", z problemem: " << fleet.problem << " \xE2\x80\x93 Ustawnik</title>\n"
         << Styles << "</head>\n<body>\n<header>\n<h1>Stan stanowisk</h1>\n<p>Utworzono "
         << MadeAt(c.made).c_str() << " z raportów w folderze <code>";
    page.Text(c.folder) << "</code>. Raport starszy niż " << c.staleDays
                        << (c.staleDays == 1 ? " dzień" : " dni") << " jest nieaktualny.</p>\n<div class=\"top\">\n"
                        << "<dl class=\"counts\">"
                        << "<div><dt>Stanowiska<dd>" << total << "</div>"
                        << "<div class=\"k-o\"><dt>OK<dd>" << fleet.ok << "</div>"
                        << "<div class=\"k-p\"><dt>Z problemem<dd>" << fleet.problem << "</div>"
                        << "<div class=\"k-f\"><dt>Diagnoza nieudana<dd>" << fleet.failed << "</div>"
                        << "<div class=\"k-s\"><dt>Nieaktualne<dd>" << fleet.stale << "</div>"
                        << "<div class=\"k-u\"><dt>Pliki nieodczytane<dd>" << fleet.unreadFiles << "</div>"
                        << "</dl>\n";
    CountsPicture(page, fleet);
    page << "</div>\n</header>\n";
}

void Names(Page& page, const std::vector<std::string>& computers) {
    for (std::size_t i = 0; i < computers.size(); ++i) {
        if (i) page << ", ";
        page.Text(computers[i]);
    }
}

void CommonProblems(Page& page, const Fleet& fleet) {
    page << "<section id=\"problemy\">\n<h2>Najczęstsze problemy</h2>\n";
    if (fleet.findings.empty()) {
        page << "<p>Żadne stanowisko nie zgłasza problemu.</p>\n</section>\n";
        return;
    }
    page << "<table>\n<thead><tr><th>Kod<th>Ustalenie<th>Stanowisk<th>Stanowiska</thead>\n<tbody>\n";
    for (const FindingGroup& g : fleet.findings) {
        page << "<tr><td><code>";
        page.Text(g.code.empty() ? "\xE2\x80\x94" : g.code) << "</code><td>";
        page.Text(g.text) << "<td class=\"n\">" << static_cast<int>(g.computers.size()) << "<td>";
        Names(page, g.computers);
        page << "\n";
    }
    page << "</tbody>\n</table>\n</section>\n";
}

void VersionTable(Page& page, const char* heading, const std::vector<VersionCount>& versions, const char* none) {
    page << "<table>\n<thead><tr><th>" << heading << "<th>Stanowisk</thead>\n<tbody>\n";
    for (const VersionCount& v : versions) {
        page << "<tr><td>";
        page.Text(v.version.empty() ? none : v.version) << "<td class=\"n\">" << v.count << "\n";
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
            page << "<tr><td>";
            page.Text(m.computer) << "<td>";
            page.Text(m.serverVersion) << "<td class=\"x\">";
            page.Text(m.clientVersion) << "\n";
        }
        page << "</tbody>\n</table>\n";
    }
    page << "<h2>InterBase</h2>\n";
    if (fleet.interbase.empty()) {
        page << "<p>Na żadnym stanowisku.</p>\n";
    } else {
        page << "<table>\n<thead><tr><th>Stanowisko<th>InterBase</thead>\n<tbody>\n";
        for (const std::size_t i : fleet.interbase) {
            const WorkstationColumns c = ColumnsOf(fleet.workstations[i]);
            page << "<tr><td>";
            page.Text(c.computer) << "<td>";
            page.Text(c.interbase) << "\n";
        }
        page << "</tbody>\n</table>\n";
    }
    page << "</section>\n";
}

const char* RowClass(Standing s) {
    switch (s) {
    case Standing::Problem: return "s-p";
    case Standing::Failed: return "s-f";
    case Standing::Stale: return "s-s";
    default: return "s-o";
    }
}

void Workstations(Page& page, const Fleet& fleet) {
    page << "<section id=\"stanowiska\">\n<h2>Stanowiska</h2>\n<table class=\"ws\">\n<thead><tr>";
    for (const std::string& name : WorkstationColumnNames()) page << "<th>" << name.c_str();
    page << "</thead>\n<tbody>\n";
    for (const FleetWorkstation& w : fleet.workstations) {
        const WorkstationColumns c = ColumnsOf(w);
        page << "<tr class=\"" << RowClass(w.standing) << "\"><th scope=\"row\">";
        page.Text(c.computer) << "<td>";
        page.Text(c.age) << "<td class=\"v\">";
        page.Text(c.verdict) << "<td>";
        page.Text(c.firebird) << "<td>";
        page.Text(c.interbase) << (c.clientMismatch ? "<td class=\"x\">" : "<td>");
        page.Text(c.clientLibrary) << "<td>";
        page.Text(c.firewall) << "<td>";
        page.Text(c.port3050) << "<td>";
        if (!c.findings.empty()) {
            page << "<ul>";
            for (const std::string& f : c.findings) {
                page << "<li>";
                page.Text(f);
            }
            page << "</ul>";
        }
        page << "\n";
    }
    page << "</tbody>\n</table>\n</section>\n";
}

void Files(Page& page, const Fleet& fleet) {
    if (fleet.listedFiles.empty() && fleet.superseded.empty()) return;
    page << "<section id=\"pliki\">\n";
    if (!fleet.listedFiles.empty()) {
        page << "<h2>Pliki nieodczytane lub odczytane w części</h2>\n<table>\n<thead><tr><th>Plik<th>Powód</thead>\n<tbody>\n";
        for (const ListedFile& f : fleet.listedFiles) {
            page << "<tr><td>";
            page.Text(f.file) << "<td>";
            page.Text(f.reason) << "\n";
        }
        page << "</tbody>\n</table>\n";
    }
    if (!fleet.superseded.empty()) {
        page << "<h2>Raporty zastąpione nowszymi</h2>\n<table>\n<thead><tr><th>Plik<th>Stanowisko<th>Czas raportu"
                "<th>Nowszy raport</thead>\n<tbody>\n";
        for (const SupersededReport& s : fleet.superseded) {
            page << "<tr><td>";
            page.Text(s.file) << "<td>";
            page.Text(s.computer) << "<td>";
            page.Text(s.time) << "<td>";
            page.Text(s.newerFile) << "\n";
        }
        page << "</tbody>\n</table>\n";
    }
    page << "</section>\n";
}
}  // namespace

std::string FleetPage(const Fleet& fleet, const PageContext& context) {
    Page page;
    page.html.reserve(4096 + fleet.workstations.size() * 600);
    page << Head;
    Header(page, fleet, context);
    CommonProblems(page, fleet);
    Versions(page, fleet);
    Workstations(page, fleet);
    Files(page, fleet);
    page << "<footer><p class=\"note\">Ustawnik ";
    page.Text(context.programVersion) << "</p></footer>\n</body>\n</html>\n";
    return std::move(page.html);
}
