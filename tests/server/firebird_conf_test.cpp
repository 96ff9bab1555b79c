#include "server/firebird_conf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/errors.h"
#include "tests/support/simulated_session.h"

namespace {

using namespace fbconf;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(USTAWNIK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::vector<Change> OpenToLegacyClients = {
    {"WireCrypt", "Enabled"}, {"AuthServer", "Srp, Legacy_Auth"}, {"UserManager", "Srp, Legacy_UserManager"}};

// Every line of `after` that is not a line of `before`, and the reverse.
std::pair<std::vector<std::string>, std::vector<std::string>> LineDifference(const std::string& before,
                                                                             const std::string& after) {
    auto split = [](const std::string& t) {
        std::multiset<std::string> lines;
        std::size_t pos = 0;
        while (pos < t.size()) {
            std::size_t nl = t.find('\n', pos);
            if (nl == std::string::npos) nl = t.size() - 1;
            lines.insert(t.substr(pos, nl - pos + 1));
            pos = nl + 1;
        }
        return lines;
    };
    const auto b = split(before), a = split(after);
    std::vector<std::string> added, removed;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(added));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(removed));
    return {added, removed};
}

TEST(FirebirdConf, ReadsTheShippedFilesWithEachVersionsDefaults) {
    const std::string debian30 = Fixture("firebird-3.0-debian.conf");
    const Settings s3 = ReadSettings(debian30, 3);
    EXPECT_EQ(s3.wireCrypt, (Setting{"Required", false}));
    EXPECT_EQ(s3.authServer, (Setting{"Srp", false}));
    EXPECT_EQ(s3.userManager, (Setting{"Srp", false}));
    EXPECT_FALSE(s3.dataTypeCompatibility);
    EXPECT_TRUE(s3.RequiresWireCrypt());
    EXPECT_FALSE(s3.AllowsLegacyLogin());
    EXPECT_EQ(ActiveValue(debian30, "RemoteBindAddress"), "localhost");  // Debian's own change

    for (const char* name : {"firebird-4.0-excerpt-crlf.conf", "firebird-4.0-default-crlf.conf"}) {
        SCOPED_TRACE(name);
        const std::string shipped40 = Fixture(name);
        const Settings s4 = ReadSettings(shipped40, 4);
        EXPECT_EQ(s4.wireCrypt, (Setting{"Required", false}));
        EXPECT_EQ(s4.authServer, (Setting{"Srp256", false}));
        EXPECT_EQ(s4.userManager, (Setting{"Srp", false}));
        ASSERT_TRUE(s4.dataTypeCompatibility);
        EXPECT_EQ(*s4.dataTypeCompatibility, (Setting{"", false}));
        EXPECT_TRUE(s4.RequiresWireCrypt());
        EXPECT_FALSE(s4.AllowsLegacyLogin());
        EXPECT_FALSE(s4.HasLegacyUserManager());
        // Every setting of the whole file is commented out, its line ends CRLF.
        EXPECT_EQ(ActiveValue(shipped40, "UdfAccess"), std::nullopt);
        EXPECT_EQ(ActiveValue(shipped40, "WireCrypt"), std::nullopt);
    }
    EXPECT_EQ(ReadSettings("", 5).authServer.value, "Srp256");
}

TEST(FirebirdConf, ChangesOnlyTheThreeKeysOfTheShippedFiles) {
    for (const char* name :
         {"firebird-3.0-debian.conf", "firebird-4.0-excerpt-crlf.conf", "firebird-4.0-default-crlf.conf"}) {
        SCOPED_TRACE(name);
        const std::string before = Fixture(name);
        const int major = std::string(name).find("4.0") != std::string::npos ? 4 : 3;
        const std::vector<Change> changes = ChangesForLegacyClients(ReadSettings(before, major));
        const std::string eol = major == 4 ? "\r\n" : "\n";
        EXPECT_EQ(changes, (std::vector<Change>{{"WireCrypt", "Enabled"},
                                                {"AuthServer", major == 4 ? "Srp256, Legacy_Auth" : "Srp, Legacy_Auth"},
                                                {"UserManager", "Srp, Legacy_UserManager"}}));
        const std::string after = Edited(before, changes);
        const auto [added, removed] = LineDifference(before, after);
        EXPECT_TRUE(removed.empty());
        EXPECT_EQ(added.size(), 3u);
        // Each new line right after its commented default, in the file's line ends.
        for (const Change& c : changes) {
            const std::string line = LineText(c) + eol;
            const std::size_t at = after.find("\n" + line);
            ASSERT_NE(at, std::string::npos) << line;
            const std::size_t previous = after.rfind('\n', at - 1);
            EXPECT_EQ(after.compare(previous + 1, c.key.size() + 1, "#" + c.key), 0) << line;
        }
        const Settings read = ReadSettings(after, major);
        EXPECT_FALSE(read.RequiresWireCrypt());
        EXPECT_TRUE(read.AllowsLegacyLogin());
        EXPECT_TRUE(read.HasLegacyUserManager());
        EXPECT_TRUE(ChangesForLegacyClients(read).empty());
        EXPECT_EQ(Edited(after, {}), after);
    }
}

struct EditCase {
    const char* name;
    std::string before;
    std::vector<Change> changes;
    std::string after;
};

class ConfEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ConfEdit, ReplacesTheLineInForceOrAddsOneAndKeepsEveryOtherByte) {
    const EditCase& c = GetParam();
    EXPECT_EQ(Edited(c.before, c.changes), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfEdit,
    ::testing::Values(
        EditCase{"ActiveLineReplaced", "# x\nWireCrypt = Required # mine\nUdfAccess = None\n", {{"WireCrypt", "Enabled"}},
                 "# x\nWireCrypt = Enabled\nUdfAccess = None\n"},
        EditCase{"AfterTheCommentedDefault", "#WireCrypt = Required\n#AuthServer = Srp\nX = 1\n",
                 {{"AuthServer", "Srp, Legacy_Auth"}}, "#WireCrypt = Required\n#AuthServer = Srp\nAuthServer = Srp, Legacy_Auth\nX = 1\n"},
        EditCase{"NoTrailingNewline", "X = 1\n#WireCrypt = Required", {{"WireCrypt", "Enabled"}},
                 "X = 1\n#WireCrypt = Required\nWireCrypt = Enabled"},
        EditCase{"NoTrailingNewlineAppended", "X = 1", {{"WireCrypt", "Enabled"}}, "X = 1\nWireCrypt = Enabled"},
        EditCase{"AppendedAtTheEnd", "X = 1\r\n", {{"WireCrypt", "Enabled"}}, "X = 1\r\nWireCrypt = Enabled\r\n"},
        EditCase{"EmptyFile", "", {{"WireCrypt", "Enabled"}}, "WireCrypt = Enabled\n"},
        EditCase{"DuplicateKeysTheLastInForce", "WireCrypt = Disabled\nWireCrypt = Required\n", {{"WireCrypt", "Enabled"}},
                 "WireCrypt = Disabled\nWireCrypt = Enabled\n"},
        EditCase{"KeyInAnotherCase", "wirecrypt=Required\n", {{"WireCrypt", "Enabled"}}, "WireCrypt = Enabled\n"},
        EditCase{"ByteOrderMarkOnTheReplacedLine", "\xEF\xBB\xBFWireCrypt = Required\r\n", {{"WireCrypt", "Enabled"}},
                 "\xEF\xBB\xBFWireCrypt = Enabled\r\n"},
        EditCase{"ByteOrderMarkKept", "\xEF\xBB\xBF# c\r\n#WireCrypt = Required\r\n", {{"WireCrypt", "Enabled"}},
                 "\xEF\xBB\xBF# c\r\n#WireCrypt = Required\r\nWireCrypt = Enabled\r\n"},
        EditCase{"OtherEncodingsBytesKept", "# Za\xBF\xF3\xB3\xE6 \x9C\n#UserManager = Srp\n", {{"UserManager", "Srp, Legacy_UserManager"}},
                 "# Za\xBF\xF3\xB3\xE6 \x9C\n#UserManager = Srp\nUserManager = Srp, Legacy_UserManager\n"},
        EditCase{"MixedLineEndsFollowTheNeighbour", "A = 1\r\n#WireCrypt = Required\nB = 2\r\n", {{"WireCrypt", "Enabled"}},
                 "A = 1\r\n#WireCrypt = Required\nWireCrypt = Enabled\nB = 2\r\n"},
        EditCase{"IndentedAndCommentedKeysAreNotActive", "  # WireCrypt = Enabled\nXWireCrypt = 1\n", {{"WireCrypt", "Enabled"}},
                 "  # WireCrypt = Enabled\nWireCrypt = Enabled\nXWireCrypt = 1\n"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(FirebirdConf, ReadsHostileFiles) {
    EXPECT_EQ(ActiveValue("WireCrypt = Disabled\nwirecrypt = Enabled", "WireCrypt"), "Enabled");
    EXPECT_EQ(ActiveValue("\xEF\xBB\xBFWireCrypt = Enabled\n", "WireCrypt"), "Enabled");
    EXPECT_EQ(ActiveValue("WireCrypt = Enabled # a comment\r\n", "WireCrypt"), "Enabled");
    EXPECT_FALSE(ActiveValue("#WireCrypt = Enabled\n", "WireCrypt"));
    // A line of 100,000 characters and a file of 10 MB read in time and change only their key.
    const std::string longLine = "# " + std::string(100000, 'x') + "\n";
    std::string big;
    while (big.size() < 10u * 1024 * 1024) big += longLine;
    big += "#AuthServer = Srp\n";
    EXPECT_EQ(ReadSettings(big, 3).authServer, (Setting{"Srp", false}));
    const std::string edited = Edited(big, {{"AuthServer", "Srp, Legacy_Auth"}});
    EXPECT_EQ(edited, big + "AuthServer = Srp, Legacy_Auth\n");
}

TEST(FirebirdConf, DatabaseEntryOverridesTheServersSettings) {
    const std::string databases =
        "# aliases\nemployee = $(dir_sampleDb)/employee.fdb\nfirma = C:\\Dane\\FIRMA.FDB\n{\n"
        "  AuthServer = Srp, Legacy_Auth\n  WireCrypt = Enabled\n}\ninna = D:\\x.fdb\n";
    const Settings global = ReadSettings("", 3);
    const Settings firma = ApplyDatabaseEntry(databases, "FIRMA", global);
    EXPECT_EQ(firma.authServer, (Setting{"Srp, Legacy_Auth", true}));
    EXPECT_EQ(firma.wireCrypt, (Setting{"Enabled", true}));
    EXPECT_EQ(ApplyDatabaseEntry(databases, "c:\\dane\\firma.fdb", global), firma);
    EXPECT_EQ(ApplyDatabaseEntry(databases, "employee", global), global);
    EXPECT_EQ(ApplyDatabaseEntry(databases, "inna", global), global);
}

// Files in memory, some of them read-only, as the editor sees them.
struct MemoryFiles final : FileSystem {
    std::map<std::string, std::string> files;
    std::set<std::string> readOnly;
    std::vector<std::string> calls;
    bool FileExists(const std::string& p) override { return files.count(p) > 0; }
    bool DirectoryExists(const std::string&) override { return true; }
    bool OpenExclusiveFails(const std::string& p) override { return readOnly.count(p) > 0; }
    std::string FullLongPath(const std::string& p) override { return p; }
    FileStart ReadFileStart(const std::string& p, std::size_t max) override {
        if (!files.count(p)) throw PlatformError("Nie można odnaleźć pliku " + p);
        return {files[p].substr(0, max), files[p].size()};
    }
    bool CopyFileOver(const std::string&, const std::string&) override { return false; }
    std::map<std::string, std::vector<AccountName>> writers;  // missing: the administrators alone
    FileWriters Writers(const std::string& p) override {
        if (const auto w = writers.find(p); w != writers.end()) return {w->second, ""};
        return {{{"S-1-5-32-544", "Administratorzy"}}, ""};
    }
    void RemoveLeftoverFile(const std::string& p) override { files.erase(p); }
    std::string CopyToNewFile(const std::string&, const std::string&, std::uint64_t) override {
        throw PlatformError("not simulated");
    }
    bool RenameFile(const std::string&, const std::string&) override { return false; }
    void WriteWholeFile(const std::string& p, const std::vector<std::uint8_t>& b) override {
        calls.push_back("write " + p);
        files[p] = std::string(b.begin(), b.end());
    }
    void CreateNewFile(const std::string& p, const std::vector<std::uint8_t>& b) override {
        calls.push_back("create " + p);
        if (files.count(p)) throw PlatformError("Plik " + p + " już istnieje.");
        files[p] = std::string(b.begin(), b.end());
    }
    void RenameOver(const std::string& from, const std::string& to) override {
        calls.push_back("rename " + from + " " + to);
        // As MoveFileEx: a read-only target is not replaced.
        if (readOnly.count(to)) throw PlatformError("Odmowa dostępu.", 5);
        files[to] = files[from];
        files.erase(from);
    }
    void RemoveFile(const std::string& p) override {
        calls.push_back("remove " + p);
        files.erase(p);
    }
    bool RenameDirectory(const std::string&, const std::string&) override { return false; }
};

struct ConfEditorTest : ::testing::Test {
    MemoryFiles files;
    SimulatedSession session;
    ConfEditor editor{files, session};
    const std::string path = "C:\\Program Files\\Firebird\\Firebird_3_0\\firebird.conf";
    const std::string original = "#WireCrypt = Required\r\n#AuthServer = Srp\r\n#UserManager = Srp\r\n";
};

TEST_F(ConfEditorTest, CopiesFirstThenWritesThroughANewFileRenamedOver) {
    files.files[path] = original;
    const std::string copy = editor.Apply(path, OpenToLegacyClients);
    EXPECT_EQ(copy, path + ".20261216-103005.bak");
    EXPECT_EQ(files.files[copy], original);
    EXPECT_EQ(files.files[path], Edited(original, OpenToLegacyClients));
    EXPECT_EQ(files.calls, (std::vector<std::string>{"create " + copy, "create " + path + ".ustawnik-nowy",
                                                     "rename " + path + ".ustawnik-nowy " + path}));
    editor.Restore(path, copy);
    EXPECT_EQ(files.files[path], original);
    EXPECT_FALSE(files.FileExists(path + ".ustawnik-nowy"));
}

TEST_F(ConfEditorTest, RefusesAFolderOthersCanWriteAndSaysSo) {
    files.files[path] = original;
    files.writers["C:\\Program Files\\Firebird\\Firebird_3_0"] = {{"S-1-5-32-544", "Administratorzy"},
                                                                    {"S-1-5-11", "Użytkownicy uwierzytelnieni"}};
    try {
        editor.Apply(path, OpenToLegacyClients);
        FAIL() << "no refusal";
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("może pisać użytkownik, który nie jest administratorem ("
                                             "C:\\Program Files\\Firebird\\Firebird_3_0: Użytkownicy uwierzytelnieni)"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(files.files.size(), 1u);  // no copy, no change
    EXPECT_EQ(files.files[path], original);
}

TEST_F(ConfEditorTest, AReadOnlyFileStaysAsItWasWithNothingHalfWritten) {
    files.files[path] = original;
    files.readOnly.insert(path);
    EXPECT_THROW(editor.Apply(path, OpenToLegacyClients), PlatformError);
    EXPECT_EQ(files.files[path], original);
    EXPECT_FALSE(files.FileExists(path + ".ustawnik-nowy"));
}

TEST_F(ConfEditorTest, AFileTooLargeForAConfigurationIsNotRead) {
    files.files[path] = std::string(MaxFileBytes + 1, '#');
    EXPECT_THROW(editor.Apply(path, OpenToLegacyClients), PlatformError);
    EXPECT_EQ(files.files.size(), 1u);
}

}  // namespace
