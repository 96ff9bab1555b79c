// The sources a user can reach (the current and temporary folders, a CD,
// which a mounted image also is): what is copied from them, how much, and
// how far the search of a CD goes.
#include "tests/app/installer_test_support.h"

using namespace installer_test;

namespace {
const std::string Partial = InAdmin + ".part";

// Only the bytes are copied: a read-only source (every file on a CD is one)
// leaves neither a read-only copy that a later source could not replace nor
// a read-only leftover that would make every later source look absent.
TEST(InstallerSources, AReadOnlySourceLeavesNothingReadOnly) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> (*bytes)(const InstallerWorld&);
        std::vector<int> answers;  // CD, then the unknown file, then the download
        bool started;
    };
    const Case cases[] = {
        {"the maker's file", [](const InstallerWorld& t) { return t.installer; }, {mb::IdYes}, true},
        {"a foreign file declined", [](const InstallerWorld&) { return Bytes(1000, 8); },
         {mb::IdYes, mb::IdNo, mb::IdNo}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerWorld t;
        const std::string onCd = "D:\\firebird-2.5.1.exe";
        t.windows.driveTypes = {{'D', 5}};
        t.windows.AddFileInFolders(onCd, c.bytes(t));
        t.windows.SetReadOnly(onCd);
        t.windows.boxAnswers.assign(c.answers.begin(), c.answers.end());
        t.form.rUtlClick();
        EXPECT_EQ(t.windows.startedPrograms.size(), c.started ? 1u : 0u);
        EXPECT_FALSE(t.windows.FileContents(Partial));
        EXPECT_FALSE(t.windows.ReadOnly(InAdmin));
        EXPECT_TRUE(t.windows.ReadOnly(onCd));  // the source is left as it was
        // The next click's source replaces whatever the first one left.
        t.windows.EndStartedPrograms();
        t.windows.startedPrograms.clear();
        t.windows.shownBoxes.clear();
        t.windows.AddFileInFolders("firebird-2.5.1.exe", t.installer);
        t.windows.SetReadOnly("firebird-2.5.1.exe");
        t.form.rUtlClick();
        EXPECT_EQ(t.Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
        EXPECT_TRUE(t.Questions().empty());
        EXPECT_FALSE(t.windows.ReadOnly(InAdmin));
    }
}

// What an earlier copy left under the copy's name goes first, read-only or
// not; one that cannot go (another program holds it open) is an error that
// names it, not a source that silently looks absent.
TEST(InstallerSources, ALeftoverCopyIsRemovedOrTheFailureSaidSo) {
    {
        InstallerWorld t;
        t.windows.AddFileInFolders(Partial, Bytes(10));
        t.windows.SetReadOnly(Partial);
        t.windows.AddFileInFolders(InTemp, t.installer);
        t.form.rUtlClick();
        EXPECT_EQ(t.Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
        EXPECT_FALSE(t.windows.FileContents(Partial));
    }
    {
        InstallerWorld t;
        t.windows.AddFileInFolders(Partial, Bytes(10));
        t.windows.LockFile(Partial);
        t.windows.AddFileInFolders(InTemp, t.installer);
        try {
            t.form.rUtlClick();
            ADD_FAILURE() << "no error";
        } catch (const InstallerError& e) {
            const std::string text = e.what();
            EXPECT_TRUE(text.starts_with("Nie można usunąć pliku pozostałego po kopiowaniu instalatora serwera "
                                         "Firebird.\r"))
                << text;
            EXPECT_NE(text.find("\"" + Partial + "\""), std::string::npos) << text;
        }
        EXPECT_TRUE(t.windows.startedPrograms.empty());
        EXPECT_TRUE(t.windows.shownBoxes.empty());
    }
}

// The size is looked at before a byte is copied: a source beyond the
// download's ceiling (a sparse file costs its owner nothing) is refused and
// the next source is asked for; one at the ceiling is copied and checked.
TEST(InstallerSources, ASourceBeyondTheCeilingIsNeverCopied) {
    struct Case {
        const char* name;
        std::uint64_t size;
        bool copied;
    };
    const Case cases[] = {
        {"300 MB", 300ull * 1024 * 1024, false},
        {"one byte over", static_cast<std::uint64_t>(MaxInstallerBytes) + 1, false},
        {"at the ceiling", static_cast<std::uint64_t>(MaxInstallerBytes), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerWorld t;
        t.windows.AddFileInFolders(InTemp, Bytes(1000, 8));
        t.windows.SetApparentSize(InTemp, c.size);
        t.Answer({mb::IdNo, mb::IdNo, mb::IdNo});
        t.form.rUtlClick();
        const std::vector<std::string> next = {CdQuestion, DownloadQuestion};
        std::vector<std::string> expected = next;
        if (c.copied) expected.insert(expected.begin(), UnknownQuestion(InTemp));
        EXPECT_EQ(t.Questions(), expected);
        const bool held = std::any_of(t.windows.calls.begin(), t.windows.calls.end(),
                                      [](const std::string& call) { return call.starts_with("Hold "); });
        EXPECT_EQ(held, c.copied);
        EXPECT_FALSE(t.windows.FileContents(Partial));
        EXPECT_TRUE(t.windows.startedPrograms.empty());
    }
}

// A disc's installer lies near its root; an image a user mounted can be any
// tree. The search goes eight folders deep and gives each drive 30 seconds;
// the next drive still gets its own.
TEST(InstallerSources, TheCdSearchIsBoundedInDepthAndTime) {
    struct Case {
        const char* name;
        std::string onD;           // the installer's place on D:
        unsigned listingMs;        // what one folder listing costs
        std::size_t wideFolders;   // folders beside each other at D:'s root, searched before it
        bool foundOnD;
    };
    const Case cases[] = {
        {"eight deep", "D:\\1\\2\\3\\4\\5\\6\\7\\8\\firebird-2.5.1.exe", 0, 0, true},
        {"nine deep", "D:\\1\\2\\3\\4\\5\\6\\7\\8\\9\\firebird-2.5.1.exe", 0, 0, false},
        {"quick listings", "D:\\zz\\firebird-2.5.1.exe", 100, 200, true},
        {"slow listings", "D:\\zz\\firebird-2.5.1.exe", 1000, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerWorld t;
        t.windows.driveTypes = {{'D', 5}, {'E', 5}};
        t.windows.AddFileInFolders(c.onD, t.installer);
        for (std::size_t i = 0; i < c.wideFolders; ++i)
            t.windows.AddDirectory("D:\\f" + std::to_string(1000 + i));
        if (c.listingMs) t.windows.slowCalls["List"] = c.listingMs;
        const std::string onE = "E:\\firebird-2.5.1.exe";
        t.windows.AddFileInFolders(onE, t.installer);
        t.Answer({mb::IdYes});
        const std::uint64_t begun = t.windows.MonotonicMilliseconds();
        t.form.rUtlClick();
        ASSERT_EQ(t.windows.startedPrograms.size(), 1u);
        const bool copiedFromD = std::any_of(t.windows.calls.begin(), t.windows.calls.end(), [&](const std::string& call) {
            return call.starts_with("CopyToNewFile " + c.onD);
        });
        EXPECT_EQ(copiedFromD, c.foundOnD);
        // D:'s search ends within its bound and one more listing.
        if (!c.foundOnD) {
            EXPECT_LE(t.windows.MonotonicMilliseconds() - begun, 30'000u + c.listingMs);
        }
    }
}
}  // namespace
