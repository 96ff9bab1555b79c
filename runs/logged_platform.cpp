#include "runs/logged_platform.h"

#include <exception>
#include <type_traits>

#include "runs/forwarding_held_file.h"
#include "installer/installer.h"
#include "view/questions.h"

namespace {
std::string Done(bool ok) { return ok ? "powiodło się" : "nie powiodło się"; }

std::string RootName(RootKey root) { return root == RootKey::LocalMachine ? "HKLM" : "HKCU"; }

// Counts the body's bytes on their way to the program's own sink.
class CountingSink final : public HttpBodySink {
public:
    explicit CountingSink(HttpBodySink& inner) : inner_(inner) {}
    void WorkBegin(std::int64_t announced) override { inner_.WorkBegin(announced); }
    void Work(const std::uint8_t* piece, std::size_t size, std::int64_t count) override {
        bytes = count;
        inner_.Work(piece, size, count);
    }
    void Waiting() override { inner_.Waiting(); }
    std::int64_t bytes = 0;

private:
    HttpBodySink& inner_;
};
}  // namespace

std::string AnswerName(int answer) {
    switch (answer) {
    case mb::IdOk: return "OK";
    case mb::IdYes: return "Tak";
    case mb::IdNo: return "Nie";
    default: return std::to_string(answer);
    }
}

LoggedPlatform::LoggedPlatform(const Platform& inner, ActionLog& log, std::string expectedDigest)
    : inner_(inner), log_(log), expectedDigest_(std::move(expectedDigest)), platform_(Platform::Of(*this, inner_)) {}

// A change that raises is logged with the error's text, and the error goes on
// to the program as before.
template <typename Call>
auto LoggedPlatform::Logged(const std::string& what, Call&& call) -> decltype(call()) {
    try {
        if constexpr (std::is_same_v<decltype(call()), bool>) {
            const bool ok = call();
            log_.Write(what + ": " + Done(ok));
            return ok;
        } else {
            call();
            log_.Write(what + ": " + Done(true));
        }
    } catch (const std::exception& e) {
        log_.Write(what + ": błąd: " + e.what());
        throw;
    }
}

std::optional<ServiceStatus> LoggedPlatform::QueryStatus(const std::string& serviceName) {
    return inner_.services.QueryStatus(serviceName);
}
void LoggedPlatform::OpenWithAllAccess() { inner_.services.OpenWithAllAccess(); }
void LoggedPlatform::Create(const ServiceDefinition& d) {
    Logged("Utworzenie usługi " + d.name + " (" + d.commandLine + ", start " + std::to_string(d.startType) +
                      ")",
           [&] { inner_.services.Create(d); });
}
bool LoggedPlatform::Delete(const std::string& serviceName) {
    return Logged("Usunięcie usługi " + serviceName, [&] { return inner_.services.Delete(serviceName); });
}
void LoggedPlatform::Start(const std::string& serviceName) {
    Logged("Uruchomienie usługi " + serviceName, [&] { inner_.services.Start(serviceName); });
}
bool LoggedPlatform::RequestStop(const std::string& serviceName) {
    return Logged("Zatrzymanie usługi " + serviceName, [&] { return inner_.services.RequestStop(serviceName); });
}
bool LoggedPlatform::IsRegistered(const std::string& serviceName) {
    return inner_.services.IsRegistered(serviceName);
}
bool LoggedPlatform::IsMarkedForDeletion(const std::string& serviceName) {
    return inner_.services.IsMarkedForDeletion(serviceName);
}

std::optional<std::string> LoggedPlatform::ReadString(RootKey root, const std::string& key,
                                                      const std::string& valueName) {
    return inner_.registry.ReadString(root, key, valueName);
}
bool LoggedPlatform::KeyExists(RootKey root, const std::string& key) { return inner_.registry.KeyExists(root, key); }
void LoggedPlatform::WriteString(RootKey root, const std::string& key, const std::string& valueName,
                                 const std::string& value) {
    Logged("Zapis w rejestrze " + RootName(root) + "\\" + key + " " + valueName + " = \"" + value + "\"",
           [&] { inner_.registry.WriteString(root, key, valueName, value); });
}
std::optional<std::vector<std::uint8_t>> LoggedPlatform::ReadRawValue(RootKey root, const std::string& key,
                                                                      const std::string& valueName,
                                                                      std::size_t bufferSize) {
    return inner_.registry.ReadRawValue(root, key, valueName, bufferSize);
}

bool LoggedPlatform::FileExists(const std::string& path) { return inner_.files.FileExists(path); }
bool LoggedPlatform::DirectoryExists(const std::string& path) { return inner_.files.DirectoryExists(path); }
bool LoggedPlatform::OpenExclusiveFails(const std::string& path) { return inner_.files.OpenExclusiveFails(path); }
FileWriters LoggedPlatform::Writers(const std::string& path) { return inner_.files.Writers(path); }
bool LoggedPlatform::CopyFileOver(const std::string& from, const std::string& to) {
    return Logged("Kopiowanie pliku " + from + " do " + to, [&] { return inner_.files.CopyFileOver(from, to); });
}
bool LoggedPlatform::RenameFile(const std::string& from, const std::string& to) {
    return Logged("Przeniesienie pliku " + from + " do " + to, [&] { return inner_.files.RenameFile(from, to); });
}
void LoggedPlatform::WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    Logged("Zapis pliku " + path + " (" + std::to_string(bytes.size()) + " B)",
           [&] { inner_.files.WriteWholeFile(path, bytes); });
}
void LoggedPlatform::CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    Logged("Zapis nowego pliku " + path + " (" + std::to_string(bytes.size()) + " B)",
           [&] { inner_.files.CreateNewFile(path, bytes); });
}
void LoggedPlatform::RenameOver(const std::string& from, const std::string& to) {
    Logged("Zmiana nazwy pliku " + from + " na " + to, [&] { inner_.files.RenameOver(from, to); });
}
void LoggedPlatform::RemoveFile(const std::string& path) {
    Logged("Usunięcie pliku " + path, [&] { inner_.files.RemoveFile(path); });
}
void LoggedPlatform::RemoveLeftoverFile(const std::string& path) {
    Logged("Usunięcie pozostałego pliku " + path, [&] { inner_.files.RemoveLeftoverFile(path); });
}
std::string LoggedPlatform::CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t maxBytes) {
    std::string digest;
    Logged("Kopiowanie pliku " + from + " do " + to, [&] { digest = inner_.files.CopyToNewFile(from, to, maxBytes); });
    return digest;
}
bool LoggedPlatform::RenameDirectory(const std::string& from, const std::string& to) {
    return Logged("Przeniesienie folderu " + from + " do " + to,
                  [&] { return inner_.files.RenameDirectory(from, to); });
}

std::string LoggedPlatform::FullLongPath(const std::string& path) { return inner_.files.FullLongPath(path); }
FileStart LoggedPlatform::ReadFileStart(const std::string& path, std::size_t maxBytes) {
    return inner_.files.ReadFileStart(path, maxBytes);
}

std::int16_t LoggedPlatform::FirewallEnabledFlag() { return inner_.firewall.FirewallEnabledFlag(); }
void LoggedPlatform::VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) {
    inner_.firewall.VisitGloballyOpenPorts(visit);
}
void LoggedPlatform::AddGloballyOpenPort(const NewFirewallPort& e) {
    Logged("Dodanie portu zapory " + std::string(e.Protocol == 6 ? "TCP" : "protokół " + std::to_string(e.Protocol)) +
               " " + std::to_string(e.Port) + " \"" + e.Name + "\"",
           [&] { inner_.firewall.AddGloballyOpenPort(e); });
}

int LoggedPlatform::Show(const std::string& text, const std::string& caption, unsigned flags) {
    const int answer = inner_.messages.Show(text, caption, flags);
    log_.Write("Komunikat \"" + caption + "\": \"" + text + "\", odpowiedź: " + AnswerName(answer));
    return answer;
}

// The question's name goes last, so a reader of the log finds the same text
// at the same place as for every other box.
int LoggedPlatform::Ask(Question question, const std::string& text, const std::string& caption, unsigned flags) {
    const int answer = inner_.messages.Ask(question, text, caption, flags);
    LogQuestion(question, text, caption, answer);
    return answer;
}

// Logged as any question asked: a reader of the log sees the same line
// whoever gave the answer.
void LoggedPlatform::Answered(Question question, const std::string& text, const std::string& caption, unsigned flags,
                              int answer) {
    inner_.messages.Answered(question, text, caption, flags, answer);
    LogQuestion(question, text, caption, answer);
}

void LoggedPlatform::LogQuestion(Question question, const std::string& text, const std::string& caption, int answer) {
    log_.Write("Komunikat \"" + caption + "\": \"" + text + "\", odpowiedź: " + AnswerName(answer) + " (pytanie " +
               EntryOf(question).name + ")");
}

// Written before the start: the unattended way waits for the installer,
// and its end is logged in between.
void LoggedPlatform::LogInstallerStart(const std::string& file, const std::string& parameters) {
    log_.Write("Uruchomienie instalatora " + file + " z przełącznikami \"" + parameters + "\"");
}

// The installer checked and started through one held handle: its digest's
// verdict and its start are logged as those of a file started by name.
class LoggedPlatform::LoggedHeldFile final : public ForwardingHeldFile {
public:
    LoggedHeldFile(LoggedPlatform& owner, std::unique_ptr<HeldFile> inner, const std::string& path)
        : ForwardingHeldFile(std::move(inner), path), owner_(owner) {}
    std::string Sha256() override {
        const std::string digest = ForwardingHeldFile::Sha256();
        owner_.LogDigest(Path(), digest);
        return digest;
    }
    void RenameTo(const std::string& path) override {
        const std::string from = Path();
        owner_.Logged("Zmiana nazwy pliku " + from + " na " + path, [&] { ForwardingHeldFile::RenameTo(path); });
    }
    std::unique_ptr<RunningProgram> Start(const std::string& parameters) override {
        owner_.LogInstallerStart(Path(), parameters);
        try {
            return ForwardingHeldFile::Start(parameters);
        } catch (const std::exception& e) {
            owner_.log_.Write("Uruchomienie instalatora " + Path() + ": błąd: " + e.what());
            throw;
        }
    }

private:
    LoggedPlatform& owner_;
};

std::unique_ptr<HeldFile> LoggedPlatform::Hold(const std::string& path) {
    return std::make_unique<LoggedHeldFile>(*this, inner_.hashing.Hold(path), path);
}

void LoggedPlatform::Get(const HttpGetRequest& request, HttpBodySink& sink) {
    if (!request.proxyNote.empty()) log_.Write("Pobieranie " + request.url + ": " + request.proxyNote);
    CountingSink counting(sink);
    try {
        inner_.http.Get(request, counting);
    } catch (const std::exception& e) {
        log_.Write("Pobieranie " + request.url + " po " + std::to_string(counting.bytes) + " B: błąd: " + e.what());
        throw;
    }
    log_.Write("Pobrano " + request.url + ": " + std::to_string(counting.bytes) + " B");
}

std::optional<std::string> LoggedPlatform::MachineProxy() { return inner_.http.MachineProxy(); }
UserProxyConfig LoggedPlatform::UserProxy() { return inner_.http.UserProxy(); }
AutomaticProxy LoggedPlatform::ProxyForUrl(const std::string& url, bool detect, const std::string& scriptUrl) {
    return inner_.http.ProxyForUrl(url, detect, scriptUrl);
}

void LoggedPlatform::LogDigest(const std::string& path, const std::string& digest) {
    const bool matches = SameDigest(digest, expectedDigest_);
    log_.Write("Suma SHA-256 pliku " + path + ": " + digest + (matches ? ", zgodna" : ", niezgodna") +
               " z sumą instalatora");
}

std::string LoggedPlatform::FileSha256(const std::string& path) {
    const std::string digest = inner_.hashing.FileSha256(path);
    LogDigest(path, digest);
    return digest;
}

bool LoggedPlatform::Launch(const std::string& commandLine) {
    return Logged("Uruchomienie programu " + commandLine, [&] { return inner_.processes.Launch(commandLine); });
}
