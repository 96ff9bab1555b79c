#!/usr/bin/env bash
# Redraws the button pictures (committed; run only to change them).
# Needs ImageMagick's own convert, not a stand-in that may come first in PATH.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert
# "Automatyczna konfiguracja": a green check mark, 24 px beside a two-line-high caption.
"$convert" -size 24x24 xc:none -stroke '#1b7a1b' -strokewidth 3.5 -fill none \
    -draw "stroke-linecap round stroke-linejoin round polyline 4,12.5 9.5,18 20,6" zatwierdz.ico
# "Zamknij": a red cross.
"$convert" -size 16x16 xc:none -stroke '#c81e1e' -strokewidth 2.5 -fill none \
    -draw "stroke-linecap round line 4,4 12,12 line 12,4 4,12" zamknij.ico
