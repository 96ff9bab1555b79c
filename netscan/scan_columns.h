#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "netscan/TCompInfo.h"

// The host list's columns. The grid, the row a pick reads and the window's
// list view all come from this one table, so a new column is a row here
// (and a field of the record if it shows something new).
enum class ScanColumnId { IP, Nazwa, Opis, Grupa, MAC, Instancja, Serwer };

struct ScanColumn {
    ScanColumnId id;
    const char* caption;
    int width;    // at 96 DPI; the shown columns share the list's width in these proportions
    bool detail;  // shown only while "pokaż szczegoły" is checked
    std::string TCompInfo::*text;  // the cell's text in a host's record
};

// In the order they show, left to right.
inline constexpr std::array ScanColumns{
    ScanColumn{ScanColumnId::IP, "IP", 81, false, &TCompInfo::IP},
    ScanColumn{ScanColumnId::Nazwa, "Nazwa", 116, false, &TCompInfo::Name},
    ScanColumn{ScanColumnId::Opis, "Opis", 103, true, &TCompInfo::Description},
    ScanColumn{ScanColumnId::Grupa, "Grupa", 89, true, &TCompInfo::Group},
    ScanColumn{ScanColumnId::MAC, "MAC", 84, true, &TCompInfo::MAC},
    ScanColumn{ScanColumnId::Instancja, "Instancja", 147, false, &TCompInfo::Instance},
    ScanColumn{ScanColumnId::Serwer, "Serwer", 170, false, &TCompInfo::Server},
};
inline constexpr std::size_t ScanColumnCount = ScanColumns.size();

// One host's cells, a text per column of the table, in its order.
using ScanRow = std::array<std::string, ScanColumnCount>;

// Where the column stands in the table.
constexpr std::size_t ScanColumnIndex(ScanColumnId id) {
    std::size_t i = 0;
    while (i < ScanColumnCount && ScanColumns[i].id != id) ++i;
    return i;
}

inline const std::string& Cell(const ScanRow& row, ScanColumnId id) { return row[ScanColumnIndex(id)]; }

inline ScanRow RowOf(const TCompInfo& host) {
    ScanRow row;
    for (std::size_t i = 0; i < ScanColumnCount; ++i) row[i] = host.*ScanColumns[i].text;
    return row;
}
