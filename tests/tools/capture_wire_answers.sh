#!/usr/bin/env bash
# Records once what the real server answers to the program's connect
# requests, as the native tests' fixtures (tests/common/data): with the
# settings as installed (WireCrypt Required, AuthServer Srp), with
# WireCrypt = Enabled alone, and opened to 2.5 clients (WireCrypt = Enabled,
# AuthServer = Srp, Legacy_Auth). Each server runs on the loopback of a
# network namespace of its own, made and removed here. Needs root.
#   capture_wire_answers.sh WIRE_CAPTURE [FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
capture=$(realpath "$1")
out=$(realpath -m "${2:-$here/../common/data}")
[ "$(id -u)" -eq 0 ] || { echo "FAIL: network namespaces need root" >&2; exit 1; }
source "$here/../e2e/firebird_lib.sh"
scratch=$(mktemp -d /tmp/wirecap.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"
for setup in default:Required: enabled:Enabled: open:Enabled:Srp,Legacy_Auth; do
    IFS=: read -r name wirecrypt auth <<<"$setup"
    firebird_root "$scratch/$name" "$wirecrypt"
    [ -z "$auth" ] || echo "AuthServer = ${auth/,/, }" >>"$scratch/$name/root/firebird.conf"
    # One namespace per setting: its loopback only, gone with its last process.
    unshare -n bash -c '
        set -euo pipefail
        source "$1"
        ip link set lo up
        firebird_start "$2"
        firebird_wait 127.0.0.1
        "$3" capture 127.0.0.1 "$2"
        kill "$firebird_pid"; wait "$firebird_pid" 2>/dev/null || true' _ "$here/../e2e/firebird_lib.sh" "$scratch/$name" "$capture"
    for request in legacy generation login; do cp "$scratch/$name/$request.bin" "$out/fb30-$name-$request.bin"; done
done
ls -l "$out"
