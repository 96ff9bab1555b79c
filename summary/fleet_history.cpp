#include "summary/fleet_history.h"

#include <algorithm>
#include <cstdio>

#include "summary/markup_text.h"
#include "report/report_time.h"

namespace {
const char* const StateHeader = "ustawnik-podsumowanie-stan 1";
const char* const HistoryHeader =
    "Czas (UTC);OK;Z problemem;Diagnoza nieudana;Nieaktualne;Zegar błędny;Nigdy niezgłoszone";

char Letter(Standing s) {
    switch (s) {
    case Standing::Problem: return 'P';
    case Standing::Failed: return 'F';
    case Standing::Clock: return 'C';
    case Standing::Stale: return 'S';
    case Standing::Never: return 'N';
    default: return 'O';
    }
}

std::optional<Standing> FromLetter(char c) {
    switch (c) {
    case 'P': return Standing::Problem;
    case 'F': return Standing::Failed;
    case 'C': return Standing::Clock;
    case 'S': return Standing::Stale;
    case 'N': return Standing::Never;
    case 'O': return Standing::Ok;
    default: return std::nullopt;
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

std::vector<std::string> Split(const std::string& line, char by) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = line.find(by, at);
        parts.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return parts;
        at = end + 1;
    }
}

std::optional<int> Count(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}
}  // namespace

std::string StateText(const PreviousState& state) {
    std::string text = std::string(StateHeader) + "\n";
    for (const auto& [key, w] : state) {
        // Names are shown texts already (nothing hidden); a tab or line break
        // in one would break the line, so they cannot be kept.
        if (key.find_first_of("\t\n\r") != std::string::npos || w.computer.find_first_of("\t\n\r") != std::string::npos)
            continue;
        text += Letter(w.standing);
        text += '\t' + key + '\t' + w.computer + '\n';
    }
    return text;
}

std::optional<PreviousState> ParseState(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != StateHeader) return std::nullopt;
    PreviousState state;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string> parts = Split(lines[i], '\t');
        if (parts.size() != 3 || parts[0].size() != 1 || parts[1].empty()) return std::nullopt;
        const auto standing = FromLetter(parts[0][0]);
        if (!standing) return std::nullopt;
        state[parts[1]] = {*standing, parts[2]};
    }
    return state;
}

std::vector<HistoryRow> ParseHistory(const std::string& text) {
    std::vector<HistoryRow> rows;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> parts = Split(line, ';');
        if (parts.size() != 7) continue;
        const auto utc = ParseIsoTime(parts[0]);
        int counts[6];
        bool whole = utc.has_value();
        for (int i = 0; i < 6 && whole; ++i) {
            const auto n = Count(parts[i + 1]);
            whole = n.has_value();
            if (whole) counts[i] = *n;
        }
        if (whole) rows.push_back({*utc, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]});
    }
    return rows;
}

std::string HistoryText(const std::vector<HistoryRow>& rows) {
    std::string text = std::string("\xEF\xBB\xBF") + HistoryHeader + "\r\n";
    const std::size_t from = rows.size() > MaxHistoryRows ? rows.size() - MaxHistoryRows : 0;
    for (std::size_t i = from; i < rows.size(); ++i) {
        const HistoryRow& r = rows[i];
        text += IsoUtcTime(r.utc);
        for (const int n : {r.ok, r.problem, r.failed, r.stale, r.clock, r.never}) text += ";" + std::to_string(n);
        text += "\r\n";
    }
    return text;
}

HistoryRow HistoryRowOf(const Fleet& fleet, std::int64_t nowUtc) {
    return {nowUtc, fleet.ok, fleet.problem, fleet.failed, fleet.stale, fleet.clock, fleet.never};
}

std::string HistoryChart(const std::vector<HistoryRow>& all) {
    const std::size_t from = all.size() > ChartRuns ? all.size() - ChartRuns : 0;
    const std::vector<HistoryRow> rows(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    constexpr int Width = 720, Height = 220, Left = 44, Right = 12, Top = 12, Bottom = 36;
    struct Series {
        const char* name;
        const char* colour;
        int (*value)(const HistoryRow&);
    } const series[] = {
        {"OK", "#008000", [](const HistoryRow& r) { return r.ok; }},
        {"z problemem", "#d00000", [](const HistoryRow& r) { return r.problem + r.failed + r.clock; }},
        {"nieaktualne lub niezgłoszone", "#c77700", [](const HistoryRow& r) { return r.stale + r.never; }},
    };
    int top = 1;
    for (const HistoryRow& r : rows)
        for (const Series& s : series) top = std::max(top, s.value(r));
    const double plotW = Width - Left - Right, plotH = Height - Top - Bottom;
    const auto x = [&](std::size_t i) { return rows.size() < 2 ? Left + plotW / 2 : Left + plotW * i / (rows.size() - 1); };
    const auto y = [&](int v) { return Top + plotH - plotH * v / top; };
    std::string svg;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                  "role=\"img\" aria-label=\"Stanowiska w kolejnych podsumowaniach\" class=\"trend\">",
                  Width, Height, Width, Height);
    svg += buffer;
    std::snprintf(buffer, sizeof buffer,
                  "<rect x=\"%d\" y=\"%d\" width=\"%.0f\" height=\"%.0f\" fill=\"#fafafa\" stroke=\"#ccc\"/>", Left, Top,
                  plotW, plotH);
    svg += buffer;
    for (const int v : {0, top}) {
        std::snprintf(buffer, sizeof buffer,
                      "<text x=\"%d\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">%d</text>", Left - 4,
                      y(v) + 4, v);
        svg += buffer;
    }
    if (!rows.empty()) {
        std::snprintf(buffer, sizeof buffer, "<text x=\"%d\" y=\"%d\" font-size=\"11\" fill=\"#444\">", Left,
                      Height - Bottom + 14);
        svg += buffer + IsoUtcTime(rows.front().utc).substr(0, 10) + "</text>";
        std::snprintf(buffer, sizeof buffer, "<text x=\"%d\" y=\"%d\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">",
                      Width - Right, Height - Bottom + 14);
        svg += buffer + IsoUtcTime(rows.back().utc).substr(0, 10) + "</text>";
    }
    int legendX = Left;
    for (const Series& s : series) {
        if (rows.size() > 1) {
            svg += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"";
            svg += s.colour;
            svg += "\" points=\"";
            for (std::size_t i = 0; i < rows.size(); ++i) {
                std::snprintf(buffer, sizeof buffer, "%s%.1f,%.1f", i ? " " : "", x(i), y(s.value(rows[i])));
                svg += buffer;
            }
            svg += "\"/>";
        }
        if (!rows.empty()) {
            // The newest run as a point: with one run, the only mark there is.
            std::snprintf(buffer, sizeof buffer, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3.5\" fill=\"%s\"/>",
                          x(rows.size() - 1), y(s.value(rows.back())), s.colour);
            svg += buffer;
        }
        std::snprintf(buffer, sizeof buffer,
                      "<rect x=\"%d\" y=\"%d\" width=\"12\" height=\"4\" fill=\"%s\"/><text x=\"%d\" y=\"%d\" "
                      "font-size=\"11\" fill=\"#222\">",
                      legendX, Height - 12, s.colour, legendX + 16, Height - 7);
        svg += buffer;
        svg += s.name;
        svg += "</text>";
        legendX += 190;
    }
    svg += "</svg>";
    return svg;
}
