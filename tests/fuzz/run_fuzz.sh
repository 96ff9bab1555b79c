#!/usr/bin/env bash
# Builds the reply parser's fuzz target (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) with clang and runs it from the parser's test
# table as seeds. Bounded: SECONDS of fuzzing (default 20), or -runs=N.
#   run_fuzz.sh [SECONDS | -runs=N]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fuzz
mkdir -p "$out/corpus"
clang=${CLANGXX:-clang++-14}
flags=(-std=c++20 -g -O1 -I. -Wall -Wextra -Werror)
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
sources=(netscan/nbstat_codec.cpp common/uQelGlobals.cpp)
"$clang" "${flags[@]}" "${sanitize[@]}" tests/fuzz/nbstat_fuzz.cpp "${sources[@]}" -o "$out/nbstat_fuzz"
"$clang" "${flags[@]}" tests/fuzz/write_seeds.cpp -o "$out/write_seeds"
rm -rf "$out/seeds"
mkdir -p "$out/seeds"
"$out/write_seeds" "$out/seeds"
limit=${1:-20}
case "$limit" in
-runs=*) bound=("$limit") ;;
*) bound=(-max_total_time="$limit") ;;
esac
# New inputs go to corpus/; the seeds stay as the table made them.
status=0
"$out/nbstat_fuzz" "${bound[@]}" -max_len=600 -timeout=5 -print_final_stats=1 "$out/corpus" "$out/seeds" \
    >"$out/fuzz.log" 2>&1 || status=$?
grep -E '^(#[0-9]+ +(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)' "$out/fuzz.log" || true
[ "$status" -eq 0 ] || { echo "fuzz: the target failed (status $status), see $out/fuzz.log"; exit 1; }
echo "fuzz: no crash"
