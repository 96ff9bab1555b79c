#!/usr/bin/env bash
# On the current (virtual) display: start the program, wait for its main
# window, photograph it, close it and wait for the program to end.
#   screenshot-main.sh BUILD_FOLDER OUTPUT.png
set -euo pipefail
build=$1
out=$2
wine=/usr/lib/wine/wine64
wintool() { "$wine" "$build/tests/e2e/wintool.exe" "$@" >"$build/run-wintool.out" 2>&1 </dev/null; }
title="Ustawnik - Firebird (1.0002)"

"$wine" "$build/Ustawnik.exe" >"$build/run-program.log" 2>&1 </dev/null &
program=$!
trap 'kill $program 2>/dev/null || true' EXIT
wintool wait "$title" 60 || { echo "the main window did not appear" >&2; exit 1; }
sleep 1  # the first paint
wintool rect "$title"
read -r left top width height <"$build/run-wintool.out"
import -window root -crop "${width}x${height}+${left}+${top}" +repage "$out"
wintool close "$title"
for _ in $(seq 1 100); do
    kill -0 $program 2>/dev/null || break
    sleep 0.1
done
wait $program
trap - EXIT
