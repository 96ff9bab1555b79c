#pragma once
// What the installer's Win32 tests share: the loopback proxy started by the
// ctest fixture http_proxy, the proxy values of the current user, and a
// platform made of the real parts with scripted message boxes.
#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace installertest {

// The proxy's folder as Windows sees it, and its port.
std::wstring ProxyFolder();
int ProxyPort();
void SetProxyFile(const std::wstring& name, const std::string& content);
void RemoveProxyFile(const std::wstring& name);
std::string ReadWholeFile(const std::wstring& path);
std::vector<std::string> ProxyRequests();  // each request's head, in order

// One value of HKCU\...\Internet Settings for one test, put back afterwards.
class ScopedInternetSetting {
public:
    explicit ScopedInternetSetting(std::wstring valueName);
    ~ScopedInternetSetting();
    ScopedInternetSetting(const ScopedInternetSetting&) = delete;
    ScopedInternetSetting& operator=(const ScopedInternetSetting&) = delete;
    void SetString(const std::wstring& text);
    void SetDword(DWORD value);
    void Remove();

private:
    std::wstring name_;
    std::optional<DWORD> oldType_;
    std::vector<BYTE> oldData_;
};

// The real Windows behind the seam, except for the message boxes (answered
// from a script), the progress window (recorded) and the firewall (off).
class InstallerPlatform {
public:
    InstallerPlatform();
    ~InstallerPlatform();
    Platform& platform();
    std::deque<int>& answers();
    std::vector<std::string>& questions();
    std::vector<int>& positions();
    int& unknownProgress();
    bool& waitingShown();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace installertest
