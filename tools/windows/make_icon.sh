#!/bin/sh
# Draws the Windows program's icon, a small clock face at 10:10, into app/win32_dualclock.ico
# (16, 24, 32, 48 and 256 pixels). Needs ImageMagick 6.
# Run it again only when the drawing changes; the build takes the committed file.
set -eu
cd "$(dirname "$0")/../.."
out=${1:-app/win32_dualclock.ico}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Twelve hour marks on a 256-pixel face centred at 128,128: thick ones at 12, 3, 6 and 9.
marks=""
for h in 0 1 2 3 4 5 6 7 8 9 10 11; do
  marks="$marks $(awk -v h="$h" 'BEGIN {
    a = h * 3.14159265 / 6; s = sin(a); c = -cos(a)
    inner = (h % 3 == 0) ? 78 : 90
    printf "line %.1f,%.1f %.1f,%.1f", 128 + inner * s, 128 + inner * c, 128 + 104 * s, 128 + 104 * c
  }')"
done

convert -size 256x256 xc:none \
  -fill '#14213d' -stroke white -strokewidth 14 -draw 'circle 128,128 128,10' \
  -stroke white -strokewidth 10 -draw "$marks" \
  -stroke white -strokewidth 16 -draw 'stroke-linecap round line 128,128 79,100' \
  -strokewidth 11 -draw 'stroke-linecap round line 128,128 197,88' \
  -fill white -stroke none -draw 'circle 128,128 128,116' \
  "$work/256.png"
# ImageMagick stores the 256-pixel image as PNG, as Windows Vista and later expect, and the
# smaller ones as bitmaps.
convert "$work/256.png" -depth 8 -define icon:auto-resize=256,48,32,24,16 "$out"
echo "dualclock: wrote $out"
