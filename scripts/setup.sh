#!/usr/bin/env bash
# Installs every Debian package the builds, tests and runs need. Quick when all is there.
# nlohmann's JSON library is the tests' reference for the program's own JSON reader and writer;
# chromium, headless, opens the fleet's page as a browser renders it.
# clang with libFuzzer fuzzes the reply parser; Samba's nmbd, nmblookup,
# nbtscan and nmap serve the scan tests, which run them only inside network
# namespaces of their own (the image's policy-rc.d keeps Samba's services from starting).
# firebird3.0-server is the real database server the scan's protocol test asks:
# started by hand only inside the test's namespaces, never as the host's service.
set -euo pipefail

packages=(
    cmake ninja-build g++ python3 file
    nlohmann-json3-dev chromium
    googletest libgtest-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine64
    xvfb xauth xdotool x11-utils imagemagick
    clang-14 libclang-rt-14-dev
    iproute2 samba samba-common-bin nbtscan nmap
    firebird3.0-server
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# The database server is the tests' to start, by hand inside their own
# namespaces: never the machine's service, also on a machine that boots with
# systemd (the package enables it).
if [ -e /etc/systemd/system/multi-user.target.wants/firebird3.0.service ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" rm -f /etc/systemd/system/multi-user.target.wants/firebird3.0.service
fi
