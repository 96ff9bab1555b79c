#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes JSON as it goes, indented by two spaces a level, members in the
// order they are written, texts as UTF-8 with only what JSON requires
// escaped (a control character as \u001f). A byte that is not UTF-8 becomes
// U+FFFD, as does each broken part of a sequence, so that a bad text from
// the system costs a character, not the document. The layout is that of
// the reports already written by earlier versions, byte for byte.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The next member's name; its value follows.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view text);
    JsonWriter& Null();
    JsonWriter& Boolean(bool value);
    JsonWriter& Integer(std::int64_t value);
    JsonWriter& Strings(const std::vector<std::string>& texts);

    // The document written so far.
    const std::string& Text() const { return out_; }

private:
    void BeforeValue();
    void NewLine(std::size_t depth);
    void Quoted(std::string_view text);
    JsonWriter& Open(char bracket);
    JsonWriter& Close(char bracket);

    std::string out_;
    std::vector<std::size_t> counts_;  // values written in each open object or array
    bool afterKey_ = false;
};
