#!/usr/bin/env bash
# Times -SUMMARY over a fleet of reports under Wine against a bare reader
# (bare_reader.exe: it lists the folder, then opens, reads and closes each
# file one after another), the two alternating in one run so that both see
# the same load; prints each one's median and their ratio, and the size of
# the page and the sheet. The fleet is made from real reports (by default
# those the end-to-end test e2e_summary left, else a built-in one) with
# changed names, times and findings. Runs in a copy of the build's test
# prefix with its session kept warm; the copy is removed afterwards.
# USTAWNIK_BENCH_PROGRAM names another Ustawnik.exe to time (one built for
# release, say) in place of the build folder's.
#   tests/bench/summary_bench.sh BUILD_FOLDER [SOURCE_REPORTS] [COUNT] [RUNS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
source_reports=${2:-$build/e2e-summary/raporty}
count=${3:-5000}
runs=${4:-9}
program=${USTAWNIK_BENCH_PROGRAM:-$build/Ustawnik.exe}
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
median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
timed() {  # timed COMMAND...: prints the seconds from start to exit
    local start code=0
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 </dev/null || code=$?
    awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'
    return "$code"
}

[ -d "$source_reports" ] || source_reports=
python3 "$here/make_fleet_reports.py" "${source_reports:--}" "$scratch/fleet" "$count"
mkdir -p "$scratch/out"
cp -a "$build/wineprefix" "$WINEPREFIX"
# A warm session, as on a machine where Windows is already up: a program
# that only sleeps keeps the prefix's services running between the runs (one
# that needs a display would end at once without one, and every run after it
# would pay for starting them again).
setsid "$wine" "$build/tests/fixtures/keepwarm.exe" >/dev/null 2>&1 </dev/null &
keeper=$!
sleep 3
kill -0 "$keeper" 2>/dev/null || { echo "the program keeping the session warm ended" >&2; exit 1; }

folder=$(dos_path "$scratch/fleet")
bare=() summary=()
for ((i = 0; i < runs; i++)); do
    bare+=("$(timed "$wine" "$build/tests/bench/bare_reader.exe" "$folder")") || { echo "the bare reader failed" >&2; exit 1; }
    code=0
    t=$(timed "$wine" "$program" "-SUMMARY=$folder" "-OUT=$(dos_path "$scratch/out")" \
        "-LOG=$(dos_path "$scratch/summary.log")") || code=$?
    [ "$code" -eq 2 ] || [ "$code" -eq 0 ] || { echo "-SUMMARY ended with $code" >&2; tail -n 3 "$scratch/summary.log" >&2; exit 1; }
    summary+=("$t")
done
b=$(median "${bare[@]}")
s=$(median "${summary[@]}")
echo "reports: $count ($(du -sh "$scratch/fleet" | cut -f1) on disk, $(($(du -sb "$scratch/fleet" | cut -f1) / count)) bytes each)"
echo "bare reader, $runs runs: ${bare[*]} s; median $b s"
echo "-SUMMARY,    $runs runs: ${summary[*]} s; median $s s"
echo "ratio of the medians: $(awk -v s="$s" -v b="$b" 'BEGIN { printf "%.2f", s / b }')"
echo "page: $(stat -c %s "$scratch/out/index.html") bytes; sheet: $(stat -c %s "$scratch/out/stanowiska.csv") bytes"
kill -0 "$keeper" 2>/dev/null || echo "warning: the session was not kept warm to the end" >&2
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
tail -n 2 "$scratch/summary.log" | tr -d '\r'
