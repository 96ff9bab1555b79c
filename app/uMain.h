#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/client_library.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/diagnosis_reader.h"
#include "firewall/firewall_port.h"
#include "app/form_message_boxes.h"
#include "app/form_waiting_window.h"
#include "app/main_button_plan.h"
#include "server/port_listener_watch.h"
#include "app/server_switch.h"
#include "server/udf_library_writer.h"
#include "installer/installer_acquisition.h"
#include "platform/platform.h"
#include "server/uInfo.h"
#include "view/application_error.h"
#include "view/controls.h"

// The main window's state and handlers, with no window behind it: the view
// forwards events here and shows what the handlers leave in the controls.
// What the handlers change on the workstation is done by the operations it
// holds (the switch, the client library copy, the firewall port, the UDF
// libraries, the installer); the handlers ask, lock and refresh around them.
// The main button decides nothing itself: it carries out the plan its last
// diagnosis gives (app/main_button_plan.h).
class TfrmMain {
public:
    explicit TfrmMain(Platform& platform);
    ~TfrmMain();
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    std::string Caption = "Ustawnik - Firebird (1.0002)";

    TGroupBox GroupBox1;
    TLabel Label1;
    TComboBox cbSerwer;
    TGroupBox GroupBox2;
    TLabel lgds32;
    TGroupBox GroupBox3;
    TLabel Label2;
    TLabel Label3;
    TLabel lIB;
    TLabel lFB;
    TButton Button1;
    TButton btnZatwierdz;
    TLabel Label4;
    TDirectoryEdit edPath;
    TUrlLabel rUtl;
    TGroupBox gbZapora;
    TLabel lZapora;
    TLabel lZaporaInfo;
    TButton btnPort;
    TLabel lIBVersion;
    TLabel lFBVersion;
    TButton btnFind;
    TButton btnCopy;
    TLabel lKom;
    TMemo mKomunikaty;
    TLabel Label6;
    TTimer Timer;
    TLabel Label5;
    TComboBox cbIP;

    // Set when the window is to close (the rights check failed, "Zamknij").
    bool CloseRequested = false;

    // Called before every message box of the form's handlers: the view shows
    // the controls' state then, so the box sees the steps before it.
    std::function<void()> OnBeforeMessageBox;
    // Called after every completed diagnosis, with the verdict and findings
    // in lKom and mKomunikaty (the action log follows the verdict).
    std::function<void()> OnStatusRefreshed;

    // The application's error box for an error that escaped a handler. The box
    // of a failed diagnosis counts as part of it: no new pass starts from a
    // timer tick or from leaving edPath while it is open.
    void ShowHandlerError(const std::exception& error);
    // A diagnosis pass, or the error box of a failed one, is under way.
    bool DiagnosisOpen() const { return FOpenDiagnoses > 0; }

    // One of the program's own modal windows (the scan dialog, the folder
    // chooser) opens or closes over this window. The timer's diagnosis waits
    // while one is open; a tick that came meanwhile runs once when the last
    // one closes.
    void ModalWindowOpened();
    void ModalWindowClosed();
    bool ModalWindowOpen() const { return FOpenModalWindows > 0; }
    // An action's progress window is shown (a switch, a download): the
    // timer's diagnosis waits for the action to end.
    bool ActionUnderWay() const { return waiting_.Shown(); }
    // The view calls this after every handler it ran: a tick held back
    // during an action runs once, when the action has ended.
    void HandlerEnded();

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void FormKeyDown(std::uint16_t Key, TShiftState Shift);
    void Button1Click();
    void cbSerwerChange();
    void edPathExit();
    void TimerTimer();

    void RefreshStatus();
    // The installer link, as one of the actions that change the workstation.
    void rUtlClick();
    // Raises InstallerError when the registry's Firebird is a 3.0+ server.
    void RefuseInstallerOverNewerServer();
    // The plan of the last diagnosis, carried out.
    void btnZatwierdzClick();
    void btnCopyClick();
    void btnPortClick();
    void btnFindClick();

    // The switch to the server cbSerwer names, in the folder edPath names,
    // then the client library fixed when it does not match the server.
    bool SwitchServer(bool CreateServices);

    // The installer's acquisition as the link runs it: the run that holds
    // the window sets the digest, the installer's switches and what is
    // answered when the CD is asked for.
    InstallerAcquisition& Installer() { return installer_; }
    // Nobody answers the steps of the main button: the installer is obtained
    // and checked before anything is switched away from InterBase, so a run
    // that finds none leaves the workstation as it was.
    bool InstallerBeforeSwitch = false;

    // Held while an action changes the workstation (the window's buttons and
    // link, -AUTO, -SILENT): one copy of the program at a time changes it.
    // Where another copy holds the machine's lock, the box says so and the
    // scope is false; nested scopes share the one lock.
    class ChangeScope {
    public:
        explicit ChangeScope(TfrmMain& form);
        ~ChangeScope();
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;
        explicit operator bool() const { return taken_; }

    private:
        TfrmMain& form_;
        bool taken_ = false;
        int exceptionsAtStart_;
    };

    // The last diagnosis that ran to its end (none before the first): what
    // the window shows, and what the report, the log and the exit codes read.
    const std::optional<Diagnosis>& LastDiagnosis() const { return FLastDiagnosis; }
    bool LastVerdictOk() const { return FLastDiagnosis && FLastDiagnosis->verdict == Verdict::Ok; }

    bool RepairMode() const { return FRepairMode; }
    TSerwerInfo* SerwerInfo() const { return FSerwerInfo.get(); }

private:
    // Counts the diagnosis passes open on the stack; a pass that fails marks
    // its error as the diagnosis's until ShowHandlerError has shown it.
    class DiagnosisScope {
    public:
        explicit DiagnosisScope(TfrmMain& form);
        ~DiagnosisScope();
        DiagnosisScope(const DiagnosisScope&) = delete;
        DiagnosisScope& operator=(const DiagnosisScope&) = delete;

    private:
        TfrmMain& form_;
        int exceptionsAtStart_;
    };

    bool CheckAdminRights();
    // True when the Firebird client library matches the server in edPath.
    bool FirebirdClientMatches();
    // When the last diagnosis found a 3.0+ server that turns the 2.5 clients
    // away: asks, then opens it to them (the box says what was done or why not).
    void OfferServerToLegacyClients();
    // The switch to a Firebird that is not installed yet, and its installer.
    void SwitchAndInstall();
    // The facts of a diagnosis pass, read without showing them.
    DiagnosisFacts FactsNow();
    MainButtonPlan PlanForClick();

    void Diagnose();
    void ShowServers(const Diagnosis& d);
    void ShowVerdict(const Diagnosis& d);
    void ShowFirewall(const Diagnosis& d);
    void ClearPlaceholders();
    void ShowLocalAddresses();

    InstallerAcquisition installer_;
    FormMessageBoxes boxes_;
    FormWaitingWindow waiting_;

    // The caller's platform with boxes_ in front of its message boxes and
    // waiting_ in front of its progress window.
    Platform platform_;
    UdfLibraryWriter udfWriter_;
    FirewallPort firewallPort_;
    // These live from FormCreate to FormDestroy, as the servers' reading does.
    std::unique_ptr<TSerwerInfo> FSerwerInfo;
    std::unique_ptr<PortListenerWatch> FListenerWatch;
    std::unique_ptr<ServerAnswerWatch> FAnswerWatch;
    std::unique_ptr<DiagnosisReader> FReader;
    std::unique_ptr<ServerSwitch> FSwitch;
    std::unique_ptr<ClientLibraryCopy> FClientLibrary;
    std::optional<Diagnosis> FLastDiagnosis;
    bool FRepairMode = false;
    int FOpenDiagnoses = 0;
    bool FDiagnosisFailed = false;
    int FOpenModalWindows = 0;
    bool FTickHeldBack = false;
    std::unique_ptr<MachineLock> FChangeLock;
    int FChangeDepth = 0;
    // An action began, or one failed half-way, since the last diagnosis: the
    // workstation may no longer be as that diagnosis saw it.
    bool FChangedSinceDiagnosis = false;
};

// The machine-wide lock of the copies that change the workstation.
inline constexpr const char* ChangeLockName = "Ustawnik.Zmiany";
// The box of an action refused while another copy changes the workstation.
inline constexpr const char* AnotherCopyChanges =
    "Inna kopia programu zmienia teraz konfigurację tego komputera.\rSpróbuj ponownie, gdy zakończy pracę.";
