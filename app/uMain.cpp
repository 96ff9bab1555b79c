#include "app/uMain.h"

#include <utility>

#include "app/system_text.h"
#include "firewall/u_WindowsFirewall.h"
#include "netscan/uQelFoNetScan.h"
#include "platform/errors.h"
#include "view/application_error.h"

// The maker's download server is a build setting (USTAWNIK_DOWNLOAD_HOST).
#ifndef USTAWNIK_DOWNLOAD_HOST
#define USTAWNIK_DOWNLOAD_HOST "download.invalid"
#endif

namespace {
constexpr std::uint16_t VK_N = 78;
}  // namespace

TfrmMain::TfrmMain(Platform& platform)
    : installer_(platform_, {[this] { return FRepairMode; }, [this] { return rUtl.URL; }, [this] { RefreshStatus(); }}),
      boxes_(platform.messages, OnBeforeMessageBox),
      waiting_(platform.waiting),
      platform_(platform.With(boxes_).With(waiting_)),
      udfWriter_(platform_.resources, platform_.files),
      firewallPort_(platform_.firewall, platform_.system) {
    GroupBox1.Caption = "Informacje o serwerach";
    Label1.Caption = "Wskaż serwer na którym chcesz pracować";
    Label1.Visible = false;
    cbSerwer.Items = {"InterBase", "FireBird"};
    cbSerwer.ItemIndex = 1;
    cbSerwer.Visible = false;
    GroupBox2.Caption = "Wersja pliku gds32.dll";
    lgds32.Caption = "lgds32";
    GroupBox3.Caption = "Komunikat";
    Label2.Caption = "InterBase";
    Label3.Caption = "FireBird";
    lIB.Caption = "lIB";
    lFB.Caption = "lFB";
    Button1.Caption = "Zamknij";
    btnZatwierdz.Caption = "Automatyczna konfiguracja serwera Firebird";
    Label4.Caption = "Ścieżka do katalogu serwera Firebird";
    edPath.DialogText = "Katalog serwera (bez podkatalogu bin)";
    rUtl.Caption = "Uruchom instalator serwera Firebird";
    rUtl.FontColor = clGreen;
    rUtl.URL = std::string("http://") + USTAWNIK_DOWNLOAD_HOST + "/_fb_files/firebird-2.5.1.exe";
    gbZapora.Caption = "Zapora systemu windows";
    lZapora.Caption = "lZapora";
    lZaporaInfo.Caption = "lZaporaInfo";
    btnPort.Caption = "Dodaj port";
    lIBVersion.Caption = "";
    lFBVersion.Caption = "";
    btnFind.Caption = "Znajdź serwer";
    btnCopy.Caption = "Kopiuj";
    btnCopy.Visible = false;  // until a diagnosis finds a reason to offer it
    lKom.Caption = "lKom";
    mKomunikaty.Lines = {"mKomunikaty"};
    Label6.Caption = "Opis";
    Label5.Caption = "Twój adres IP";
    FormCreate();
}

TfrmMain::~TfrmMain() { FormDestroy(); }

void TfrmMain::FormCreate() {
    FSerwerInfo = std::make_unique<TSerwerInfo>(platform_);
    FListenerWatch =
        std::make_unique<PortListenerWatch>(platform_.listeners, static_cast<std::uint16_t>(FirebirdPort));
    FAnswerWatch = std::make_unique<ServerAnswerWatch>(platform_.network);
    FReader = std::make_unique<DiagnosisReader>(platform_, *FSerwerInfo, *FListenerWatch, FAnswerWatch.get());
    FSwitch = std::make_unique<ServerSwitch>(platform_, *FSerwerInfo, *FListenerWatch);
    FClientLibrary = std::make_unique<ClientLibraryCopy>(platform_.files, platform_.messages, platform_.system, *FSerwerInfo);
}

void TfrmMain::FormDestroy() {
    FClientLibrary.reset();
    FSwitch.reset();
    FReader.reset();
    FAnswerWatch.reset();
    FListenerWatch.reset();
    FSerwerInfo.reset();
}

void TfrmMain::FormShow() {
    if (!CheckAdminRights()) {
        CloseRequested = true;
        return;
    }
    ClearPlaceholders();
    try {
        cbSerwerChange();
        RefreshStatus();
    } catch (...) {
        // The addresses do not depend on the diagnosis.
        ShowLocalAddresses();
        throw;
    }
    ShowLocalAddresses();
}

// A failed first diagnosis must not leave the designer's names on screen:
// an empty label says "not known yet", and the verdict is still not "OK".
void TfrmMain::ClearPlaceholders() {
    const std::pair<TLabel*, const char*> placeholders[] = {
        {&lIB, "lIB"}, {&lFB, "lFB"}, {&lgds32, "lgds32"}, {&lKom, "lKom"}, {&lZapora, "lZapora"},
        {&lZaporaInfo, "lZaporaInfo"}};
    for (const auto& [label, placeholder] : placeholders)
        if (label->Caption == placeholder) label->Caption.clear();
    if (mKomunikaty.Lines == std::vector<std::string>{"mKomunikaty"}) mKomunikaty.Lines.clear();
}

void TfrmMain::ShowLocalAddresses() {
    cbIP.Items = platform_.system.LocalHostAddresses();
    if (!cbIP.Items.empty()) cbIP.ItemIndex = 0;
}

void TfrmMain::FormKeyDown(std::uint16_t Key, TShiftState Shift) {
    if (Shift.Ctrl && !Shift.Shift && !Shift.Alt) FRepairMode = (Key == VK_N);
}

void TfrmMain::Button1Click() { CloseRequested = true; }

void TfrmMain::cbSerwerChange() {
    const DiagnosisScope scope(*this);
    if (cbSerwer.ItemIndex == 0)
        edPath.Text = FSerwerInfo->GetServerDirectory(skInterBase);
    else if (cbSerwer.ItemIndex == 1)
        edPath.Text = FSerwerInfo->GetServerDirectory(skFirebird);
    RefreshStatus();
}

// Skipped while another pass, or the error box of a failed one, is open: a
// tick inside that box would stack a new box on it every ten seconds.
void TfrmMain::edPathExit() {
    if (!DiagnosisOpen()) RefreshStatus();
}

// Inside a modal window of ours the diagnosis would put its boxes over that
// window (a path message over the folder chooser): the tick waits for it.
// Inside an action the windows are served at every step of its waits: a
// diagnosis there would judge a workstation half-way through a change.
void TfrmMain::TimerTimer() {
    if (ModalWindowOpen() || ActionUnderWay()) {
        FTickHeldBack = true;
        return;
    }
    FTickHeldBack = false;
    if (!DiagnosisOpen()) RefreshStatus();
}

void TfrmMain::ModalWindowOpened() { ++FOpenModalWindows; }

void TfrmMain::ModalWindowClosed() {
    if (FOpenModalWindows == 0 || --FOpenModalWindows > 0) return;
    if (!ActionUnderWay() && std::exchange(FTickHeldBack, false) && !DiagnosisOpen()) RefreshStatus();
}

void TfrmMain::HandlerEnded() {
    if (!FTickHeldBack || ModalWindowOpen() || ActionUnderWay() || DiagnosisOpen()) return;
    FTickHeldBack = false;
    RefreshStatus();
}

TfrmMain::DiagnosisScope::DiagnosisScope(TfrmMain& form)
    : form_(form), exceptionsAtStart_(std::uncaught_exceptions()) {
    if (form_.FOpenDiagnoses++ == 0) form_.FDiagnosisFailed = false;
}

TfrmMain::DiagnosisScope::~DiagnosisScope() {
    --form_.FOpenDiagnoses;
    if (std::uncaught_exceptions() > exceptionsAtStart_) form_.FDiagnosisFailed = true;
}

void TfrmMain::ShowHandlerError(const std::exception& error) {
    if (!std::exchange(FDiagnosisFailed, false)) {
        ShowApplicationError(platform_.messages, error);
        return;
    }
    const DiagnosisScope boxOfFailedPass(*this);
    ShowApplicationError(platform_.messages, error);
}

// The dialog only shows which computers accept the server's port; a pick
// is not used here.
void TfrmMain::btnFindClick() {
    std::string ip, name, server;
    ModalWindowOpened();
    try {
        ShowNetScan(platform_, 3050, ip, name, server, false);
    } catch (...) {
        // The dialog's error comes first; a held-back tick waits for the next.
        --FOpenModalWindows;
        throw;
    }
    ModalWindowClosed();
}

bool TfrmMain::CheckAdminRights() {
    if (!IsWinXPOrLater(platform_.system)) return true;
    try {
        platform_.services.OpenWithAllAccess();
        return true;
    } catch (const PlatformError& e) {
        platform_.messages.Show(
            TrimSystemMessage(e.what()) + "\rZaloguj się na konto z prawami ADMINISTRATORA.",
            "Błąd", mb::IconError);
        return false;
    }
}

// Taken at once or not at all: a copy that waited silently behind another
// would look hung to whoever started it.
TfrmMain::ChangeScope::ChangeScope(TfrmMain& form)
    : form_(form), exceptionsAtStart_(std::uncaught_exceptions()) {
    if (form_.FChangeDepth == 0) {
        form_.FChangeLock = form_.platform_.session.AcquireMachineLock(ChangeLockName, 0);
        if (!form_.FChangeLock) {
            form_.platform_.messages.Show(AnotherCopyChanges, "Uwaga", mb::IconWarning);
            return;
        }
    }
    ++form_.FChangeDepth;
    taken_ = true;
    form_.FChangedSinceDiagnosis = true;
}

TfrmMain::ChangeScope::~ChangeScope() {
    if (!taken_) return;
    // What it changed before it failed was not diagnosed.
    if (std::uncaught_exceptions() > exceptionsAtStart_) form_.FChangedSinceDiagnosis = true;
    if (--form_.FChangeDepth == 0) form_.FChangeLock.reset();
}
