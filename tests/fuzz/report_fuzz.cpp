// libFuzzer target: the fleet's report reader on any bytes (its JSON
// reader against the library it replaced), and the page and
// the sheet made from what it read. Nothing from the input may become markup:
// every tag of the page is one of the page's own, every link leads to a row
// of the page, and the page stays within its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "summary/fleet.h"
#include "summary/fleet_page.h"
#include "summary/fleet_sheet.h"

namespace {
constexpr std::string_view OwnTags[] = {
    "!DOCTYPE", "html", "head", "meta", "title", "style", "body", "header", "h1", "h2", "h3", "p", "code",
    "div", "dl", "dt", "dd", "svg", "rect", "section", "table", "thead", "tr", "th", "td", "tbody", "ul", "li",
    "span", "br", "details", "summary", "a", "bdi", "footer", "polyline", "circle", "text"};

bool OwnTag(std::string_view name) {
    for (const std::string_view tag : OwnTags)
        if (tag == name) return true;
    return false;
}

void CheckPage(const std::string& page) {
    if (page.size() > MaxPageBytes) std::abort();
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        std::size_t start = at + 1;
        if (start < page.size() && page[start] == '/') ++start;
        std::size_t end = start;
        while (end < page.size() && page[end] != ' ' && page[end] != '>' && page[end] != '\n') ++end;
        if (!OwnTag(std::string_view(page).substr(start, end - start))) std::abort();
        if (page.compare(at, 3, "<a ") == 0 && page.compare(at, 12, "<a href=\"#w-") != 0) std::abort();
    }
    if (page.find("<script") != std::string::npos) std::abort();
}
// The reader must take and refuse what the library it replaced did, and
// blame the same byte (the page shows it).
void CheckAgainstLibrary(const std::string& bytes) {
    bool theirsOk = true, theirsOutOfRange = false;
    std::size_t theirByte = 0;
    try {
        (void)nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::parse_error& e) {
        theirsOk = false;
        theirByte = e.byte;
    } catch (const nlohmann::json::exception&) {
        theirsOk = false;
        theirsOutOfRange = true;
    }
    try {
        (void)JsonDocument::Parse(bytes);
        if (!theirsOk) std::abort();
    } catch (const JsonError& e) {
        if (e.reason == JsonError::Reason::TooDeep) return;  // the library has no limit
        if (theirsOk || theirsOutOfRange != (e.reason == JsonError::Reason::NumberOutOfRange)) std::abort();
        if (!theirsOutOfRange && e.byte != theirByte) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckAgainstLibrary(bytes);
    // The same bytes as a report named after the computer, and as another.
    std::vector<ReportReading> readings{ReadFleetReport("pc.json", bytes), ReadFleetReport("<b>.json", bytes)};
    for (const ReportReading& r : readings)
        if (r.report && (r.report->findings.size() > MaxReportItems || r.report->messages.size() > MaxReportItems))
            std::abort();
    FleetInputs inputs;
    inputs.nowUtc = 1797413405;
    inputs.expected = {bytes.substr(0, 40)};
    const Fleet fleet = SummariseFleet(std::move(readings), inputs);
    PageContext context;
    context.folder = "C:\\raporty";
    context.history = {HistoryRowOf(fleet, inputs.nowUtc)};
    CheckPage(FleetPage(fleet, context));
    const std::string sheet = FleetSheet(fleet);
    for (const char c : sheet)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') || c == 0x7F) std::abort();
    return 0;
}
