#!/usr/bin/env bash
# Calls go down only, as includes do (scripts/check-imports.sh): a room's
# library may need only symbols that it or the rooms below it define. A static
# library leaves its needs to the final link, which finds a symbol wherever it
# is, so this is checked on the libraries themselves: each symbol a room needs
# and a room it may not use defines is printed, and the check fails.
# Arguments: the nm to use, then ROOM=LIBRARY for every room.
set -uo pipefail
nm=$1
shift

declare -A may=(
    [common]="common"
    [platform]="common platform"
    [view]="common platform view"
    [server]="common platform server"
    [firewall]="common platform firewall"
    [installer]="common platform view installer"
    [netscan]="common platform view netscan"
    [report]="common platform server report"
    [diagnosis]="common platform server firewall report diagnosis"
    [summary]="common platform report summary"
    [app]="common platform view server firewall installer netscan summary report diagnosis app"
    [runs]="common platform view server firewall installer netscan summary report diagnosis app runs"
)
declare -A library
for pair in "$@"; do library[${pair%%=*}]=${pair#*=}; done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for room in "${!library[@]}"; do
    "$nm" -g "${library[$room]}" >"$scratch/$room.symbols" ||
        { echo "links: cannot read the symbols of ${library[$room]}"; exit 1; }
    # Strong definitions only: an inline function or a template instance is
    # defined weakly in every room that uses it.
    awk 'NF >= 3 && $2 ~ /^[TDBRC]$/ { print $3 }' "$scratch/$room.symbols" | sort -u >"$scratch/$room.defined"
    awk 'NF == 2 && $1 == "U" { print $2 }' "$scratch/$room.symbols" | sort -u >"$scratch/$room.needed"
done

broken=0
for room in "${!library[@]}"; do
    for other in "${!library[@]}"; do
        case " ${may[$room]} " in *" $other "*) continue ;; esac
        while IFS= read -r symbol; do
            echo "${room}/ needs $symbol, which ${other}/ defines: $room/ may not use $other/"
            broken=$((broken + 1))
        done < <(comm -12 "$scratch/$room.needed" "$scratch/$other.defined")
    done
done
echo "links: ${#library[@]} rooms checked, $broken calls against the direction"
[ "$broken" -eq 0 ]
