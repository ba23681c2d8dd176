#!/usr/bin/env bash
# The "3D Surface" display's pictures as a pilot sees them: the picture
# test writes each case's drawing as SVG, rsvg-convert renders it to PNG at
# the display's size, and each must be that size and show more than its
# black background. The PNGs stay in WORK_DIR to be looked at.
#
#   surface_pictures_png.sh CORE_PARTS_TEST WORK_DIR
#
# Exits 77 (skipped) where rsvg-convert or ImageMagick is not installed.
set -euo pipefail

test_program=$1
work=$2

for tool in rsvg-convert identify convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "surface_pictures_png: $tool not installed (librsvg2-bin, imagemagick): skipped"
        exit 77
    fi
done

rm -rf -- "$work"
mkdir -p -- "$work"
QX_SURFACE_PICTURES=$work "$test_program" --gtest_filter='Cases/SurfacePicture.*' >"$work/test.txt"

failed=0
fail() {
    echo "FAIL $1: $2"
    failed=1
}

for case in landed descending contact-off no-data; do
    for side in 256 512; do
        name=$case-$side
        svg=$work/$name.svg
        png=$work/$name.png
        [ -s "$svg" ] || { fail "$name" "no picture written"; continue; }
        if ! rsvg-convert -o "$png" "$svg" 2>"$work/$name.rsvg.txt"; then
            fail "$name" "rsvg-convert: $(head -n 3 "$work/$name.rsvg.txt")"
            continue
        fi
        read -r w h colours < <(identify -format '%w %h %k\n' "$png")
        [ "$w" = "$side" ] && [ "$h" = "$side" ] || fail "$name" "PNG ${w}x${h}, not ${side}x${side}"
        # Text and lines in the display's own colours, anti-aliased.
        [ "$colours" -ge 16 ] || fail "$name" "only $colours colours"
        drawn=$(convert "$png" -format %c histogram:info:- |
            awk '{ n = $1 + 0; total += n; if (n > top) top = n } END { if (total == 0) print 0; else printf "%.4f\n", 1 - top / total }')
        awk -v d="$drawn" 'BEGIN { exit !(d >= 0.02) }' || fail "$name" "only a share $drawn of the pixels drawn"
        echo "$name: ${w}x${h} px, $colours colours, $drawn of the pixels drawn"
    done
done
exit $failed
