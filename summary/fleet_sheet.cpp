#include "summary/fleet_sheet.h"

#include <initializer_list>
#include <string_view>

#include "summary/workstation_columns.h"

namespace {
// Fields go straight into the sheet, one after another, with no row or
// field built on the side: a fleet's sheet is thousands of rows.
class SheetWriter {
public:
    explicit SheetWriter(std::string& sheet) : sheet_(sheet) {}
    SheetWriter& Field(std::string_view text) {
        Separate();
        AppendSheetField(sheet_, text);
        return *this;
    }
    // A field written as it is (a number, or an empty one).
    SheetWriter& Plain(std::string_view text) {
        Separate();
        sheet_ += text;
        return *this;
    }
    // Items joined by " | ", as one field.
    SheetWriter& Joined(const std::vector<std::string>& items) {
        std::string text;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) text += " | ";
            text += items[i];
        }
        return Field(text);
    }
    void EndRow() {
        sheet_ += "\r\n";
        first_ = true;
    }

private:
    void Separate() {
        if (!first_) sheet_ += ';';
        first_ = false;
    }
    std::string& sheet_;
    bool first_ = true;
};

void Header(std::string& sheet, std::initializer_list<std::string_view> names) {
    SheetWriter row(sheet);
    for (const std::string_view name : names) row.Plain(name);
    row.EndRow();
}

char Blanked(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c; }
}  // namespace

void AppendSheetField(std::string& out, std::string_view text) {
    bool digit = false, numberish = true, quote = false, control = false;
    int exponent = 0;
    char first = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == 'E' || c == 'e') {
            ++exponent;
        } else if (c != '.' && c != ',' && c != ':' && c != '/' && c != '-' && c != ' ') {
            if (Blanked(c) == ' ') control = true;
            else numberish = false;
            if (c == ';' || c == '"') quote = true;
        }
        if (!first && Blanked(c) != ' ') first = c;
    }
    // Most fields need nothing changed: they go in whole.
    const auto body = [&] {
        if (!control && !quote) {
            out += text;
            return;
        }
        for (const char c : text) {
            const char b = Blanked(c);
            if (b == '"' && quote) out += '"';
            out += b;
        }
    };
    if (numberish && digit && exponent <= 1) {
        out += "=\"";
        body();
        out += '"';
        return;
    }
    if (quote) out += '"';
    if (first == '=' || first == '+' || first == '-' || first == '@') out += '\'';
    body();
    if (quote) out += '"';
}

std::string SheetField(const std::string& text) {
    std::string field;
    AppendSheetField(field, text);
    return field;
}

std::string FleetSheet(const Fleet& fleet) {
    std::string sheet = "\xEF\xBB\xBF";
    sheet.reserve(fleet.workstations.size() * 400 + 256);
    Header(sheet, {"Stanowisko", "Stan", "Zmiana", "Czas raportu (UTC)", "Wiek (godz.)", "Raport", "Werdykt",
                   "Firebird", "InterBase", "Biblioteka klienta", "Zapora", "Port 3050", "Kody ustaleń", "Ustalenia",
                   "Uwagi"});
    SheetWriter row(sheet);
    for (const FleetWorkstation& w : fleet.workstations) {
        const WorkstationColumns c = ColumnsOf(w);
        std::vector<std::string> notes = c.cuts;
        if (!c.nameNote.empty()) notes.insert(notes.begin(), c.nameNote);
        row.Field(c.computer).Field(c.standing).Field(c.change).Field(c.utcTime);
        row.Plain(c.ageHours ? std::to_string(*c.ageHours) : std::string());
        row.Field(c.age).Field(c.verdict).Field(c.firebird).Field(c.interbase).Field(c.clientLibrary);
        row.Field(c.firewall).Field(c.port3050).Field(c.codes).Joined(c.findings).Joined(notes);
        row.EndRow();
    }
    return sheet;
}

std::string SkippedSheet(const Fleet& fleet) {
    std::string sheet = "\xEF\xBB\xBF";
    Header(sheet, {"Plik", "Powód", "Stanowisko", "Czas raportu", "Nowszy raport"});
    SheetWriter row(sheet);
    for (const ListedFile& f : fleet.listedFiles) {
        row.Field(f.file).Field(f.reason).Plain("").Plain("").Plain("");
        row.EndRow();
    }
    for (const SupersededReport& s : fleet.superseded) {
        row.Field(s.file).Field("zastąpiony nowszym raportem tego stanowiska").Field(s.computer).Field(s.time);
        row.Field(s.newerFile).EndRow();
    }
    return sheet;
}
