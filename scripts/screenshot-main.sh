#!/usr/bin/env bash
# On the current (virtual) display: start the program, wait for its main
# window, photograph it, close it and wait for the program to end.
set -euo pipefail
build=$1
out=$2
wine=/usr/lib/wine/wine64
title="Ustawnik - Firebird (1.0002)"
log=$build/run-program.log

"$wine" "$build/Ustawnik.exe" >"$log" 2>&1 </dev/null &
program=$!
trap 'kill $program 2>/dev/null || true' EXIT
"$wine" "$build/wintool.exe" wait "$title" 60 >/dev/null 2>&1 </dev/null
sleep 1  # let the first diagnosis paint
window=$(xdotool search --name "^Ustawnik - Firebird" | head -n 1 || true)
if [ -n "$window" ]; then
    import -window "$window" "$out"
else
    import -window root "$out"
fi
"$wine" "$build/wintool.exe" close "$title" >/dev/null 2>&1 </dev/null
for _ in $(seq 1 100); do
    kill -0 $program 2>/dev/null || break
    sleep 0.1
done
wait $program
trap - EXIT
