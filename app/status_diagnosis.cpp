#include "app/uMain.h"
#include "app/system_text.h"
#include "common/paths.h"
#include "common/uQelGlobals.h"

void TfrmMain::RefreshStatus() {
    const DiagnosisScope scope(*this);
    // A pass after the action stands for the tick held back during it.
    if (!ActionUnderWay() && !ModalWindowOpen()) FTickHeldBack = false;
    Diagnose();
    if (OnStatusRefreshed) OnStatusRefreshed();
}

// One complete diagnosis: the facts are read afresh, decided, and every label
// is rewritten from the answer, so a run that starts inside another handler's
// modal loop leaves the window consistent.
void TfrmMain::Diagnose() {
    const TSerwerInfo::OnePass pass(*FSerwerInfo);
    const Diagnosis d = Decide(FReader->Read(edPath.Text, cbSerwer.ItemIndex));
    ShowServers(d);
    // The verdict is shown only for a pass that has written what it had to:
    // when a library cannot be written, the last verdict stays.
    for (const UdfPayload& p : d.udfToWrite) udfWriter_.ExtractResourceToFile(p.resource, d.facts.udfFolder + p.file);
    ShowVerdict(d);
    FLastDiagnosis = d;
    FChangedSinceDiagnosis = false;
    ShowFirewall(d);
    if (d.pathMessage) platform_.messages.Show(d.pathMessage->text, "Błąd", mb::IconError);
}

void TfrmMain::ShowServers(const Diagnosis& d) {
    const DiagnosisFacts& f = d.facts;
    lFBVersion.Caption.clear();
    lIBVersion.Caption.clear();
    TLabel& versionLabel = f.selectedServer == 0 ? lIBVersion : lFBVersion;
    if (!f.selectedVersion.empty()) versionLabel.Caption = "Wersja: " + f.selectedVersion;

    btnCopy.Visible = !d.clientLibraryLoads() && f.firebird.run != ServerRun::NotRunning;
    cbSerwer.Enabled = d.clientLibraryLoads();
    edPath.Enabled = d.clientLibraryLoads();
    if (d.clientLibraryLoads()) {
        lgds32.Caption = f.clientLibraryVersion;
        lgds32.FontColor = !f.selectedVersion.empty() && f.selectedVersion != f.clientLibraryVersion ? clRed : clGreen;
    } else {
        lgds32.Caption = "brak pliku !!!";
        lgds32.FontColor = clRed;
    }
    const auto showServer = [&](TLabel& label, ServerRun run, int index) {
        const bool runs = run != ServerRun::NotRunning;
        label.Caption = runs ? "włączony" : "wyłączony";
        label.FontColor = !runs ? clGray : f.selectedServer == index ? clGreen : clRed;
    };
    showServer(lIB, f.interbase.run, 0);
    showServer(lFB, f.firebird.run, 1);
    edPath.FontColor = f.folderExists ? clWindowText : clRed;
    mKomunikaty.Lines.clear();
    for (std::size_t i = 0; i < d.findingsBeforeUdf; ++i) mKomunikaty.Lines.push_back(d.findings[i].text);
}

void TfrmMain::ShowVerdict(const Diagnosis& d) {
    mKomunikaty.Lines = d.FindingTexts();
    lKom.Caption = VerdictText(d.verdict);
    lKom.FontColor = d.verdict == Verdict::Ok ? clGreen : clRed;
}

void TfrmMain::ShowFirewall(const Diagnosis& d) {
    const FirewallFacts& firewall = d.facts.firewall;
    if (!firewall.supported) {
        lZapora.Caption = "niedostępna";
        lZaporaInfo.Caption = "";
        btnPort.Enabled = false;
        return;
    }
    if (!firewall.enabled || !firewall.port3050Open) {
        lZapora.Caption = "niedostępna";
        lZapora.FontColor = clWindowText;
        lZaporaInfo.Caption = OneLineSystemMessage(firewall.error);
        lZaporaInfo.FontColor = clWindowText;
        btnPort.Enabled = false;
        return;
    }
    const bool enabled = *firewall.enabled;
    lZapora.Caption = enabled ? "Aktywna" : "Wyłączona";
    lZapora.FontColor = enabled ? clGreen : clWindowText;
    if (*firewall.port3050Open) {
        lZaporaInfo.Caption = "Port 3050 jest otwarty.";
        lZaporaInfo.FontColor = clGreen;
        btnPort.Enabled = false;
    } else {
        lZaporaInfo.Caption = "Port 3050 jest blokowany.";
        lZaporaInfo.FontColor = d.facts.firebird.run != ServerRun::NotRunning ? clRed : clWindowText;
        btnPort.Enabled = enabled;
    }
    // With the firewall off the port's state does not matter.
    if (!enabled) lZaporaInfo.FontColor = clGray;
}
