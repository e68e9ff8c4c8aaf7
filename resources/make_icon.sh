#!/usr/bin/env bash
# Draws the program icon (resources/icon.ico): a blue rounded tile with a small
# white grid sheet and a pointer arrow over it, at 16, 32, 48 and 256 pixels, and
# the same as PNG files in resources/icons.
# Needs ImageMagick. Each size is drawn on a 256-pixel canvas and scaled down.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

convert -size 256x256 xc:none \
  -fill '#1A73E8' -draw 'roundrectangle 8,8 247,247 44,44' \
  -fill '#FFFFFF' -draw 'roundrectangle 52,60 204,196 10,10' \
  -fill '#D2E3FC' -draw 'rectangle 52,60 204,92' \
  -stroke '#AECBFA' -strokewidth 6 \
  -draw 'line 102,60 102,196' -draw 'line 154,60 154,196' \
  -draw 'line 52,128 204,128' -draw 'line 52,162 204,162' \
  -stroke '#174EA6' -strokewidth 8 -fill '#202124' \
  -draw 'polygon 138,112 138,222 162,198 178,234 196,226 180,190 214,190' \
  "$tmp/master.png"

for s in 16 32 48 256; do
  convert "$tmp/master.png" -filter Lanczos -resize ${s}x${s} -depth 8 -define png:color-type=6 "$tmp/icon-$s.png"
done
convert "$tmp/icon-16.png" "$tmp/icon-32.png" "$tmp/icon-48.png" "$tmp/icon-256.png" "$here/icon.ico"
# The same sizes as PNG for the Linux icon theme (hicolor), installed by the package.
mkdir -p "$here/icons"
for s in 16 32 48 256; do cp "$tmp/icon-$s.png" "$here/icons/zendri-$s.png"; done
identify "$here/icon.ico"

# The installer's own pictures (24-bit BMP, as the installer pages take them): the
# tall one beside the welcome and finish pages, the small one in the page headers.
convert -size 164x314 gradient:'#1A73E8'-'#174EA6' \
  \( "$tmp/master.png" -filter Lanczos -resize 112x112 \) -gravity north -geometry +0+64 -composite \
  -fill '#FFFFFF' -draw 'rectangle 26,210 138,212' \
  -alpha off -type TrueColor "BMP3:$here/windows/installer-side.bmp"
convert -size 150x57 xc:'#FFFFFF' \
  \( "$tmp/master.png" -filter Lanczos -resize 48x48 \) -gravity east -geometry +8+0 -composite \
  -alpha off -type TrueColor "BMP3:$here/windows/installer-header.bmp"
identify "$here/windows/installer-side.bmp" "$here/windows/installer-header.bmp"
