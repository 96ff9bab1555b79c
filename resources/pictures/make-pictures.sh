#!/usr/bin/env bash
# Redraws the button pictures (committed; run only to change them).
# Needs ImageMagick's own convert, not a stand-in that may come first in PATH.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert
# scaled(DESIGN SIZE): coordinates of a design drawn at DESIGN px, for SIZE px.
scaled() { awk -v v="$1" -v d="$2" -v n="$3" 'BEGIN { printf "%.2f", v * n / d }'; }
# The button pictures at their design size and at 1.5 and 2 times it, for
# screens of 150 % and 200 %.
# "Automatyczna konfiguracja": a green check mark, 24 px beside a two-line-high caption.
frames=()
for size in 24 36 48; do
    p() { scaled "$1" 24 "$size"; }
    "$convert" -size "${size}x$size" xc:none -stroke '#1b7a1b' -strokewidth "$(p 3.5)" -fill none \
        -draw "stroke-linecap round stroke-linejoin round polyline $(p 4),$(p 12.5) $(p 9.5),$(p 18) $(p 20),$(p 6)" \
        "PNG32:zatwierdz-$size.png"
    frames+=("zatwierdz-$size.png")
done
./pack-icon.py zatwierdz.ico "${frames[@]}"
rm -f "${frames[@]}"
# "Zamknij": a red cross.
frames=()
for size in 16 24 32; do
    p() { scaled "$1" 16 "$size"; }
    "$convert" -size "${size}x$size" xc:none -stroke '#c81e1e' -strokewidth "$(p 2.5)" -fill none \
        -draw "stroke-linecap round line $(p 4),$(p 4) $(p 12),$(p 12) line $(p 12),$(p 4) $(p 4),$(p 12)" \
        "PNG32:zamknij-$size.png"
    frames+=("zamknij-$size.png")
done
./pack-icon.py zamknij.ico "${frames[@]}"
rm -f "${frames[@]}"
# The application's icon: a database drum with a green check mark, drawn for
# each size from the same 256-unit design, so small sizes stay sharp.
icon_frames=()
for size in 16 20 24 32 48 256; do
    s() { scaled "$1" 256 "$size"; }
    # Thin details vanish in a blur at the smallest sizes: draw them heavier there.
    line=$(awk -v n="$size" 'BEGIN { w = 6 * n / 256; printf "%.2f", (w < 1 ? 1 : w) }')
    check=$(awk -v n="$size" 'BEGIN { w = 22 * n / 256; printf "%.2f", (w < 2 ? 2 : w) }')
    frame="ustawnik-$size.png"
    # At 16 and 20 px the platter lines and the badge's white rim are noise.
    bands=(-fill none -stroke '#8fb8e6' -draw "ellipse $(s 112),$(s 104) $(s 88),$(s 30) 0,180"
        -draw "ellipse $(s 112),$(s 150) $(s 88),$(s 30) 0,180")
    rim='#ffffff'
    if [ "$size" -le 20 ]; then bands=() rim='#146b27'; fi
    draw=(
        -fill '#2f6db3' -stroke '#1d4370' -strokewidth "$line"
        -draw "ellipse $(s 112),$(s 196) $(s 88),$(s 30) 0,360"
        -stroke none -draw "rectangle $(s 24),$(s 58) $(s 200),$(s 196)"
        -stroke '#1d4370' -draw "line $(s 24),$(s 58) $(s 24),$(s 196) line $(s 200),$(s 58) $(s 200),$(s 196)"
        "${bands[@]}"
        -fill '#a9cdf2' -stroke '#1d4370' -draw "ellipse $(s 112),$(s 58) $(s 88),$(s 30) 0,360"
        -fill '#1f9a3a' -stroke "$rim" -strokewidth "$line" -draw "circle $(s 190),$(s 190) $(s 190),$(s 130)"
        -fill none -stroke '#ffffff' -strokewidth "$check"
        -draw "stroke-linecap round stroke-linejoin round polyline $(s 162),$(s 192) $(s 182),$(s 212) $(s 218),$(s 170)"
    )
    "$convert" -size "${size}x$size" xc:none "${draw[@]}" "PNG32:$frame"
    icon_frames+=("$frame")
done
./pack-icon.py ustawnik.ico "${icon_frames[@]}"
rm -f "${icon_frames[@]}"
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
