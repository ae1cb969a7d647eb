#!/usr/bin/env bash
# Draws the brass-gear application icon (resources/torvex.ico) with ImageMagick.
# The icon is committed; run this only to change it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Ten teeth, four vertices each, outer radius 110 and inner 0.74 of it, on 256 px.
points="$(python3 -c '
import math
n = 40
pts = []
for i in range(n):
    a = i / n * 2 * math.pi - math.pi / 2 + math.pi / n
    r = 110 if i % 4 < 2 else 110 * 0.74
    pts.append("%.1f,%.1f" % (128 + math.cos(a) * r, 128 + math.sin(a) * r))
print(" ".join(pts))')"

convert -size 256x256 xc:none \
    \( -size 256x256 radial-gradient:'#F0C270'-'#8A6128' \) \
    \( -size 256x256 xc:none -fill white -draw "polygon $points" \) \
    -delete 0 -alpha off -compose CopyOpacity -composite \
    -fill none -stroke '#4A3516' -strokewidth 6 -draw "polygon $points" \
    -fill '#1B140D' -stroke '#6E5228' -strokewidth 8 -draw "circle 128,128 128,88" \
    -fill '#C69C57' -stroke none -draw "circle 128,128 128,112" \
    "$work/gear256.png"

for size in 16 24 32 48 64 128; do
    convert "$work/gear256.png" -resize "${size}x${size}" "$work/gear$size.png"
done
convert "$work/gear16.png" "$work/gear24.png" "$work/gear32.png" "$work/gear48.png" \
    "$work/gear64.png" "$work/gear128.png" "$work/gear256.png" "$root/resources/torvex.ico"

