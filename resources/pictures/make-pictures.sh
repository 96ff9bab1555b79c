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
# The progress window: a small computer thinking "0100", 50 x 57, 24-bit, on
# magenta that the window draws transparent.
"$convert" -size 50x57 xc:'#ff00ff' +antialias \
    -fill white -stroke black -strokewidth 1 -draw "ellipse 30,10 18,9 0,360" \
    -draw "circle 14,24 16,24" -draw "circle 10,28 11,28" \
    -stroke none -fill black -antialias -font DejaVu-Sans-Mono-Bold -pointsize 9 -draw "text 18,14 '0100'" +antialias \
    -fill '#c8c8c8' -stroke '#404040' -draw "rectangle 4,30 34,50" \
    -fill '#1e50b4' -stroke none -draw "rectangle 7,33 31,46" \
    -fill '#a0a0a0' -stroke '#404040' -draw "rectangle 15,51 23,53" -draw "rectangle 2,53 44,56" \
    -fill '#c8c8c8' -stroke '#404040' -draw "rectangle 37,38 46,52" \
    -alpha off -type TrueColor BMP3:waiting.bmp
