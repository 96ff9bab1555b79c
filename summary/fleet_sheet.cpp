#include "summary/fleet_sheet.h"

#include "summary/workstation_columns.h"

namespace {
bool LooksLikeNumberOrDate(const std::string& field) {
    bool digit = false;
    int exponent = 0;
    for (const char c : field) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c == 'E' || c == 'e') ++exponent;
        else if (std::string_view(".,:/- ").find(c) == std::string_view::npos) return false;
    }
    return digit && exponent <= 1;
}

using Row = std::vector<std::string>;

void AddRow(std::string& sheet, const Row& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) sheet += ';';
        sheet += fields[i];
    }
    sheet += "\r\n";
}

std::string Joined(const std::vector<std::string>& items, const char* by) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? by : "") + items[i];
    return text;
}
}  // namespace

std::string SheetField(const std::string& text) {
    std::string field;
    field.reserve(text.size());
    for (const char c : text) field += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    if (!field.empty() && LooksLikeNumberOrDate(field)) return "=\"" + field + "\"";
    const std::size_t first = field.find_first_not_of(' ');
    if (first != std::string::npos && std::string_view("=+-@").find(field[first]) != std::string_view::npos)
        field.insert(0, "'");
    if (field.find_first_of(";\"") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string FleetSheet(const Fleet& fleet) {
    std::string sheet = "\xEF\xBB\xBF";
    AddRow(sheet, {"Stanowisko", "Stan", "Zmiana", "Czas raportu (UTC)", "Wiek (godz.)", "Raport", "Werdykt",
                   "Firebird", "InterBase", "Biblioteka klienta", "Zapora", "Port 3050", "Kody ustaleń", "Ustalenia",
                   "Uwagi"});
    for (const FleetWorkstation& w : fleet.workstations) {
        const WorkstationColumns c = ColumnsOf(w);
        std::vector<std::string> notes = c.cuts;
        if (!c.nameNote.empty()) notes.insert(notes.begin(), c.nameNote);
        AddRow(sheet, {SheetField(c.computer), SheetField(c.standing), SheetField(c.change), SheetField(c.utcTime),
                       c.ageHours ? std::to_string(*c.ageHours) : std::string(), SheetField(c.age),
                       SheetField(c.verdict), SheetField(c.firebird), SheetField(c.interbase),
                       SheetField(c.clientLibrary), SheetField(c.firewall), SheetField(c.port3050),
                       SheetField(c.codes), SheetField(Joined(c.findings, " | ")), SheetField(Joined(notes, " | "))});
    }
    return sheet;
}

std::string SkippedSheet(const Fleet& fleet) {
    std::string sheet = "\xEF\xBB\xBF";
    AddRow(sheet, {"Plik", "Powód", "Stanowisko", "Czas raportu", "Nowszy raport"});
    for (const ListedFile& f : fleet.listedFiles)
        AddRow(sheet, {SheetField(f.file), SheetField(f.reason), "", "", ""});
    for (const SupersededReport& s : fleet.superseded)
        AddRow(sheet, {SheetField(s.file), SheetField("zastąpiony nowszym raportem tego stanowiska"),
                       SheetField(s.computer), SheetField(s.time), SheetField(s.newerFile)});
    return sheet;
}
