#include "common/json_reader.h"

#include "common/utf8.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
const char* ReasonText(JsonError::Reason reason) {
    switch (reason) {
    case JsonError::Reason::NumberOutOfRange: return "JSON: number out of range";
    case JsonError::Reason::TooDeep: return "JSON: nested too deep";
    default: return "JSON: syntax error";
    }
}
}  // namespace

JsonError::JsonError(Reason r, std::size_t b)
    : std::runtime_error(std::string(ReasonText(r)) + " at byte " + std::to_string(b)), reason(r), byte(b) {}

// Positions follow the earlier reader's count: a fault inside a token is
// named by the byte that broke it (its index + 1; the end of input is size
// + 1); a token that is whole but stands where it may not is named by its
// end (the bytes read up to and including its last one).
class JsonReader {
public:
    JsonReader(JsonDocument& document, int maxDepth) : d_(document), in_(document.input_), maxDepth_(maxDepth) {}

    void Document() {
        SkipBom();
        Token t = Next();
        ReadValue(t, 0);
        t = Next();
        if (t != Token::End) Unexpected();
    }

private:
    enum class Token { End, BeginObject, EndObject, BeginArray, EndArray, NameSeparator, ValueSeparator, String, Number, True, False, Null };

    [[noreturn]] void FailAt(std::size_t index) const { throw JsonError(JsonError::Reason::Syntax, index + 1); }
    // A whole token in the wrong place.
    [[noreturn]] void Unexpected() const { throw JsonError(JsonError::Reason::Syntax, read_); }

    bool AtEnd() const { return pos_ >= in_.size(); }
    unsigned char Peek() const { return static_cast<unsigned char>(in_[pos_]); }

    // A byte order mark is passed over; a first byte that starts one must
    // be followed by the rest of it.
    void SkipBom() {
        if (AtEnd() || Peek() != 0xEF) return;
        for (const unsigned char expected : {0xBB, 0xBF}) {
            ++pos_;
            if (AtEnd() || Peek() != expected) FailAt(pos_);
        }
        ++pos_;
    }

    Token Next() {
        while (!AtEnd()) {
            const char c = in_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
        tokenBegin_ = pos_;
        if (AtEnd()) {
            read_ = in_.size() + 1;
            return Token::End;
        }
        const char c = in_[pos_++];
        read_ = pos_;
        switch (c) {
        case '\0': return Token::End;
        case '{': return Token::BeginObject;
        case '}': return Token::EndObject;
        case '[': return Token::BeginArray;
        case ']': return Token::EndArray;
        case ':': return Token::NameSeparator;
        case ',': return Token::ValueSeparator;
        case 't': Literal("rue"); return Token::True;
        case 'f': Literal("alse"); return Token::False;
        case 'n': Literal("ull"); return Token::Null;
        case '"': ScanString(); return Token::String;
        case '-':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            --pos_;
            ScanNumber();
            return Token::Number;
        default: FailAt(pos_ - 1);
        }
    }

    void Literal(const char* rest) {
        for (; *rest; ++rest, ++pos_)
            if (AtEnd() || in_[pos_] != *rest) FailAt(pos_);
        read_ = pos_;
    }

    bool Digit() const { return !AtEnd() && Peek() >= '0' && Peek() <= '9'; }
    void Digits() {
        while (Digit()) ++pos_;
    }
    void OneDigit() {
        if (!Digit()) FailAt(pos_);
        ++pos_;
    }

    void ScanNumber() {
        bool whole = true;
        if (Peek() == '-') ++pos_;
        if (!Digit()) FailAt(pos_);
        if (Peek() == '0') ++pos_;
        else Digits();
        if (!AtEnd() && Peek() == '.') {
            whole = false;
            ++pos_;
            OneDigit();
            Digits();
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            whole = false;
            ++pos_;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos_;
            OneDigit();
            Digits();
        }
        read_ = pos_;
        numberWhole_ = whole;
    }

    static bool Hex(char c, unsigned& value) {
        if (c >= '0' && c <= '9') value = value * 16 + unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') value = value * 16 + unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') value = value * 16 + unsigned(c - 'A' + 10);
        else return false;
        return true;
    }
    unsigned CodeUnit() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i, ++pos_)
            if (AtEnd() || !Hex(in_[pos_], value)) FailAt(pos_);
        return value;
    }
    // The bytes after a UTF-8 lead byte, each within its range.
    void Continuation(unsigned char low, unsigned char high) {
        if (AtEnd() || Peek() < low || Peek() > high) FailAt(pos_);
        ++pos_;
    }

    // Leaves the text in stringBegin_/stringLength_/stringDecoded_: a view
    // of the input when it holds no escape, else decoded into the document.
    void ScanString() {
        const std::size_t begin = pos_;
        bool escaped = false;
        std::size_t decodedBegin = 0, copiedTo = begin;
        for (;;) {
            if (AtEnd()) FailAt(pos_);
            const unsigned char c = Peek();
            if (c == '"') break;
            if (c == '\\') {
                if (!escaped) {
                    escaped = true;
                    decodedBegin = d_.decoded_.size();
                }
                d_.decoded_.append(in_.data() + copiedTo, pos_ - copiedTo);
                ++pos_;
                if (AtEnd()) FailAt(pos_);
                const char e = in_[pos_++];
                switch (e) {
                case '"': d_.decoded_ += '"'; break;
                case '\\': d_.decoded_ += '\\'; break;
                case '/': d_.decoded_ += '/'; break;
                case 'b': d_.decoded_ += '\b'; break;
                case 'f': d_.decoded_ += '\f'; break;
                case 'n': d_.decoded_ += '\n'; break;
                case 'r': d_.decoded_ += '\r'; break;
                case 't': d_.decoded_ += '\t'; break;
                case 'u': {
                    unsigned cp = CodeUnit();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (AtEnd() || in_[pos_] != '\\') FailAt(pos_);
                        ++pos_;
                        if (AtEnd() || in_[pos_] != 'u') FailAt(pos_);
                        ++pos_;
                        const unsigned low = CodeUnit();
                        if (low < 0xDC00 || low > 0xDFFF) FailAt(pos_ - 1);
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        FailAt(pos_ - 1);
                    }
                    AppendUtf8(d_.decoded_, cp);
                    break;
                }
                default: FailAt(pos_ - 1);
                }
                copiedTo = pos_;
                continue;
            }
            if (c < 0x20) FailAt(pos_);
            ++pos_;
            if (c < 0x80) continue;
            const Utf8Lead lead = Utf8LeadOf(c);
            if (lead.follow == 0) FailAt(pos_ - 1);
            Continuation(lead.low, lead.high);
            for (std::size_t i = 1; i < lead.follow; ++i) Continuation(0x80, 0xBF);
        }
        if (escaped) {
            d_.decoded_.append(in_.data() + copiedTo, pos_ - copiedTo);
            stringBegin_ = static_cast<std::uint32_t>(decodedBegin);
            stringLength_ = static_cast<std::uint32_t>(d_.decoded_.size() - decodedBegin);
        } else {
            stringBegin_ = static_cast<std::uint32_t>(begin);
            stringLength_ = static_cast<std::uint32_t>(pos_ - begin);
        }
        stringDecoded_ = escaped;
        ++pos_;
        read_ = pos_;
    }

    std::uint32_t Add(JsonKind kind) {
        JsonDocument::Node node;
        node.kind = kind;
        node.sourceBegin = static_cast<std::uint32_t>(tokenBegin_);
        node.sourceEnd = static_cast<std::uint32_t>(read_);
        if (pendingName_) {
            node.nameBegin = nameBegin_;
            node.nameLength = nameLength_;
            node.nameDecoded = nameDecoded_;
            pendingName_ = false;
        }
        d_.nodes_.push_back(node);
        return static_cast<std::uint32_t>(d_.nodes_.size() - 1);
    }

    void NumberValue() {
        const std::string digits(in_.substr(tokenBegin_, read_ - tokenBegin_));
        if (numberWhole_) {
            errno = 0;
            char* end = nullptr;
            const long long value = std::strtoll(digits.c_str(), &end, 10);
            if (errno == 0) {
                d_.nodes_[Add(JsonKind::Integer)].integer = value;
                d_.nodes_.back().number = static_cast<double>(value);
                return;
            }
        }
        const double value = std::strtod(digits.c_str(), nullptr);
        if (!std::isfinite(value)) throw JsonError(JsonError::Reason::NumberOutOfRange, read_);
        d_.nodes_[Add(JsonKind::Number)].number = value;
    }

    void ReadValue(Token t, int depth) {
        switch (t) {
        case Token::Null: Add(JsonKind::Null); break;
        case Token::True: d_.nodes_[Add(JsonKind::Boolean)].integer = 1; break;
        case Token::False: Add(JsonKind::Boolean); break;
        case Token::Number: NumberValue(); break;
        case Token::String: {
            const std::uint32_t i = Add(JsonKind::String);
            d_.nodes_[i].textBegin = stringBegin_;
            d_.nodes_[i].textLength = stringLength_;
            d_.nodes_[i].decoded = stringDecoded_;
            break;
        }
        case Token::BeginArray: ReadArray(depth + 1); return;
        case Token::BeginObject: ReadObject(depth + 1); return;
        default: Unexpected();
        }
        d_.nodes_.back().next = static_cast<std::uint32_t>(d_.nodes_.size());
    }

    void Deeper(int depth) const {
        if (depth > maxDepth_) throw JsonError(JsonError::Reason::TooDeep, read_);
    }

    void ReadArray(int depth) {
        Deeper(depth);
        const std::uint32_t self = Add(JsonKind::Array);
        std::uint32_t size = 0;
        Token t = Next();
        if (t != Token::EndArray) {
            for (;;) {
                ReadValue(t, depth);
                ++size;
                t = Next();
                if (t == Token::EndArray) break;
                if (t != Token::ValueSeparator) Unexpected();
                t = Next();
            }
        }
        Close(self, size);
    }

    void ReadObject(int depth) {
        Deeper(depth);
        const std::uint32_t self = Add(JsonKind::Object);
        std::uint32_t size = 0;
        Token t = Next();
        if (t != Token::EndObject) {
            for (;;) {
                if (t != Token::String) Unexpected();
                const std::uint32_t nameBegin = stringBegin_, nameLength = stringLength_;
                const bool nameDecoded = stringDecoded_;
                if (Next() != Token::NameSeparator) Unexpected();
                t = Next();
                // Set after the value's first token is read: that token may
                // be a string, which reuses the scanner's fields.
                pendingName_ = true;
                nameBegin_ = nameBegin;
                nameLength_ = nameLength;
                nameDecoded_ = nameDecoded;
                ReadValue(t, depth);
                ++size;
                t = Next();
                if (t == Token::EndObject) break;
                if (t != Token::ValueSeparator) Unexpected();
                t = Next();
            }
        }
        Close(self, size);
    }

    void Close(std::uint32_t self, std::uint32_t size) {
        JsonDocument::Node& node = d_.nodes_[self];
        node.size = size;
        node.sourceEnd = static_cast<std::uint32_t>(read_);
        node.next = static_cast<std::uint32_t>(d_.nodes_.size());
    }

    JsonDocument& d_;
    std::string_view in_;
    int maxDepth_;
    std::size_t pos_ = 0;         // the next byte to look at
    std::size_t read_ = 0;        // bytes read, as a fault's position counts them
    std::size_t tokenBegin_ = 0;
    bool numberWhole_ = false;
    std::uint32_t stringBegin_ = 0, stringLength_ = 0;
    bool stringDecoded_ = false;
    bool pendingName_ = false;
    std::uint32_t nameBegin_ = 0, nameLength_ = 0;
    bool nameDecoded_ = false;
};

JsonDocument JsonDocument::Parse(std::string_view input, int maxDepth) {
    // Positions are kept in 32 bits: a document is a few kilobytes.
    if (input.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("JSON: input too large");
    JsonDocument document;
    document.input_ = input;
    document.decoded_.reserve(input.size());
    document.nodes_.reserve(input.size() / 16 + 4);
    JsonReader(document, maxDepth).Document();
    return document;
}

std::string_view JsonDocument::Text(std::uint32_t begin, std::uint32_t length, bool decoded) const {
    return decoded ? std::string_view(decoded_).substr(begin, length) : input_.substr(begin, length);
}

JsonKind JsonValue::Kind() const { return document_ ? document_->nodes_[index_].kind : JsonKind::Missing; }

std::string_view JsonValue::String() const {
    if (Kind() != JsonKind::String) return {};
    const auto& node = document_->nodes_[index_];
    return document_->Text(node.textBegin, node.textLength, node.decoded);
}

bool JsonValue::Boolean() const { return Kind() == JsonKind::Boolean && document_->nodes_[index_].integer != 0; }

std::int64_t JsonValue::Integer() const { return Kind() == JsonKind::Integer ? document_->nodes_[index_].integer : 0; }

double JsonValue::Number() const {
    const JsonKind kind = Kind();
    return kind == JsonKind::Integer || kind == JsonKind::Number ? document_->nodes_[index_].number : 0;
}

std::string_view JsonValue::Name() const {
    if (!document_) return {};
    const auto& node = document_->nodes_[index_];
    return document_->Text(node.nameBegin, node.nameLength, node.nameDecoded);
}

JsonValue JsonValue::Member(std::string_view name) const {
    JsonValue found;
    if (Kind() != JsonKind::Object) return found;
    for (const JsonValue value : *this)
        if (value.Name() == name) found = value;
    return found;
}

std::size_t JsonValue::Size() const {
    const JsonKind kind = Kind();
    return kind == JsonKind::Array || kind == JsonKind::Object ? document_->nodes_[index_].size : 0;
}

std::string_view JsonValue::Source() const {
    if (!document_) return {};
    const auto& node = document_->nodes_[index_];
    return document_->input_.substr(node.sourceBegin, node.sourceEnd - node.sourceBegin);
}

JsonValue::Iterator JsonValue::begin() const {
    if (Size() == 0) return end();
    return {document_, index_ + 1};
}

JsonValue::Iterator JsonValue::end() const {
    if (!document_) return {nullptr, 0};
    return {document_, document_->nodes_[index_].next};
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
    index_ = document_->nodes_[index_].next;
    return *this;
}
