#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/installer.h"
#include "platform/platform.h"
#include "server/uInfo.h"

inline constexpr const char* ApplicationTitle = "Ustawnik";

// The main window's state and handlers, with no window behind it: the view
// forwards events here and shows what the handlers leave in the controls.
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

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void FormKeyDown(std::uint16_t Key, TShiftState Shift);
    void Button1Click();
    void cbSerwerChange();
    void edPathExit();
    void TimerTimer();

    void RefreshStatus();
    void btnZatwierdzClick();
    void btnCopyClick();
    void btnPortClick();
    void btnFindClick();
    void rUtlClick();

    bool SwitchServer(bool CreateServices);
    void RenameDirectoryAside(const std::string& Directory);
    void FindInstaller(const std::string& Dir, std::string& Found);
    void GetProxySettings(bool& Enabled, std::string& Host, std::int32_t& Port);
    void IdHTTPWorkBegin(TWorkMode AWorkMode, std::int64_t AWorkCountMax);
    void IdHTTPWork(TWorkMode AWorkMode, std::int64_t AWorkCount);
    // The digest a downloaded installer must have; the build's by default.
    std::string InstallerSha256 = ExpectedInstallerSha256();

    void ExtractResourceToFile(const std::string& ResName, const std::string& FileName);
    bool IsFirebirdPortOpen();
    bool CheckClientVersion(TServerKind Kind, const std::string& Letter, bool Report);
    void CopyClientLibrary(const std::string& ServerDir, const std::string& TargetDir);

    std::string AddTrailingBackslash(const std::string& S);
    std::string GetTempDirectory();
    std::string GetSystemDir();
    bool IsWinXPOrLater();
    bool CheckAdminRights();
    void FillLocalAddresses(std::vector<std::string>& Items);

    bool RepairMode() const { return FRepairMode; }
    TSerwerInfo* SerwerInfo() const { return FSerwerInfo.get(); }

private:
    std::string ServerExecutableName(const std::string& Letter);
    void RefreshFirewall();
    void ShowPathMessages(bool classicServer);
    bool ConfirmServerClose(const std::string& serverName);
    void SwitchServices(const std::string& Letter, bool CreateServices);
    void SwitchApplications(TServerKind Target);
    void MoveInterBaseAside();
    bool InstallerVerified(const std::string& path);
    void SearchCdDrives(const std::string& switches);
    void DownloadInstaller(const std::string& switches);
    std::vector<std::uint8_t> FetchInstaller();
    void SaveVerifiedInstaller(const std::vector<std::uint8_t>& body, const std::string& target);

    Platform& platform_;
    std::unique_ptr<TSerwerInfo> FSerwerInfo;
    std::int64_t FDownloadSize = 0;
    // The HTTP client's proxy, as the form stores it until a download sets it.
    std::string FProxyHost;
    std::int32_t FProxyPort = 3128;
    bool FRepairMode = false;
};

bool IsFileLocked(FileSystem& files, const std::string& FileName);
