#pragma once
// The JSON reader against the library it replaced: both parse the same
// bytes; they must agree on whether it is JSON, on what it holds, and on the
// byte a fault is blamed on. Shared by the unit tests and the fuzz target.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

#include "common/json_reader.h"

namespace json_differential {
using nlohmann::json;

inline ::testing::AssertionResult Same(const json& theirs, const JsonValue& ours, const std::string& where) {
    auto differ = [&](const std::string& what) {
        return ::testing::AssertionFailure() << where << ": " << what << " (theirs " << theirs.dump() << ", ours "
                                             << ours.Source() << ")";
    };
    switch (theirs.type()) {
    case json::value_t::null:
        if (ours.Kind() != JsonKind::Null) return differ("kind");
        break;
    case json::value_t::boolean:
        if (!ours.IsBoolean() || ours.Boolean() != theirs.get<bool>()) return differ("boolean");
        break;
    case json::value_t::number_integer:
        if (!ours.IsInteger() || ours.Integer() != theirs.get<std::int64_t>()) return differ("integer");
        break;
    case json::value_t::number_unsigned: {
        // Beyond the signed range the reader keeps only the number's value.
        const auto value = theirs.get<std::uint64_t>();
        if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            if (!ours.IsInteger() || std::uint64_t(ours.Integer()) != value) return differ("integer");
        } else if (ours.Kind() != JsonKind::Number || ours.Number() != double(value)) {
            return differ("large integer");
        }
        break;
    }
    case json::value_t::number_float:
        if (ours.Kind() != JsonKind::Number || ours.Number() != theirs.get<double>()) return differ("number");
        break;
    case json::value_t::string:
        if (!ours.IsString() || ours.String() != theirs.get_ref<const std::string&>()) return differ("string");
        break;
    case json::value_t::array: {
        if (!ours.IsArray() || ours.Size() != theirs.size()) return differ("array");
        std::size_t i = 0;
        for (const JsonValue item : ours) {
            if (auto r = Same(theirs[i], item, where + "[" + std::to_string(i) + "]"); !r) return r;
            ++i;
        }
        break;
    }
    case json::value_t::object: {
        if (!ours.IsObject()) return differ("object");
        for (const JsonValue member : ours)
            if (!theirs.contains(std::string(member.Name()))) return differ("member " + std::string(member.Name()));
        for (const auto& [name, value] : theirs.items())
            if (auto r = Same(value, ours.Member(name), where + "." + name); !r) return r;
        break;
    }
    default: return differ("unexpected kind");
    }
    return ::testing::AssertionSuccess();
}

// Parses with both; they agree on the outcome, the value or the fault's byte.
inline ::testing::AssertionResult Agree(const std::string& input) {
    std::string theirError;
    json theirs;
    std::size_t theirByte = 0;
    bool theirsOutOfRange = false;
    try {
        theirs = json::parse(input);
    } catch (const json::parse_error& e) {
        theirError = "syntax";
        theirByte = e.byte;
    } catch (const json::exception&) {
        theirError = "range";
        theirsOutOfRange = true;
    }
    try {
        const JsonDocument document = JsonDocument::Parse(input);
        if (!theirError.empty()) return ::testing::AssertionFailure() << "ours accepted what theirs refused: " << testing::PrintToString(input);
        if (auto r = Same(theirs, document.Root(), "$"); !r) return r << " in " << testing::PrintToString(input);
    } catch (const JsonError& e) {
        if (theirError.empty())
            return ::testing::AssertionFailure() << "ours refused at " << e.byte << " what theirs accepted: " << testing::PrintToString(input);
        if (theirsOutOfRange != (e.reason == JsonError::Reason::NumberOutOfRange) || (!theirsOutOfRange && theirByte != e.byte))
            return ::testing::AssertionFailure() << "theirs " << theirError << " at " << theirByte << ", ours at " << e.byte
                                                 << " in " << testing::PrintToString(input);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace json_differential
