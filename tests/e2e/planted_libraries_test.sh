#!/usr/bin/env bash
# Libraries planted where the loader used to look first are never loaded: the
# system libraries the program imports late, beside the program (a Downloads
# folder), and gds32.dll on PATH, which the findings name instead.
#   planted_libraries_test.sh WINTOOL.EXE USTAWNIK.EXE FIXTURES_DIR
# Wine takes its own system libraries first; WINEDLLOVERRIDES=NAME=n,b makes
# it take one beside the program first, as Windows does. Not version.dll:
# Wine's own user32.dll imports it, so every program under Wine loads a
# version.dll planted beside it before any of its code runs (Windows's
# user32.dll does not).
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-planted-libraries
fixtures=${3:?fixtures folder}
dos_path() { printf 'Z:%s' "${1//\//\\}"; }

late_imports=(iphlpapi winhttp bcrypt msimg32)
downloads=$work/Downloads
on_path=$work/tools
mkdir -p "$downloads" "$on_path"
cp "$ustawnik_exe" "$downloads/Ustawnik.exe"
for name in "${late_imports[@]}"; do cp "$fixtures/planted_library.dll" "$downloads/$name.dll"; done
cp "$fixtures/planted_library.dll" "$on_path/gds32.dll"
overrides="mscoree,mshtml=;$(IFS=,; echo "${late_imports[*]}")=n,b"

# run NAME PROGRAM ARGS...: markers in $work/NAME/, output in $work/NAME.out.
run() {
    local name=$1 program=$2
    shift 2
    mkdir -p "$work/$name"
    PLANTED_MARKER="$(dos_path "$work/$name")\\" WINEDLLOVERRIDES="$overrides" WINEPATH="$(dos_path "$on_path")" \
        timeout 120 "$wine" "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || true
}
loaded() { ls "$work/$1" | tr 'A-Z' 'a-z' | sort | tr '\n' ' '; }

# The control: a program that imports these libraries as programs usually do
# loads every one planted beside it.
cp "$fixtures/late_imports_probe.exe" "$downloads/probe.exe"
run control "$downloads/probe.exe"
[ "$(loaded control)" = "bcrypt.dll iphlpapi.dll msimg32.dll winhttp.dll " ] ||
    fail "the control did not load every planted library ($(loaded control)): the test would prove nothing"

run status "$downloads/Ustawnik.exe" -STATUS
[ -z "$(ls "$work/status")" ] || fail "the program loaded planted libraries: $(loaded status)"
grep -q '"verdict"' "$work/status.out" || fail "no report: $(cat "$work/status.err")"
named="$(dos_path "$on_path")\\gds32.dll"
# As the report writes it: every backslash doubled.
expected="Pominięto bibliotekę gds32.dll spoza katalogu systemowego: ${named//\\/\\\\}"
grep -qF "\"$expected\"" "$work/status.out" || fail "the findings do not name the gds32.dll on PATH: $(cat "$work/status.out")"
grep -qF '"Nie można wczytać biblioteki gds32.dll"' "$work/status.out" ||
    fail "the client library on PATH was taken: $(cat "$work/status.out")"
echo "planted libraries: none loaded, the gds32.dll on PATH named"
