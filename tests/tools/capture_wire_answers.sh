#!/usr/bin/env bash
# Records once what the real server answers to the program's two connect
# requests, with each wire encryption setting, as the native tests' fixtures
# (tests/common/data). Each server runs on the loopback of a network
# namespace of its own, made and removed here. Needs root.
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
for setting in Enabled Required; do
    firebird_root "$scratch/$setting" "$setting"
    # One namespace per setting: its loopback only, gone with its last process.
    unshare -n bash -c '
        set -euo pipefail
        source "$1"
        ip link set lo up
        firebird_start "$2"
        firebird_wait 127.0.0.1
        "$3" capture 127.0.0.1 "$2"
        kill "$firebird_pid"; wait "$firebird_pid" 2>/dev/null || true' _ "$here/../e2e/firebird_lib.sh" "$scratch/$setting" "$capture"
    lower=$(echo "$setting" | tr A-Z a-z)
    cp "$scratch/$setting/legacy.bin" "$out/wirecrypt-$lower-legacy.bin"
    cp "$scratch/$setting/current.bin" "$out/wirecrypt-$lower-current.bin"
done
ls -l "$out"
