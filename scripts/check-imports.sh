#!/usr/bin/env bash
# Imports go down only. Each folder of the program (a room) may include files
# of the rooms listed for it, and of none above: the ways of running (runs/)
# sit on top, over the main window (app/), which opens the scan dialog only
# through its entry points. Prints each
# include that breaks the rule and fails when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

declare -A may=(
    [common]="common"
    [platform]="common platform"
    [resources]="resources"
    [view]="common platform view"
    [server]="common platform server"
    [firewall]="common platform firewall"
    [installer]="common platform resources view installer"
    [netscan]="common platform resources view netscan"
    [report]="common platform server report"
    [diagnosis]="common platform server firewall report diagnosis"
    [summary]="common platform report summary"
    [app]="common platform resources view server firewall installer summary report diagnosis app"
    [runs]="common platform resources view server firewall installer summary report diagnosis app runs"
)
# What app/ may take from netscan/: the dialog's entry point and its window.
app_netscan="netscan/uQelFoNetScan.h netscan/win32/net_scan_dialog.h"
# What summary/ may take from diagnosis/: the table of the findings' kinds, by
# which the fleet's page ranks what the reports found. It is a header alone of
# standard headers, so the fleet needs no link to the diagnosis.
summary_diagnosis="diagnosis/finding_table.h"
# Inside netscan/, the scanning engine knows nothing of the dialog that shows
# it: its files include none of the dialog's (its form, controls, columns,
# layout, window).
netscan_engine="netscan/TCompInfo netscan/nbstat_codec netscan/probe_plan netscan/scan_engine"
netscan_engine+=" netscan/scan_hosts netscan/scan_range netscan/scan_worker netscan/sweep_pacing"
netscan_dialog="netscan/uQelFoNetScan.h netscan/scan_controls.h netscan/scan_columns.h netscan/scan_layout.h"

broken=0
checked=0
while IFS= read -r file; do
    room=${file%%/*}
    [ -n "${may[$room]+set}" ] || continue
    checked=$((checked + 1))
    while IFS= read -r target; do
        to=${target%%/*}
        [ -n "${may[$to]+set}" ] || continue   # a system or library header
        if [[ " $summary_diagnosis " == *" $file "* ]]; then
            echo "$file includes $target: what summary/ takes from diagnosis/ includes only standard headers"
            broken=$((broken + 1))
            continue
        fi
        if [[ " $netscan_engine " == *" ${file%.*} "* ]] &&
            [[ " $netscan_dialog " == *" $target "* || $target == netscan/win32/* ]]; then
            echo "$file includes $target: the scanning engine may not include the dialog"
            broken=$((broken + 1))
            continue
        fi
        case " ${may[$room]} " in *" $to "*) continue ;; esac
        if [ "$room" = app ] && [[ " $app_netscan " == *" $target "* ]]; then continue; fi
        if [ "$room" = summary ] && [[ " $summary_diagnosis " == *" $target "* ]]; then continue; fi
        echo "$file includes $target: $room/ may not include $to/"
        broken=$((broken + 1))
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')

echo "imports: $checked files checked, $broken includes against the direction"
[ "$broken" -eq 0 ]
