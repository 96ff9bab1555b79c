#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/installer.h"
#include "platform/platform.h"

// The Firebird installer's acquisition, run from the installer link: the
// installer found in the current folder, the temporary folder or on a CD, or
// downloaded. Whatever its source, it is copied into a folder only
// administrators can write, checked there against the build's digest and
// started from there through the handle that holds it. The window that runs
// it gives the platform (with its own message boxes in front) and answers
// what the acquisition asks of it.
class InstallerAcquisition {
public:
    // What the acquisition asks of the window that runs it.
    struct Owner {
        std::function<bool()> repairMode;           // Ctrl+N: the installer's repair switches
        std::function<std::string()> installerUrl;  // the link's address, for the download
        std::function<void()> refreshStatus;        // the diagnosis after the link's work
    };

    // `platform` is only bound here, not used, so the window may hold this
    // part before it has finished assembling its platform.
    InstallerAcquisition(Platform& platform, Owner owner) : platform_(platform), owner_(std::move(owner)) {}
    InstallerAcquisition(const InstallerAcquisition&) = delete;
    InstallerAcquisition& operator=(const InstallerAcquisition&) = delete;

    void rUtlClick();
    // The installer from the first place that has one that may start (the
    // maker's file, or one a person accepted), held and checked but not
    // started; none when no place has one. The places are tried and asked
    // about as the link does.
    std::unique_ptr<HeldFile> ObtainInstaller();
    // Whether the CD search would find an installer on a CD-ROM drive.
    bool InstallerOnCd();
    void FindInstaller(const std::string& Dir, std::string& Found);
    void GetProxySettings(bool& Enabled, std::string& Host, std::int32_t& Port);
    void IdHTTPWorkBegin(TWorkMode AWorkMode, std::int64_t AWorkCountMax);
    void IdHTTPWork(TWorkMode AWorkMode, std::int64_t AWorkCount);
    // While a download waits for bytes: the windows are served and a cancel
    // on the progress window ends it (DownloadCancelled).
    void DownloadWaiting();
    // The system's temporary folder, with its trailing backslash.
    std::string GetTempDirectory();
    // The digest an installer must have to start unasked; the build's by default.
    std::string InstallerSha256 = ExpectedInstallerSha256();
    // The switches the installer gets when nobody is at the machine; empty:
    // the window's own.
    std::string UnattendedSwitches;
    // Who answers when the CD is asked for.
    enum class CdAnswer {
        Person,      // the question's box
        WhereFound,  // nobody is at the machine: Yes exactly where a CD-ROM drive holds the
                     // installer, and the question goes on record with that answer
    };
    CdAnswer cdAnswer = CdAnswer::Person;

    // The proxy a download goes through, and why.
    struct ProxyChoice {
        bool enabled = false;
        std::string host;
        std::int32_t port = 0;
        std::string note;  // for the action log
    };

private:
    // What became of one place the installer was looked for.
    enum class SourceOutcome { Found, Absent, Refused };
    struct SourceResult {
        SourceOutcome outcome = SourceOutcome::Absent;
        std::unique_ptr<HeldFile> held;  // when found
    };
    struct Obtained {
        std::unique_ptr<HeldFile> held;
        bool fromCurrentFolder = false;
    };

    std::string InstallerFolder();
    std::unique_ptr<HeldFile> HoldVerifiedInstaller(const std::string& path);
    Obtained Obtain();
    SourceResult CheckedCopy(const std::string& source);
    void RemoveLeftover(const std::string& path);
    bool CdChosen();
    SourceResult SearchCdDrives();
    bool ForEachInstallerOnCd(const std::function<bool(const std::string& found)>& take);
    bool CdSearchTimeUp();
    ProxyChoice ChooseProxy(const std::string& url);
    std::unique_ptr<HeldFile> DownloadInstaller();
    std::optional<std::vector<std::uint8_t>> FetchInstaller();
    std::unique_ptr<HeldFile> SaveVerifiedInstaller(const std::vector<std::uint8_t>& body,
                                                    const std::string& target);

    Platform& platform_;
    Owner owner_;
    std::int64_t FDownloadSize = 0;
    // When the search of the current CD drive gives up.
    std::optional<std::uint64_t> cdSearchEnds_;
    // The HTTP client's proxy, as the window stored it until a download sets it.
    std::string FProxyHost;
    std::int32_t FProxyPort = 3128;
};
