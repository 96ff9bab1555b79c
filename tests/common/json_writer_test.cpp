#include "common/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

// The writer replaced a general JSON library in writing the status report;
// the reports on the shares were written by that library, so the writer's
// layout is checked against it on random documents.

namespace {
using Json = nlohmann::ordered_json;

struct Random {
    std::mt19937 engine{20261218};
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine); }

    std::string Text() {
        static const std::string pieces[] = {"a", "Ż", "\"", "\\", "\n", "\r", "\t", "\b", "\f", "\x01", "\x1f", "\x7f",
                                             "/", "\xe2\x80\xae", "\xf0\x9f\x98\x80", "\xff", "\x80", "\xc3", "\xe0\x80",
                                             "\xed\xa0\x80", "\xf4\x90", "\xf0\x9f\x98", "\xe2\x82", "\xc0\xaf", " "};
        std::string text;
        for (std::size_t n = Below(6); n-- > 0;) text += pieces[Below(std::size(pieces))];
        return text;
    }

    // The same random value, built in both.
    void Value(Json& theirs, JsonWriter& ours, int depth) {
        switch (depth > 3 ? Below(4) : Below(6)) {
        case 0: theirs = nullptr; ours.Null(); break;
        case 1: {
            const bool b = Below(2);
            theirs = b;
            ours.Boolean(b);
            break;
        }
        case 2: {
            const auto n = static_cast<std::int64_t>(engine()) - (1ll << 31);
            theirs = n;
            ours.Integer(n);
            break;
        }
        case 3: {
            const std::string t = Text();
            theirs = t;
            ours.String(t);
            break;
        }
        case 4: {
            theirs = Json::array();
            ours.BeginArray();
            for (std::size_t n = Below(4); n-- > 0;) {
                Json item;
                Value(item, ours, depth + 1);
                theirs.push_back(std::move(item));
            }
            ours.EndArray();
            break;
        }
        default: {
            theirs = Json::object();
            ours.BeginObject();
            for (std::size_t n = Below(4); n-- > 0;) {
                const std::string name = "k" + std::to_string(n) + Text();
                ours.Key(name);
                Json item;
                Value(item, ours, depth + 1);
                theirs[name] = std::move(item);
            }
            ours.EndObject();
        }
        }
    }
};
}  // namespace

TEST(JsonWriter, WritesWhatTheLibraryWrote) {
    Random random;
    int failures = 0;
    for (int round = 0; round < 5000 && failures < 5; ++round) {
        Json theirs;
        JsonWriter ours;
        random.Value(theirs, ours, 0);
        const std::string expected = theirs.dump(2, ' ', false, Json::error_handler_t::replace);
        if (ours.Text() != expected) {
            ++failures;
            ADD_FAILURE() << "theirs:\n" << expected << "\nours:\n" << ours.Text();
        }
    }
}
