#include "summary/fleet_sheet.h"

#include "summary/workstation_columns.h"

std::string SheetField(const std::string& text) {
    std::string field = text;
    if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@' ||
                           field[0] == '\t' || field[0] == '\r'))
        field.insert(0, "'");
    if (field.find_first_of(";\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string FleetSheet(const Fleet& fleet) {
    std::string sheet = "\xEF\xBB\xBF";
    const auto row = [&sheet](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) sheet += ';';
            sheet += SheetField(fields[i]);
        }
        sheet += "\r\n";
    };
    std::vector<std::string> names = WorkstationColumnNames();
    names.insert(names.begin() + 2, "Czas raportu");
    row(names);
    for (const FleetWorkstation& w : fleet.workstations) {
        const WorkstationColumns c = ColumnsOf(w);
        std::string findings;
        for (std::size_t i = 0; i < c.findings.size(); ++i) findings += (i ? " | " : "") + c.findings[i];
        row({c.computer, c.age, c.time, c.verdict, c.firebird, c.interbase, c.clientLibrary, c.firewall, c.port3050,
             findings});
    }
    return sheet;
}
