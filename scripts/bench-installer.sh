#!/usr/bin/env bash
# Times the installer's long operations under Wine, with the win64 build:
#   - a 20 MB body through the loopback proxy of the tests, by the program's
#     HTTP client and by curl through the same proxy in the same run (ratio);
#   - the search for the installer over a tree of 10 000 folders without it.
#   scripts/bench-installer.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}
build=$root/build/win64
bench=$build/tests/bench/installer_bench.exe
[ -x "$bench" ] || { echo "build the win64 preset first (cmake --build build/win64)" >&2; exit 1; }
export WINEPREFIX=$build/wineprefix-bench WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
wine=${USTAWNIK_WINE:-/usr/lib/wine/wine64}
work=$build/bench-installer
rm -rf "$work"
mkdir -p "$work"
proxy_py=$root/tests/fixtures/http_proxy.py
trap 'python3 "$proxy_py" stop "$work/proxy"; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
[ -d "$WINEPREFIX" ] || "$wine" wineboot -i >/dev/null 2>&1 </dev/null

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

python3 "$proxy_py" start "$work/proxy"
port=$(cat "$work/proxy/port")
url=http://big.test/_fb_files/firebird-2.5.1.exe
# One warm-up each, so the proxy's body and Wine's libraries are ready.
"$wine" "$bench" download "$url" "$port" 1 >/dev/null 2>&1 </dev/null
curl -s -o /dev/null -x "127.0.0.1:$port" "$url"
"$wine" "$bench" download "$url" "$port" "$runs" </dev/null 2>/dev/null | tr -d '\r' >"$work/program.txt"
for _ in $(seq 1 "$runs"); do
    curl -s -o /dev/null -w '%{time_total} %{size_download}\n' -x "127.0.0.1:$port" "$url"
done >"$work/curl.txt"
bytes=$(awk 'NR == 1 { print $3 }' "$work/program.txt")
program_ms=$(awk '{ print $2 }' "$work/program.txt" | median)
curl_ms=$(awk '{ print $1 * 1000 }' "$work/curl.txt" | median)
awk -v b="$bytes" -v p="$program_ms" -v c="$curl_ms" 'BEGIN {
    printf "download of %d bytes, median of the runs: program %.1f ms (%.1f MB/s), curl %.1f ms (%.1f MB/s), program/curl time ratio %.2f\n",
        b, p, b / p / 1000, c, b / c / 1000, p / c }'

# 100 folders of 99 folders each: 10 000 folders, no installer among them.
tree=$work/tree
for i in $(seq -w 1 100); do
    mkdir -p "$tree/k$i"
    (cd "$tree/k$i" && mkdir $(seq -f 'p%02g' 1 99))
done
folders=$(find "$tree" -mindepth 1 -type d | wc -l)
"$wine" "$bench" find "Z:${tree//\//\\}" "$runs" </dev/null 2>/dev/null | tr -d '\r' >"$work/find.txt"
find_ms=$(awk '{ print $2 }' "$work/find.txt" | median)
echo "search for the installer over $folders folders (not found): median ${find_ms} ms of $runs runs (first run $(awk 'NR == 1 { print $2 }' "$work/find.txt") ms)"
