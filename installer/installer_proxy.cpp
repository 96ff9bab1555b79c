#include <algorithm>
#include <cctype>
#include <vector>

#include "common/letter_case.h"
#include "installer/installer.h"

namespace {
std::string Trimmed(const std::string& s) {
    const auto blank = [](unsigned char c) { return c <= 32; };
    auto first = std::find_if_not(s.begin(), s.end(), blank);
    auto last = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// Entries are separated by semicolons or blanks, as Windows writes and reads them.
std::vector<std::string> Entries(const std::string& list) {
    std::vector<std::string> entries;
    std::string current;
    for (char c : list + ";") {
        if (c == ';' || static_cast<unsigned char>(c) <= 32) {
            if (!current.empty()) entries.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return entries;
}

bool HostCharacter(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; }

// "host", "host:port", "[v6]:port", with an optional "http://" before it.
std::optional<ProxyAddress> Address(std::string text) {
    if (AsciiLowered(text.substr(0, 7)) == "http://") text.erase(0, 7);
    ProxyAddress address;
    std::string port;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close == 1) return std::nullopt;
        const std::string inside = text.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(),
                         [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }))
            return std::nullopt;
        address.host = text.substr(0, close + 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return std::nullopt;
        if (!rest.empty()) port = rest.substr(1);
        if (!rest.empty() && port.empty()) return std::nullopt;
    } else {
        const auto colon = text.find(':');
        address.host = text.substr(0, colon);
        if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), HostCharacter))
            return std::nullopt;
        if (colon != std::string::npos) {
            port = text.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
    }
    if (!port.empty()) {
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        const int value = std::stoi(port);
        if (value < 1 || value > 65535) return std::nullopt;
        address.port = value;
    }
    return address;
}
}  // namespace

std::optional<ProxyAddress> ProxyForHttp(const std::string& proxyServer) {
    std::optional<std::string> forHttp, forAll;
    for (const std::string& entry : Entries(Trimmed(proxyServer))) {
        const auto equals = entry.find('=');
        if (equals == std::string::npos) {
            if (!forAll) forAll = entry;
        } else if (AsciiLowered(entry.substr(0, equals)) == "http" && !forHttp) {
            forHttp = entry.substr(equals + 1);
        }
    }
    // An http= entry decides, usable or not; an entry for every protocol
    // serves when there is none.
    if (forHttp) return Address(*forHttp);
    if (forAll) return Address(*forAll);
    return std::nullopt;
}

namespace {
// "*" for any run of characters; the usual single backtrack, linear in practice.
bool Matches(const std::string& pattern, const std::string& text) {
    std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
}  // namespace

bool BypassesProxy(const std::string& bypassList, const std::string& host) {
    const std::string name = AsciiLowered(host);
    if (name.empty()) return false;
    for (std::string entry : Entries(bypassList)) {
        entry = AsciiLowered(entry);
        if (entry == "<local>") {
            if (name.find('.') == std::string::npos && name.find(':') == std::string::npos) return true;
            continue;
        }
        for (const char* scheme : {"http://", "https://"})
            if (entry.rfind(scheme, 0) == 0) entry.erase(0, std::string(scheme).size());
        if (Matches(entry, name)) return true;
    }
    return false;
}

std::string UrlHost(const std::string& url) {
    std::string rest = url;
    const auto scheme = rest.find("://");
    if (scheme != std::string::npos) rest.erase(0, scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = rest.rfind('@');
    if (at != std::string::npos) rest.erase(0, at + 1);
    if (!rest.empty() && rest[0] == '[') return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}
