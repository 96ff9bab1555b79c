#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) with clang and runs each: the node status reply
# parser from its test table as seeds, the database server's connect answer
# parser from the recorded answers, the fleet's report reader (with the page
# made from what it read, its JSON reader checked against the library it
# replaced) from two reports. Bounded: SECONDS of fuzzing for each
# (default 20), or -runs=N.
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
"$clang" "${flags[@]}" "${sanitize[@]}" tests/fuzz/wire_answer_fuzz.cpp common/wire_handshake.cpp \
    common/server_answer.cpp -o "$out/wire_answer_fuzz"
summary_sources=(report/report_reader.cpp report/report_text.cpp report/report_time.cpp summary/fleet.cpp
    summary/fleet_page.cpp summary/fleet_history.cpp summary/fleet_sheet.cpp summary/markup_text.cpp
    summary/workstation_columns.cpp common/json_reader.cpp)
"$clang" "${flags[@]}" "${sanitize[@]}" tests/fuzz/report_fuzz.cpp "${summary_sources[@]}" -o "$out/report_fuzz"
"$clang" "${flags[@]}" tests/fuzz/write_seeds.cpp -o "$out/write_seeds"
rm -rf "$out/seeds"
mkdir -p "$out/seeds"
"$out/write_seeds" "$out/seeds"
rm -rf "$out/wire_seeds"
mkdir -p "$out/wire_seeds" "$out/wire_corpus"
cp tests/common/data/*.bin "$out/wire_seeds/"
limit=${1:-20}
case "$limit" in
-runs=*) bound=("$limit") ;;
*) bound=(-max_total_time="$limit") ;;
esac
# New inputs go to corpus/ (and wire_corpus/); the seeds stay as made.
run() {
    local name=$1 corpus=$2 seeds=$3 max_len=$4 status=0
    "$out/$name" "${bound[@]}" -max_len="$max_len" -timeout=5 -print_final_stats=1 "$corpus" "$seeds" \
        >"$out/$name.log" 2>&1 || status=$?
    echo "$name:"
    grep -E '^(#[0-9]+ +(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)' "$out/$name.log" || true
    [ "$status" -eq 0 ] || { echo "fuzz: $name failed (status $status), see $out/$name.log"; exit 1; }
}
run nbstat_fuzz "$out/corpus" "$out/seeds" 600
run wire_answer_fuzz "$out/wire_corpus" "$out/wire_seeds" 1200
mkdir -p "$out/report_corpus"
run report_fuzz "$out/report_corpus" tests/fuzz/report_seeds 4096
echo "fuzz: no crash"
