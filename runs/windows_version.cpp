#include "runs/windows_version.h"

#include <exception>

namespace {
const char* const CurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

std::string Value(Platform& platform, const char* name) {
    try {
        return platform.registry.ReadString(RootKey::LocalMachine, CurrentVersionKey, name).value_or("");
    } catch (const std::exception&) {
        return "";
    }
}
}  // namespace

// The product name alone does not tell Windows 11 from 10 (both say
// "Windows 10" there): the build number beside it does.
std::string WindowsVersionText(Platform& platform) {
    std::string numbers;
    try {
        const OsVersion v = platform.system.Version();
        if (v.major != 0)
            numbers = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build);
    } catch (const std::exception&) {
    }
    std::string name = Value(platform, "ProductName");
    const std::string release = Value(platform, "DisplayVersion");
    if (!name.empty() && !release.empty()) name += " " + release;
    if (name.empty()) return numbers;
    return numbers.empty() ? name : name + " (" + numbers + ")";
}
