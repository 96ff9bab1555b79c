#include "app/uMain.h"
#include "app/system_text.h"
#include "common/paths.h"
#include "common/uQelGlobals.h"
#include "firewall/u_WindowsFirewall.h"
#include "platform/errors.h"

namespace {
struct UdfPayload {
    const char* resource;
    const char* file;
};

// Temporary names tried beside a library before giving up on the write.
constexpr int TemporaryNameAttempts = 10;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

void TfrmMain::RefreshStatus() {
    const DiagnosisScope scope(*this);
    // A pass after the action stands for the tick held back during it.
    if (!ActionUnderWay() && !ModalWindowOpen()) FTickHeldBack = false;
    Diagnose();
    if (OnStatusRefreshed) OnStatusRefreshed();
}

// One complete diagnosis: every label is rewritten from fresh queries, so a run
// that starts inside another handler's modal loop leaves the window consistent.
void TfrmMain::Diagnose() {
    FileSystem& files = platform_.files;
    TSerwerInfo& info = *FSerwerInfo;
    const TSerwerInfo::OnePass pass(info);
    auto add = [this](const std::string& line) { mKomunikaty.Lines.push_back(line); };

    lFBVersion.Caption.clear();
    lIBVersion.Caption.clear();
    FPortListeners = {};
    const std::string D = edPath.Text;
    const std::string Dslash = WithTrailingBackslash(D);
    const bool classic = files.FileExists(Dslash + "bin\\" + "F" + "b_inet_server.exe");
    const std::string serverFile = classic ? "b_inet_server.exe" : "BServer.EXE";
    mKomunikaty.Lines.clear();
    const bool folderExists = files.DirectoryExists(D);

    const bool interBaseSelected = cbSerwer.ItemIndex == 0;
    TLabel& versionLabel = interBaseSelected ? lIBVersion : lFBVersion;
    const std::string V =
        info.GetFileVersionString(Dslash + "bin\\" + (interBaseSelected ? "I" : "F") + serverFile, true);
    if (!V.empty()) versionLabel.Caption = "Wersja: " + V;

    const std::string E = info.CheckClientLibrary();
    btnCopy.Visible = false;
    if (!E.empty()) {
        add(E);
        if (info.IsFirebirdRunning())
            btnCopy.Visible = true;
        else
            add("Należy zainstalować serwer Firebird");
        lgds32.Caption = "brak pliku !!!";
        lgds32.FontColor = clRed;
        cbSerwer.Enabled = false;
        edPath.Enabled = false;
    } else {
        cbSerwer.Enabled = true;
        edPath.Enabled = true;
        lgds32.Caption = info.GetFileVersionString(ClientLibraryName, true);
        lgds32.FontColor = clGreen;
        if (!V.empty() && V != lgds32.Caption) lgds32.FontColor = clRed;
    }
    if (const auto elsewhere = info.ClientLibraryOutsideSystemFolder())
        add("Pominięto bibliotekę gds32.dll spoza katalogu systemowego: " + *elsewhere);

    if (info.IsInterBaseRunning()) {
        lIB.Caption = "włączony";
        lIB.FontColor = cbSerwer.ItemIndex == 0 ? clGreen : clRed;
        if (info.IsMultiProcessor()) add("Na komputerze wieloprocesorowym/HT należy pracować na serwerze Firebird");
        if (folderExists) CheckClientVersion(skInterBase, "I", true);
    } else {
        lIB.Caption = "wyłączony";
        lIB.FontColor = clGray;
    }

    if (info.IsFirebirdRunning()) {
        lFB.Caption = "włączony";
        lFB.FontColor = cbSerwer.ItemIndex == 1 ? clGreen : clRed;
        if (folderExists) CheckClientVersion(skFirebird, "F", true);
    } else {
        lFB.Caption = "wyłączony";
        lFB.FontColor = clGray;
    }

    if (info.IsFirebirdRunning() && info.IsInterBaseRunning()) {
        add("Aktualnie działają jednocześnie InterBase i Firebird. Może to być przyczyną złego działania programów.");
        add("Naciśnij przycisk zatwierdź aby wyłączyć serwer Interbase.");
    }

    const std::string R = info.GetServerDirectory(skFirebird);
    const bool registryFolderExists = files.DirectoryExists(R);
    if (registryFolderExists && !info.IsFirebirdRunning())
        add("Serwer Firebird jest zainstalowany ale nie jest uruchomiony.");
    if (!registryFolderExists && !info.CheckClientLibrary().empty()) {
        add("Aktualnie serwer Firebird nie jest zainstalowany.");
        add("Należy zainstalować wersję \"Pełną\" lub \"Klient\".");
        add("Jeśli pracujesz na jednym komputerze zainstaluj serwer z domyślnymi ustawieniami.");
    }
    ReportPortHolders(info.FirebirdRunningAs(), info.IsInterBaseRunning());

    if (folderExists) {
        edPath.FontColor = clWindowText;
        const UdfPayload payloads[] = {{"ilva_udf", "ilva_udf.dll"}, {"welna_udf", "welna_udf.dll"}};
        for (const auto& p : payloads) {
            const std::string target = Dslash + "udf\\" + p.file;
            if (!files.FileExists(target)) ExtractResourceToFile(p.resource, target);
        }
        // The server's own library: reported, never written.
        if (!files.FileExists(Dslash + "udf\\ib_udf.dll")) add("Brak bibioteki UDF o nazwie ib_udf.dll");
        if (!files.FileExists(Dslash + "udf\\zbior.dll")) ExtractResourceToFile("zbior", Dslash + "udf\\zbior.dll");
    } else {
        edPath.FontColor = clRed;
    }

    if (!mKomunikaty.Lines.empty()) {
        lKom.Caption = "Problem z konfiguracją";
        lKom.FontColor = clRed;
    } else if (info.IsFirebirdRunning()) {
        add("Serwer Firebird jest uruchomiony i poprawnie skonfigurowany.");
        lKom.Caption = "OK";
        lKom.FontColor = clGreen;
    } else {
        if (info.CheckClientLibrary().empty() && !registryFolderExists) {
            add("Serwer Firebird nie jest zainstalowany.");
            add("Komputer może pracować jako \"Klient\".");
        }
        lKom.Caption = "Problem z konfiguracją";
        lKom.FontColor = clRed;
    }

    RefreshFirewall();
    ShowPathMessages(classic, folderExists);
}

void TfrmMain::RefreshFirewall() {
    if (!IsWinXPOrLater()) {
        lZapora.Caption = "niedostępna";
        lZaporaInfo.Caption = "";
        btnPort.Enabled = false;
        return;
    }
    try {
        ShowFirewallState();
    } catch (const PlatformError& e) {
        // Common on workstations where another product has taken over from the
        // system's firewall: a state to show at every pass, not an error box.
        ShowFirewallUnavailable(OneLineSystemMessage(e.what()));
    }
}

void TfrmMain::ShowFirewallUnavailable(const std::string& reason) {
    lZapora.Caption = "niedostępna";
    lZapora.FontColor = clWindowText;
    lZaporaInfo.Caption = reason;
    lZaporaInfo.FontColor = clWindowText;
    btnPort.Enabled = false;
}

void TfrmMain::ShowFirewallState() {
    const bool enabled = IsFirewallEnabled(platform_.firewall);
    if (enabled) {
        lZapora.Caption = "Aktywna";
        lZapora.FontColor = clGreen;
    } else {
        lZapora.Caption = "Wyłączona";
        lZapora.FontColor = clWindowText;
    }
    if (IsFirebirdPortOpen()) {
        lZaporaInfo.Caption = "Port 3050 jest otwarty.";
        lZaporaInfo.FontColor = clGreen;
        btnPort.Enabled = false;
    } else {
        lZaporaInfo.Caption = "Port 3050 jest blokowany.";
        lZaporaInfo.FontColor = FSerwerInfo->IsFirebirdRunning() ? clRed : clWindowText;
        btnPort.Enabled = enabled;
    }
    // With the firewall off the port's state does not matter.
    if (!enabled) lZaporaInfo.FontColor = clGray;
}

void TfrmMain::ShowPathMessages(bool classicServer, bool folderExists) {
    const std::string& D = edPath.Text;
    if (TrimChars(D, ControlCharsAndBlank()).empty()) return;
    FileSystem& files = platform_.files;
    const std::string server = WithTrailingBackslash(D) + "bin\\" + "F" + "BServer.EXE";
    if (folderExists) {
        if (!classicServer && !files.FileExists(server))
            platform_.messages.Show("Brak pliku:\r" + server, "Błąd", mb::IconError);
    } else if (FSerwerInfo->IsFirebirdRunning()) {
        platform_.messages.Show(
            "Domyślna ścieżka do katalogu serwera nie istnieje.\rZmień ścieżkę do katalogu serwera.", "Błąd",
            mb::IconError);
    }
}

// Written under a temporary name and renamed into place only when complete:
// later runs test only whether the library exists, so a half-written file
// under its own name would never be repaired.
void TfrmMain::ExtractResourceToFile(const std::string& ResName, const std::string& FileName) {
    const std::vector<std::uint8_t> bytes = platform_.resources.RawData(ResName);
    const std::string partial = FreeTemporaryName(FileName);
    try {
        platform_.files.WriteWholeFile(partial, bytes);
        platform_.files.RenameOver(partial, FileName);
    } catch (const PlatformError& e) {
        platform_.files.RemoveFile(partial);
        // The administrator has to act on the library, not on our temporary file.
        throw PlatformError(ReplaceAll(e.what(), partial, FileName), e.code());
    } catch (...) {
        platform_.files.RemoveFile(partial);
        throw;
    }
}

// A temporary file that an earlier failure left behind is removed, or passed
// by when it cannot be (read-only, held open), so it never blocks the write.
std::string TfrmMain::FreeTemporaryName(const std::string& FileName) {
    FileSystem& files = platform_.files;
    std::string name = FileName + ".tmp";
    for (int attempt = 1; attempt < TemporaryNameAttempts; ++attempt) {
        if (!files.FileExists(name)) return name;
        files.RemoveFile(name);
        if (!files.FileExists(name)) return name;
        name = FileName + "." + std::to_string(attempt) + ".tmp";
    }
    return name;
}
