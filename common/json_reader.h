#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A JSON reader for documents read once and thrown away (the status reports
// of a fleet, thousands a run): one pass builds a flat list of values whose
// strings point into the input, so a report costs a handful of allocations.
// It refuses exactly what the earlier reader refused, and names the same byte
// (the count of bytes read, the end of input counting as one), so the reasons
// a fleet page gives for an unreadable report stay as they were; for the same
// reason a NUL byte where a value or a separator may start ends the input.

enum class JsonKind : std::uint8_t { Missing, Null, Boolean, Integer, Number, String, Array, Object };

class JsonError : public std::runtime_error {
public:
    enum class Reason { Syntax, NumberOutOfRange, TooDeep };
    JsonError(Reason reason, std::size_t byte);
    Reason reason;
    // Bytes read when the fault showed, the end of input counting as one
    // byte: a value beyond the input's size means the input ended too soon.
    std::size_t byte;
};

class JsonDocument;

// A value of a document; a member or item that is not there is a value of
// kind Missing, so chains of look-ups need no checks in between. Valid while
// its document (and the document's input) lives.
class JsonValue {
public:
    JsonValue() = default;
    JsonKind Kind() const;
    bool IsString() const { return Kind() == JsonKind::String; }
    bool IsObject() const { return Kind() == JsonKind::Object; }
    bool IsArray() const { return Kind() == JsonKind::Array; }
    bool IsBoolean() const { return Kind() == JsonKind::Boolean; }
    // A whole number that a signed 64-bit integer holds.
    bool IsInteger() const { return Kind() == JsonKind::Integer; }

    // Empty, false or 0 for a value of another kind.
    std::string_view String() const;
    bool Boolean() const;
    std::int64_t Integer() const;
    double Number() const;

    // The member of that name (the last of several of one name, as JSON's
    // readers commonly take it); Missing for no such member or no object.
    JsonValue Member(std::string_view name) const;
    // Items of an array, members of an object; 0 for any other value.
    std::size_t Size() const;

    // The value as it stands in the input, from its first byte to its last.
    std::string_view Source() const;

    class Iterator;
    // An array's items, or an object's members' values; nothing for others.
    Iterator begin() const;
    Iterator end() const;
    // The name of a value that is an object's member, else empty.
    std::string_view Name() const;

private:
    friend class JsonDocument;
    JsonValue(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
    const JsonDocument* document_ = nullptr;
    std::uint32_t index_ = 0;
};

class JsonValue::Iterator {
public:
    JsonValue operator*() const { return {document_, index_}; }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

private:
    friend class JsonValue;
    Iterator(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
    const JsonDocument* document_;
    std::uint32_t index_;
};

class JsonDocument {
public:
    // Throws JsonError. The input must outlive the document.
    static JsonDocument Parse(std::string_view input, int maxDepth = 512);
    JsonValue Root() const { return {this, 0}; }

private:
    friend class JsonValue;
    friend class JsonReader;
    struct Node {
        JsonKind kind;
        bool decoded = false;       // the text lies in decoded_, not the input
        std::uint32_t next = 0;     // the node after this value and all it holds
        std::uint32_t size = 0;     // items or members
        std::uint32_t sourceBegin = 0, sourceEnd = 0;
        std::uint32_t textBegin = 0, textLength = 0;  // a string's text, a member's name
        std::uint32_t nameBegin = 0, nameLength = 0;
        bool nameDecoded = false;
        std::int64_t integer = 0;
        double number = 0;
    };
    std::string_view Text(std::uint32_t begin, std::uint32_t length, bool decoded) const;

    std::string_view input_;
    std::vector<Node> nodes_;
    // Strings with escapes, decoded; reserved to the input's size up front,
    // which no decoding can outgrow, so views into it stay valid.
    std::string decoded_;
};
