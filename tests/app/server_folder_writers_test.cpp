// A server folder that others than the administrators may change: its
// programs become SYSTEM's services and its client library the one every
// program loads. Neither is taken from it; the diagnosis names it. The access
// lists behind this cannot be shown under Wine, so they are simulated here.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/uMain.h"
#include "server/folder_writers.h"
#include "tests/app/switch_form.h"

using namespace workstation;

namespace {
const AccountName Administrators{"S-1-5-32-544", "BUILTIN\\Administratorzy"};
const AccountName LocalSystem{"S-1-5-18", "ZARZĄDZANIE NT\\SYSTEM"};
const AccountName TrustedInstaller{"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                                   "NT SERVICE\\TrustedInstaller"};
const AccountName AuthenticatedUsers{"S-1-5-11", "ZARZĄDZANIE NT\\Użytkownicy uwierzytelnieni"};
const AccountName Jan{"S-1-5-21-7-8-9-1001", "STANOWISKO\\jan"};
const std::string Bin = FirebirdDir + "\\Bin";

// The states a folder can be in, each with the first untrusted writer the
// check must name; empty: safe.
struct FolderState {
    const char* name;
    void (*arrange)(SimulatedWindows&);
    std::string path, account;
};
const FolderState States[] = {
    {"administrators, SYSTEM and TrustedInstaller only",
     [](SimulatedWindows& w) {
         for (const std::string& p : {FirebirdDir, Bin, Bin + "\\FBServer.EXE"})
             w.fileWriters[p] = {TrustedInstaller, Administrators, LocalSystem};
     },
     "", ""},
    {"owned by the account the program runs as",
     [](SimulatedWindows& w) { w.fileWriters[FirebirdDir] = {{w.programAccount, "STANOWISKO\\admin"}, LocalSystem}; },
     "", ""},
    {"inherited modify for authenticated users (C:\\Firebird)",
     [](SimulatedWindows& w) { w.fileWriters[FirebirdDir] = {Administrators, LocalSystem, AuthenticatedUsers}; },
     FirebirdDir, AuthenticatedUsers.name},
    {"a server program owned by a user",
     [](SimulatedWindows& w) { w.fileWriters[Bin + "\\FBServer.EXE"] = {Jan, Administrators}; },
     Bin + "\\FBServer.EXE", Jan.name},
    {"security that cannot be read",
     [](SimulatedWindows& w) { w.unreadableSecurity[Bin] = "Odmowa dostępu."; }, Bin,
     "nie można odczytać uprawnień: Nie można odczytać uprawnień \"" + Bin + "\". Odmowa dostępu."},
};

std::string FolderText(const FolderState& s) { return UntrustedFolderText(FirebirdDir, {s.path, s.account}); }

// The copy names the library's folder as its path spells it ("bin"); the
// file system matches either spelling.
std::string CopyText(const FolderState& s) {
    const auto spelled = [](std::string text) {
        for (std::size_t at; (at = text.find(Bin)) != std::string::npos;)
            text.replace(at, Bin.size(), FirebirdDir + "\\bin");
        return text;
    };
    return UntrustedFolderText(FirebirdDir, {spelled(s.path), spelled(s.account)});
}

TEST(ServerFolderWriters, OnlyAdministratorsSystemTrustedInstallerAndTheProgramAreTrusted) {
    for (const FolderState& s : States) {
        SCOPED_TRACE(s.name);
        SimulatedWindows w;
        InstallFirebird(w);
        s.arrange(w);
        const auto writer =
            FirstUntrustedWriter(w, ServerFolderPaths(FirebirdDir, {"FBGuard.EXE", "FBServer.EXE", "fbclient.dll"}));
        if (s.path.empty()) {
            EXPECT_FALSE(writer);
        } else {
            EXPECT_EQ(writer, (UntrustedWriter{s.path, s.account}));
        }
    }
    EXPECT_EQ(UntrustedFolderText(FirebirdDir + "\\", {FirebirdDir, AuthenticatedUsers.name}),
              "Folder serwera \"" + FirebirdDir + "\" mogą zmieniać nie tylko administratorzy (" + FirebirdDir +
                  ": ZARZĄDZANIE NT\\Użytkownicy uwierzytelnieni).\rUsługi serwera działają na koncie SYSTEM, więc "
                  "nie są tworzone na programach z takiego folderu, a biblioteka klienta nie jest z niego kopiowana "
                  "do folderu systemowego.\rNależy zainstalować serwer w folderze, który mogą zmieniać tylko "
                  "administratorzy (na przykład w Program Files), albo odebrać innym kontom prawo zapisu.");
}

// The switch refuses before anything changes: InterBase keeps running.
TEST(ServerFolderWriters, NoServicesAreMadeOnAFolderUsersCanChange) {
    for (const FolderState& s : States) {
        SCOPED_TRACE(s.name);
        SwitchForm t;
        InterBaseRunsFirebirdInstalled(t.windows);
        s.arrange(t.windows);
        t.Shown({mb::IdYes, mb::IdYes});
        const std::string error = t.SwitchError();
        if (s.path.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(t.Called("CreateService"));
        } else {
            EXPECT_EQ(error, FolderText(s) + "\rŻadna usługa nie została zatrzymana ani usunięta.");
            EXPECT_FALSE(t.Called("CreateService"));
            EXPECT_FALSE(t.Called("StopService") || t.Called("DeleteService"));
            EXPECT_EQ(t.windows.services[InterBaseServer].state, ServiceState::Running);
        }
    }
}

// Nor is its fbclient.dll copied into the system folder as gds32.dll; the
// diagnosis shows the same finding.
TEST(ServerFolderWriters, NoClientLibraryIsCopiedAndTheDiagnosisNamesTheFolder) {
    for (const FolderState& s : States) {
        SCOPED_TRACE(s.name);
        SimulatedWindows w;
        Platform p = w.platform();
        EmbedPayloads(w);
        InstallFirebird(w);
        w.AddFile(FirebirdDir + "\\bin\\fbclient.dll");
        s.arrange(w);
        TfrmMain f(p);
        f.FormShow();
        ASSERT_TRUE(f.LastDiagnosis());
        const auto& findings = f.LastDiagnosis()->findings;
        const auto finding = std::find_if(findings.begin(), findings.end(), [](const Finding& x) {
            return x.code == FindingCode::ServerFolderWritableByUsers;
        });
        w.shownBoxes.clear();
        f.edPath.Text = FirebirdDir;
        f.btnCopyClick();
        if (s.path.empty()) {
            EXPECT_EQ(finding, findings.end());
        } else {
            ASSERT_NE(finding, findings.end());
            EXPECT_EQ(finding->text, FolderText(s));
            EXPECT_EQ(FindingCodeName(finding->code), std::string("ServerFolderWritableByUsers"));
            EXPECT_EQ(f.LastDiagnosis()->verdict, Verdict::ConfigurationProblem);
        }
        // The copy takes only the folder, its Bin and fbclient.dll.
        if (s.path.empty() || s.path.ends_with(".EXE")) {
            EXPECT_TRUE(w.shownBoxes.empty());
            EXPECT_TRUE(w.FileExists("C:\\Windows\\system32\\gds32.dll"));
        } else {
            ASSERT_EQ(w.shownBoxes.size(), 1u);
            EXPECT_EQ(w.shownBoxes[0].text, CopyText(s));
            EXPECT_EQ(w.shownBoxes[0].caption, "Uwaga");
            EXPECT_FALSE(w.FileExists("C:\\Windows\\system32\\gds32.dll"));
        }
    }
}
}  // namespace
