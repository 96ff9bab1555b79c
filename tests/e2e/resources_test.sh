#!/usr/bin/env bash
# What the program's file says about itself, read by Windows: the version
# resource of the file's properties (Polish texts intact), the manifest that
# asks for an administrator, version 6 of the common controls, per-monitor DPI
# awareness and the Windows versions it was made for, and its own icon.
#   resources_test.sh WINTOOL.EXE USTAWNIK.EXE
set -euo pipefail
here=$(dirname "$0")
source "$here/e2e_lib.sh" "$1" "$2" e2e-resources

# The prefix maps the Linux root to drive Z:.
windows_path="Z:${ustawnik_exe//\//\\}"

wintool version "$windows_path" || fail "no version resource in $ustawnik_exe"
expected=$(printf '%s\n' \
    $'Translation\t0415 1200' \
    $'ProductName\tUstawnik' \
    $'FileDescription\tNarzędzie konfiguracji serwera Firebird' \
    $'FileVersion\t1.0.0.2' \
    $'ProductVersion\t1.0002')
[ "$(cat "$work/wintool.out")" = "$expected" ] ||
    fail "version resource differs: $(cat "$work/wintool.out")"

wintool manifest "$windows_path" || fail "no application manifest in $ustawnik_exe"
grep -q 'requestedExecutionLevel level="requireAdministrator"' "$work/wintool.out" ||
    fail "the manifest does not ask for an administrator"
grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$work/wintool.out" ||
    fail "the manifest does not ask for the common controls 6.0.0.0"
grep -q '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor<' \
    "$work/wintool.out" || fail "the manifest does not declare per-monitor DPI awareness"
grep -q '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm<' "$work/wintool.out" ||
    fail "the manifest has no dpiAware fallback"
[ "$(grep -c '<supportedOS Id=' "$work/wintool.out")" -eq 5 ] ||
    fail "the manifest does not name Vista, 7, 8, 8.1 and 10 as supported"

wintool fileicon "$windows_path" || fail "no icon in $ustawnik_exe"
[ "$(tr '\n' ' ' <"$work/wintool.out")" = "16 20 24 32 48 256 " ] ||
    fail "the file's icon has the sizes $(tr '\n' ' ' <"$work/wintool.out")"
echo "resources: all checks passed"
