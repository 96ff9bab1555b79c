#include "common/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WithTrailingBackslash, EndsInExactlyTheBackslashesItNeeds) {
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"", "\\"},  // the root of the current drive
        {"C:", "C:\\"},
        {"C:\\Program Files\\Firebird", "C:\\Program Files\\Firebird\\"},
        {"C:\\Program Files\\Firebird\\", "C:\\Program Files\\Firebird\\"},
        {"C:\\FB\\\\", "C:\\FB\\\\"},  // completed, never trimmed
        {"C:\\FB/", "C:\\FB/\\"},      // a slash is not the delimiter
        {"\\\\serwer\\udział", "\\\\serwer\\udział\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("path: \"" + c.path + "\"");
        EXPECT_EQ(WithTrailingBackslash(c.path), c.expected);
    }
}

// An unknown folder stays unknown rather than becoming the current drive's root.
TEST(AddTrailingBackslash, LeavesAnEmptyFolderEmpty) {
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("C:\\FB"), "C:\\FB\\");
    EXPECT_EQ(AddTrailingBackslash("C:\\FB\\"), "C:\\FB\\");
}

}  // namespace
