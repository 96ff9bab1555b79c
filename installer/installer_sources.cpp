// Where a found installer is checked and started from: a folder of the
// machine's data that only administrators can write, so that neither the
// file nor anything planted beside it (a library the installer would load)
// can come from a user. Every source is copied there first.
#include "installer/installer_acquisition.h"

#include "platform/errors.h"
#include "view/questions.h"

namespace {
constexpr const char* DataFolderName = "Ustawnik";
constexpr const char* InstallerFolderName = "instalator";
}  // namespace

std::string InstallerAcquisition::InstallerFolder() {
    try {
        const std::string data = platform_.logFiles.CommonDataFolder() + "\\" + DataFolderName;
        platform_.logFiles.CreateProtectedFolder(data, ForeignFolder::KeepContents);
        const std::string folder = data + "\\" + InstallerFolderName;
        platform_.logFiles.CreateProtectedFolder(folder, ForeignFolder::RemoveContents);
        return folder;
    } catch (const PlatformError& e) {
        throw InstallerError(std::string("Nie można przygotować folderu instalatora serwera Firebird.\r") + e.what());
    }
}

// Only the maker's exact file is worth starting without a question; the file
// stays held from the check to the start, so nobody can put another program
// in its place in between.
std::unique_ptr<HeldFile> InstallerAcquisition::HoldVerifiedInstaller(const std::string& path) {
    if (InstallerSha256.empty() || !platform_.files.FileExists(path)) return nullptr;
    try {
        auto held = platform_.hashing.Hold(path);
        if (SameDigest(held->Sha256(), InstallerSha256)) return held;
    } catch (const PlatformError&) {
    }
    return nullptr;
}

// A leftover that stays would stand in the way of every later copy: say so
// rather than let each source look absent.
void InstallerAcquisition::RemoveLeftover(const std::string& path) {
    try {
        platform_.files.RemoveLeftoverFile(path);
    } catch (const PlatformError& e) {
        throw InstallerError("Nie można usunąć pliku pozostałego po kopiowaniu instalatora serwera Firebird.\r" +
                             std::string(e.what()));
    }
}

// The copy is made under a name no run starts, held, checked, and only then
// takes the installer's name. A copy that is not the maker's file is started
// only when somebody at the machine says so: the unattended way's fixed
// answer is No. A source that cannot be copied or read, or is far larger
// than any installer (a user can put anything in the temporary folder, and a
// mounted image reads as a CD), counts as absent. Only the bytes are copied,
// so a read-only source leaves no read-only copy behind; the digest is of
// the bytes as they were read from the source's one handle.
InstallerAcquisition::SourceResult InstallerAcquisition::CheckedCopy(const std::string& source) {
    const std::string target = InstallerFolder() + "\\" + InstallerFileName;
    const std::string partial = target + InstallerPartialSuffix;
    RemoveLeftover(partial);
    std::string digest;
    try {
        digest = platform_.files.CopyToNewFile(source, partial, MaxInstallerBytes);
    } catch (const PlatformError&) {
        return {};
    }
    std::unique_ptr<HeldFile> held;
    try {
        held = platform_.hashing.Hold(partial);
    } catch (const PlatformError&) {
        held.reset();
        RemoveLeftover(partial);
        return {};
    }
    if (!SameDigest(digest, InstallerSha256) &&
        Ask(platform_.messages,
            InstallerSha256.empty() ? Question::StartUncheckedInstaller : Question::StartUnknownInstaller,
            {source}) != mb::IdYes) {
        held.reset();
        RemoveLeftover(partial);
        return {SourceOutcome::Refused, nullptr};
    }
    try {
        held->RenameTo(target);
    } catch (const PlatformError& e) {
        held.reset();
        RemoveLeftover(partial);
        throw InstallerError("Nie można przygotować instalatora serwera Firebird do uruchomienia.\r" +
                             std::string(e.what()));
    }
    return {SourceOutcome::Found, std::move(held)};
}
