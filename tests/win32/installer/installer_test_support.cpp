#include "tests/win32/installer/installer_test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/win32/win32_platform.h"
#include "tests/win32/win32_test_support.h"

namespace installertest {
namespace {
const wchar_t* const InternetSettings = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::wstring EnvironmentValue(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? buffer : L"";
}

class ScriptedBoxes final : public MessageBoxes {
public:
    int Show(const std::string& text, const std::string&, unsigned) override {
        questions.push_back(text);
        if (answers.empty()) return mb::IdNo;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<int> answers;
    std::vector<std::string> questions;
};

class RecordedWaiting final : public WaitingWindow {
public:
    void Show(const std::string&, bool) override { shown = true; }
    void SetProgress(int position) override { positions.push_back(position); }
    void SetProgressUnknown() override { ++unknown; }
    void Hide() override { shown = false; }
    bool shown = false;
    std::vector<int> positions;
    int unknown = 0;
};

class FirewallOff final : public Firewall {
public:
    std::int16_t FirewallEnabledFlag() override { return 0; }
    void VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>&) override {}
    void AddGloballyOpenPort(const NewFirewallPort&) override {}
};
}  // namespace

std::wstring ProxyFolder() { return win32test::WindowsPath(EnvironmentValue(L"USTAWNIK_HTTP_PROXY_DIR")); }

int ProxyPort() { return std::stoi(ReadWholeFile(ProxyFolder() + L"\\port")); }

std::string ReadWholeFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void SetProxyFile(const std::wstring& name, const std::string& content) {
    std::ofstream(std::filesystem::path(ProxyFolder() + L"\\" + name), std::ios::binary) << content;
}

void RemoveProxyFile(const std::wstring& name) { DeleteFileW((ProxyFolder() + L"\\" + name).c_str()); }

std::vector<std::string> ProxyRequests() {
    const std::string log = ReadWholeFile(ProxyFolder() + L"\\requests.log");
    std::vector<std::string> heads;
    std::size_t start = 0;
    for (std::size_t end; (end = log.find("\n\n", start)) != std::string::npos; start = end + 2)
        heads.push_back(log.substr(start, end - start));
    return heads;
}

ScopedInternetSetting::ScopedInternetSetting(std::wstring valueName) : name_(std::move(valueName)) {
    DWORD type = 0, size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, InternetSettings, name_.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     nullptr, &size) == ERROR_SUCCESS) {
        oldData_.resize(size);
        RegGetValueW(HKEY_CURRENT_USER, InternetSettings, name_.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     oldData_.data(), &size);
        oldData_.resize(size);
        oldType_ = type;
    }
}

ScopedInternetSetting::~ScopedInternetSetting() {
    if (oldType_)
        RegSetKeyValueW(HKEY_CURRENT_USER, InternetSettings, name_.c_str(), *oldType_, oldData_.data(),
                        static_cast<DWORD>(oldData_.size()));
    else
        Remove();
}

void ScopedInternetSetting::SetString(const std::wstring& text) {
    RegSetKeyValueW(HKEY_CURRENT_USER, InternetSettings, name_.c_str(), REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void ScopedInternetSetting::SetDword(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, InternetSettings, name_.c_str(), REG_DWORD, &value, sizeof value);
}

void ScopedInternetSetting::Remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, InternetSettings, name_.c_str()); }

struct InstallerPlatform::Parts {
    Win32Platform real;
    ScriptedBoxes messages;
    FirewallOff firewall;
    RecordedWaiting waiting;
    Platform platform = Platform::Of(messages, firewall, waiting, real.platform());
};

InstallerPlatform::InstallerPlatform() : parts_(std::make_unique<Parts>()) {}
InstallerPlatform::~InstallerPlatform() = default;
Platform& InstallerPlatform::platform() { return parts_->platform; }
std::deque<int>& InstallerPlatform::answers() { return parts_->messages.answers; }
std::vector<std::string>& InstallerPlatform::questions() { return parts_->messages.questions; }
std::vector<int>& InstallerPlatform::positions() { return parts_->waiting.positions; }
int& InstallerPlatform::unknownProgress() { return parts_->waiting.unknown; }
bool& InstallerPlatform::waitingShown() { return parts_->waiting.shown; }

}  // namespace installertest
