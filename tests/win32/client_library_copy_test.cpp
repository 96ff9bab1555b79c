// The client library's comparison and copy, and the UDF payloads, with the real
// file system, version resources and the program's own resources.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/uMain.h"
#include "diagnosis/diagnosis_reader.h"
#include "server/client_library.h"
#include "server/udf_library_writer.h"
#include "platform/errors.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"
#include "app/win32/win32_platform.h"
#include "tests/win32/win32_test_support.h"

using namespace win32test;

namespace {
std::vector<std::uint8_t> Bytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Copy(const std::wstring& from, const std::wstring& to) {
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << Utf8(to);
}

std::wstring SystemFolderFile(const std::wstring& name) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system, length) + L"\\" + name;
}

struct ClientLibraryCopy : ::testing::Test {
    TempFolder temp;
    Win32Platform win32;
    TfrmMain form{win32.platform()};
    ::ClientLibraryCopy libraryCopy{win32.platform().files, win32.platform().messages, win32.platform().system,
                                    *form.SerwerInfo()};
    std::wstring server = temp.Path() + L"\\server";

    // The versions as the diagnosis and the switch compare them.
    std::optional<VersionPair> Versions(TServerKind kind, const std::string& letter) {
        PortListenerWatch listeners(win32.platform().listeners, 3050);
        return DiagnosisReader(win32.platform(), *form.SerwerInfo(), listeners)
            .ClientVersions(Narrow(server), kind, letter);
    }

    void SetUp() override {
        // The client library the program loads: the system folder's (every
        // Wine test holds the prefix's state while it runs).
        Copy(FixturePath(L"fixture_client.dll"), SystemFolderFile(L"gds32.dll"));
        // A copy elsewhere to replace.
        Copy(FixturePath(L"fixture_client.dll"), temp.Path() + L"\\gds32.dll");
        CreateDirectoryW(server.c_str(), nullptr);
        CreateDirectoryW((server + L"\\bin").c_str(), nullptr);
        Copy(FixturePath(L"FBServer.EXE"), server + L"\\bin\\FBServer.EXE");
        Copy(FixturePath(L"IBServer.EXE"), server + L"\\bin\\IBServer.EXE");
        // Any file with other bytes will do as the server's library.
        Copy(FixturePath(L"FBServer.EXE"), server + L"\\bin\\fbclient.dll");
        form.edPath.Text = Narrow(server);
        form.mKomunikaty.Lines.clear();
    }
    void TearDown() override { DeleteFileW(SystemFolderFile(L"gds32.dll").c_str()); }
};

TEST_F(ClientLibraryCopy, VersionsOfTheRealFilesAreCompared) {
    const auto firebird = Versions(skFirebird, "F");
    ASSERT_TRUE(firebird);
    EXPECT_EQ(firebird->server, firebird->library);
    // The InterBase stand-in reports 1.00.000, read as 6.0.2.0.
    const auto interbase = Versions(skInterBase, "I");
    ASSERT_TRUE(interbase);
    EXPECT_NE(interbase->server, interbase->library);
    const std::string line = ClientMismatchText(*interbase);
    EXPECT_EQ(line.rfind("Wykryto niezgodność wersji serwera (6.0.2.0) i biblioteki gds32.dll (2.5.1.26351) Programy", 0),
              0u)
        << line;
}

TEST_F(ClientLibraryCopy, LibraryHeldOpenIsMovedAsideAndReplaced) {
    const std::wstring target = temp.Path() + L"\\gds32.dll";
    temp.Create(L"gds32_v2.5.1.26351_1.dll");
    const auto old = Bytes(target);
    {
        unique_file held(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        ASSERT_TRUE(IsFileLocked(win32.platform().files, Narrow(target)));
        libraryCopy.CopyClientLibrary(Narrow(server) + "\\", Narrow(temp.Path()));
    }
    EXPECT_EQ(Bytes(temp.Path() + L"\\gds32_v2.5.1.26351_2.dll"), old);
    EXPECT_EQ(Bytes(target), Bytes(server + L"\\bin\\fbclient.dll"));
}

TEST_F(ClientLibraryCopy, LibraryNotInUseIsOverwrittenWithoutBackup) {
    const std::wstring target = temp.Path() + L"\\gds32.dll";
    libraryCopy.CopyClientLibrary(Narrow(server) + "\\", Narrow(temp.Path()) + "\\");
    EXPECT_EQ(Bytes(target), Bytes(server + L"\\bin\\fbclient.dll"));
    EXPECT_EQ(GetFileAttributesW((temp.Path() + L"\\gds32_v2.5.1.26351_1.dll").c_str()), INVALID_FILE_ATTRIBUTES);
}

struct UdfPayloads : ::testing::Test {
    TempFolder temp;
    Win32Platform win32;
    UdfLibraryWriter writer{win32.platform().resources, win32.platform().files};
};

TEST_F(UdfPayloads, ExtractedByteForByteFromTheProgramsResources) {
    for (const char* name : {"ilva_udf", "welna_udf", "zbior"}) {
        SCOPED_TRACE(name);
        const std::wstring file = temp.Path() + L"\\" + Widen(name) + L".dll";
        writer.ExtractResourceToFile(name, Narrow(file));
        const auto written = Bytes(file);
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, Bytes(WindowsPath(Widen(USTAWNIK_UDF_PAYLOAD_DIR) + L"/" + Widen(name) + L".dll")));
        EXPECT_EQ(GetFileAttributesW((file + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(UdfPayloads, ExistingFileIsReplacedAndAMissingFolderRaisesWithTheName) {
    const std::wstring file = temp.Create(L"zbior.dll", "old");
    writer.ExtractResourceToFile("ZBIOR", Narrow(file));
    EXPECT_GT(Bytes(file).size(), 3u);

    const std::string missing = Narrow(temp.Path()) + "\\udf\\zbior.dll";
    try {
        writer.ExtractResourceToFile("zbior", missing);
        FAIL() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_THROW(writer.ExtractResourceToFile("no_such_payload", Narrow(temp.Path()) + "\\x.dll"), PlatformError);
}

TEST_F(UdfPayloads, TheErrorNamesTheLibraryNotTheTemporaryFile) {
    const std::string library = Narrow(temp.Path()) + "\\udf\\ilva_udf.dll";
    try {
        writer.ExtractResourceToFile("ilva_udf", library);
        FAIL() << "no error";
    } catch (const PlatformError& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with("Nie można utworzyć pliku \"" + library + "\". ")) << text;
        EXPECT_EQ(text.find(".tmp"), std::string::npos) << text;
    }
}

TEST_F(UdfPayloads, StaleTemporaryFilesDoNotBlockTheWrite) {
    // One left read-only, one held open with no sharing by another program.
    const std::wstring readOnly = temp.Create(L"welna_udf.dll.tmp", "stale");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring held = temp.Create(L"zbior.dll.tmp", "stale");
    const unique_file holder(
        CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    for (const char* name : {"welna_udf", "zbior"}) {
        SCOPED_TRACE(name);
        const std::wstring file = temp.Path() + L"\\" + Widen(name) + L".dll";
        writer.ExtractResourceToFile(name, Narrow(file));
        EXPECT_EQ(Bytes(file), Bytes(WindowsPath(Widen(USTAWNIK_UDF_PAYLOAD_DIR) + L"/" + Widen(name) + L".dll")));
        EXPECT_EQ(GetFileAttributesW((file + L".1.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_NE(GetFileAttributesW(held.c_str()), INVALID_FILE_ATTRIBUTES);  // left to its holder
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}
}  // namespace
