#include "server/firebird_conf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/letter_case.h"
#include "platform/errors.h"
#include "server/folder_writers.h"

namespace fbconf {
namespace {

constexpr const char* Bom = "\xEF\xBB\xBF";

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (Blank(s[b]) || s[b] == '\r')) ++b;
    while (e > b && (Blank(s[e - 1]) || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// One line: its content and its end ("\r\n", "\n" or none for the last).
struct Line {
    std::size_t begin = 0, length = 0;  // the content within the text
    std::string ending;
};

std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        Line line;
        line.begin = pos;
        if (newline == std::string::npos) {
            line.length = text.size() - pos;
            pos = text.size();
        } else {
            const bool crlf = newline > pos && text[newline - 1] == '\r';
            line.length = newline - pos - (crlf ? 1 : 0);
            line.ending = crlf ? "\r\n" : "\n";
            pos = newline + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The content of a line, without a byte order mark on the first.
std::string Content(const std::string& text, const Line& line) {
    std::string content = text.substr(line.begin, line.length);
    if (line.begin == 0 && content.rfind(Bom, 0) == 0) content.erase(0, 3);
    return content;
}

bool KeyCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "Key = value # comment" read from `from` on: the key and the value, or
// nothing when the line sets no key.
std::optional<std::pair<std::string, std::string>> Assignment(const std::string& content, std::size_t from) {
    while (from < content.size() && Blank(content[from])) ++from;
    std::size_t end = from;
    while (end < content.size() && KeyCharacter(content[end])) ++end;
    if (end == from) return std::nullopt;
    std::size_t eq = end;
    while (eq < content.size() && Blank(content[eq])) ++eq;
    if (eq >= content.size() || content[eq] != '=') return std::nullopt;
    std::string value = content.substr(eq + 1);
    const std::size_t comment = value.find('#');
    if (comment != std::string::npos) value.erase(comment);
    return std::make_pair(content.substr(from, end - from), Trimmed(value));
}

std::optional<std::pair<std::string, std::string>> ActiveAssignment(const std::string& content) {
    std::size_t from = 0;
    while (from < content.size() && Blank(content[from])) ++from;
    if (from < content.size() && content[from] == '#') return std::nullopt;
    return Assignment(content, from);
}

bool IsCommentedDefault(const std::string& content, const std::string& key) {
    std::size_t from = 0;
    while (from < content.size() && Blank(content[from])) ++from;
    if (from >= content.size() || content[from] != '#') return false;
    const auto a = Assignment(content, from + 1);
    return a && EqualIgnoringAsciiCase(a->first, key);
}

// The index of the last active line setting `key`, or of the last
// commented default of it.
std::optional<std::size_t> LastLine(const std::string& text, const std::vector<Line>& lines, const std::string& key,
                                    bool active) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string content = Content(text, lines[i]);
        if (active) {
            const auto a = ActiveAssignment(content);
            if (a && EqualIgnoringAsciiCase(a->first, key)) found = i;
        } else if (IsCommentedDefault(content, key)) {
            found = i;
        }
    }
    return found;
}

std::string DominantEnding(const std::vector<Line>& lines) {
    std::size_t crlf = 0, lf = 0;
    for (const Line& l : lines) {
        if (l.ending == "\r\n") ++crlf;
        if (l.ending == "\n") ++lf;
    }
    return crlf > lf ? "\r\n" : "\n";
}

Setting Read(const std::string& text, const std::string& key, int major) {
    if (const auto v = ActiveValue(text, key)) return {*v, true};
    return {DefaultValue(major, key), false};
}

std::vector<std::string> Plugins(const std::string& list) {
    std::vector<std::string> names;
    std::string name;
    for (const char c : list + ",") {
        if (Blank(c) || c == ',' || c == ';') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

std::string WithPlugin(const std::string& list, const std::string& plugin) {
    const std::vector<std::string> names = Plugins(list);
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? plugin : out + ", " + plugin;
}

}  // namespace

bool ListsPlugin(const std::string& list, const std::string& plugin) {
    const std::vector<std::string> names = Plugins(list);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return EqualIgnoringAsciiCase(n, plugin); });
}

bool Settings::AllowsLegacyLogin() const { return ListsPlugin(authServer.value, "Legacy_Auth"); }
bool Settings::HasLegacyUserManager() const { return ListsPlugin(userManager.value, "Legacy_UserManager"); }
bool Settings::RequiresWireCrypt() const { return EqualIgnoringAsciiCase(wireCrypt.value, "Required"); }

std::string DefaultValue(int major, const std::string& key) {
    if (EqualIgnoringAsciiCase(key, WireCrypt)) return "Required";
    if (EqualIgnoringAsciiCase(key, AuthServer)) return major >= 4 ? "Srp256" : "Srp";
    if (EqualIgnoringAsciiCase(key, UserManager)) return "Srp";
    return {};
}

std::optional<std::string> ActiveValue(const std::string& text, const std::string& key) {
    const std::vector<Line> lines = Lines(text);
    const auto index = LastLine(text, lines, key, true);
    if (!index) return std::nullopt;
    return ActiveAssignment(Content(text, lines[*index]))->second;
}

Settings ReadSettings(const std::string& text, int major) {
    Settings s;
    s.major = major;
    s.wireCrypt = Read(text, WireCrypt, major);
    s.authServer = Read(text, AuthServer, major);
    s.userManager = Read(text, UserManager, major);
    if (major >= 4) s.dataTypeCompatibility = Read(text, DataTypeCompatibility, major);
    return s;
}

Settings ApplyDatabaseEntry(const std::string& databasesConf, const std::string& database, Settings global) {
    const std::vector<Line> lines = Lines(databasesConf);
    bool inEntry = false, inBlock = false, matched = false;
    for (const Line& line : lines) {
        const std::string content = Trimmed(Content(databasesConf, line));
        if (content.empty() || content[0] == '#') continue;
        if (inBlock) {
            if (content[0] == '}') break;
            const auto a = ActiveAssignment(content);
            if (!a) continue;
            Setting* target = EqualIgnoringAsciiCase(a->first, WireCrypt)     ? &global.wireCrypt
                              : EqualIgnoringAsciiCase(a->first, AuthServer)  ? &global.authServer
                              : EqualIgnoringAsciiCase(a->first, UserManager) ? &global.userManager
                              : EqualIgnoringAsciiCase(a->first, DataTypeCompatibility) && global.dataTypeCompatibility
                                  ? &*global.dataTypeCompatibility
                                  : nullptr;
            if (target) *target = {a->second, true};
            continue;
        }
        if (matched && content[0] == '{') {
            inBlock = true;
            continue;
        }
        if (matched) break;  // the entry has no settings of its own
        const auto a = ActiveAssignment(content);
        inEntry = a && (EqualIgnoringAsciiCase(a->first, database) || EqualIgnoringAsciiCase(a->second, database));
        matched = inEntry;
    }
    return global;
}

std::vector<Change> ChangesForLegacyClients(const Settings& s) {
    std::vector<Change> changes;
    if (s.RequiresWireCrypt()) changes.push_back({WireCrypt, "Enabled"});
    if (!s.AllowsLegacyLogin()) changes.push_back({AuthServer, WithPlugin(s.authServer.value, "Legacy_Auth")});
    if (!s.HasLegacyUserManager())
        changes.push_back({UserManager, WithPlugin(s.userManager.value, "Legacy_UserManager")});
    return changes;
}

std::string LineText(const Change& change) { return change.key + " = " + change.value; }

std::string Edited(const std::string& text, const std::vector<Change>& changes) {
    const std::vector<Line> lines = Lines(text);
    std::vector<std::optional<std::string>> replaced(lines.size());
    std::vector<std::vector<std::string>> after(lines.size());
    std::vector<std::string> atEnd;
    for (const Change& c : changes) {
        if (const auto i = LastLine(text, lines, c.key, true))
            replaced[*i] = LineText(c);
        else if (const auto j = LastLine(text, lines, c.key, false))
            after[*j].push_back(LineText(c));
        else
            atEnd.push_back(LineText(c));
    }
    const std::string dominant = DominantEnding(lines);
    std::string out;
    out.reserve(text.size() + 256);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (replaced[i]) {
            if (l.begin == 0 && text.compare(0, 3, Bom) == 0) out += Bom;
            out += *replaced[i];
        } else {
            out.append(text, l.begin, l.length);
        }
        const bool last = i + 1 == lines.size();
        if (after[i].empty() && !(last && !atEnd.empty())) {
            out += l.ending;
            continue;
        }
        // Lines follow: a last line without an end gets one, and the file's
        // missing end moves to the new last line, so the file ends as it did.
        const std::string ending = l.ending.empty() ? dominant : l.ending;
        out += ending;
        for (std::size_t k = 0; k < after[i].size(); ++k) {
            out += after[i][k];
            const bool endsFile = last && l.ending.empty() && k + 1 == after[i].size() && atEnd.empty();
            if (!endsFile) out += ending;
        }
    }
    const bool noEnd = !lines.empty() && lines.back().ending.empty();
    const std::string ending = lines.empty() || noEnd ? dominant : lines.back().ending;
    for (std::size_t k = 0; k < atEnd.size(); ++k) {
        out += atEnd[k];
        if (!(noEnd && k + 1 == atEnd.size())) out += ending;
    }
    return out;
}

std::string ConfEditor::Folder(const std::string& path) const {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ConfEditor::Read(const std::string& path) {
    const FileStart start = files_.ReadFileStart(path, MaxFileBytes + 1);
    if (start.size > MaxFileBytes)
        throw PlatformError("Plik " + path + " jest za duży (" + std::to_string(start.size) +
                            " bajtów), by był plikiem konfiguracji serwera.");
    return start.bytes;
}

void ConfEditor::ReplaceThroughTemporary(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".ustawnik-nowy";
    if (files_.FileExists(temporary)) files_.RemoveFile(temporary);
    files_.CreateNewFile(temporary, std::vector<std::uint8_t>(text.begin(), text.end()));
    try {
        files_.RenameOver(temporary, path);
    } catch (...) {
        try {
            files_.RemoveFile(temporary);
        } catch (...) {
        }
        throw;
    }
}

std::string ConfEditor::Apply(const std::string& path, const std::vector<Change>& changes) {
    const std::string folder = Folder(path);
    if (const auto writer = FirstUntrustedWriter(files_, {folder, path}))
        throw PlatformError("Nie zmieniono pliku " + path + ": do folderu " + folder +
                            " może pisać użytkownik, który nie jest administratorem (" + writer->path + ": " +
                            writer->account + "), więc plik mógłby zostać podmieniony. Ogranicz prawa do folderu "
                            "i spróbuj ponownie.");
    const std::string original = Read(path);
    const LocalTime t = session_.Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    const std::string copy = path + "." + stamp + ".bak";
    files_.CreateNewFile(copy, std::vector<std::uint8_t>(original.begin(), original.end()));
    ReplaceThroughTemporary(path, Edited(original, changes));
    return copy;
}

void ConfEditor::Restore(const std::string& path, const std::string& copy) {
    const std::string saved = Read(copy);
    ReplaceThroughTemporary(path, saved);
}

}  // namespace fbconf
