#!/usr/bin/env bash
# Times -SUMMARY over a fleet of reports under Wine: start to exit of the real
# program, and the size of the page and the sheet it writes. The fleet is made
# from real reports (by default those the end-to-end test e2e_summary left)
# with changed names, times and findings. Runs in a copy of the build's test
# prefix with its session kept warm; the copy is removed afterwards.
#   tests/bench/summary_bench.sh BUILD_FOLDER [SOURCE_REPORTS] [COUNT] [RUNS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
source_reports=${2:-$build/e2e-summary/raporty}
count=${3:-5000}
runs=${4:-7}
here=$(cd "$(dirname "$0")" && pwd)
wine=${USTAWNIK_WINE:-/usr/lib/wine/wine64}
wineserver=${USTAWNIK_WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 WINEPREFIX
scratch=$(mktemp -d /tmp/summary-bench.XXXXXX)
WINEPREFIX=$scratch/prefix
keeper=
finish() {
    [ -n "$keeper" ] && kill "$keeper" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$scratch"
}
trap finish EXIT
dos_path() { printf 'Z:%s' "${1//\//\\}"; }

ls "$source_reports"/*.json >/dev/null 2>&1 ||
    { echo "no reports in $source_reports: run the e2e_summary test first, or name a folder" >&2; exit 1; }
python3 "$here/make_fleet_reports.py" "$source_reports" "$scratch/fleet" "$count"
cp -a "$build/wineprefix" "$WINEPREFIX"
# A warm session, as on a machine where Windows is already up.
setsid "$wine" "$build/fixtures/FBServer.EXE" -a -t 100000 >/dev/null 2>&1 </dev/null &
keeper=$!
sleep 3

folder=$(dos_path "$scratch/fleet")
times=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s.%N)
    code=0
    "$wine" "$build/Ustawnik.exe" "-SUMMARY=$folder" "-LOG=$(dos_path "$scratch/summary.log")" \
        >/dev/null 2>&1 </dev/null || code=$?
    times+=("$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')")
    [ "$code" -eq 2 ] || [ "$code" -eq 0 ] || { echo "-SUMMARY ended with $code" >&2; tail -n 3 "$scratch/summary.log" >&2; exit 1; }
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
echo "reports: $count ($(du -sh "$scratch/fleet" | cut -f1) on disk)"
echo "-SUMMARY start to exit, $runs runs: ${times[*]} s; median $median s"
echo "page: $(stat -c %s "$scratch/fleet/index.html") bytes; sheet: $(stat -c %s "$scratch/fleet/stanowiska.csv") bytes"
tail -n 2 "$scratch/summary.log" | tr -d '\r'
