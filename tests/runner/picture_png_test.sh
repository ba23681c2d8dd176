#!/usr/bin/env bash
# The runner's pictures as a person sees them: each rendered to PNG by
# rsvg-convert, at the size the SVG states, and not blank. Runs for one
# vessel, the default four, forty, and the default four without terrain.
#
#   picture_png_test.sh QUARRIX_RUN WORK_DIR
#
# Exits 77 (skipped) where rsvg-convert or ImageMagick is not installed.
set -euo pipefail

run=$1
work=$2

for tool in rsvg-convert identify convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "picture_png_test: $tool not installed (librsvg2-bin, imagemagick): skipped"
        exit 77
    fi
done

# Only a folder of its own is emptied: one this test made (it carries the
# mark), or a new one.
mark=.picture-png-test
if [ -e "$work" ] && [ ! -e "$work/$mark" ] && [ -n "$(ls -A "$work" 2>/dev/null)" ]; then
    echo "picture_png_test: $work is not empty and not this test's folder" >&2
    exit 1
fi
rm -rf -- "$work"
mkdir -p -- "$work"
cd -- "$work"
touch "$mark"

# Selene with the sample terrain's hills and crater, as in the default.
header() {
    cat <<SCN
name $1
steps 120
step 0.1
terrain sample
provider maxalt 10000
provider seed 7
provider hill 0 1 120 900
provider crater 0 3 60 700 12
body Selene
  radius 200000
  gravity 1.62
SCN
}

{
    header one
    printf 'vessel Descender\n  position 0 1.002\n  altitude 160\n  velocity 6 0 0\n'
} > one.qxs

# Forty: landed, falling and contact off, spread over the hill and the crater.
{
    header forty
    for i in $(seq 1 40); do
        printf 'vessel V-%02d\n  position %s %s\n' "$i" "$(awk "BEGIN{print ($i % 5) * 0.002}")" \
            "$(awk "BEGIN{print 0.96 + $i * 0.05}")"
        case $((i % 4)) in
        0) printf '  altitude %d\n' $((100 + 5 * i)) ;;
        3) printf '  landed\n  contact off\n' ;;
        *) printf '  landed\n' ;;
        esac
    done
} > forty.qxs

"$run" one.qxs --quiet --out . >/dev/null
"$run" --quiet --out . >/dev/null
"$run" forty.qxs --quiet --out . >/dev/null
"$run" --no-terrain --quiet --out . >/dev/null

failed=0
fail() {
    echo "FAIL $1: $2"
    failed=1
}

# The number after NAME=" in the <svg> element.
svg_attr() {
    sed -n 's/.*<svg [^>]*[[:space:]]'"$2"'="\([0-9.]*\)".*/\1/p' "$1" | head -n 1
}

for name in one default forty default-no-terrain; do
    svg=$name.svg
    png=$name.png
    [ -s "$svg" ] || { fail "$name" "no picture written"; continue; }
    if ! rsvg-convert -o "$png" "$svg" 2>"$name.rsvg.txt"; then
        fail "$name" "rsvg-convert: $(head -n 3 "$name.rsvg.txt")"
        continue
    fi
    [ ! -s "$name.rsvg.txt" ] || fail "$name" "rsvg-convert complained: $(head -n 3 "$name.rsvg.txt")"
    want_w=$(svg_attr "$svg" width)
    want_h=$(svg_attr "$svg" height)
    read -r got_w got_h colours < <(identify -format '%w %h %k\n' "$png")
    # The PNG's whole pixels: the SVG's size rounded up.
    if ! awk -v w="$want_w" -v h="$want_h" -v gw="$got_w" -v gh="$got_h" \
        'BEGIN { cw = int(w); if (cw < w) cw++; ch = int(h); if (ch < h) ch++; exit !(w > 0 && h > 0 && gw == cw && gh == ch) }'; then
        fail "$name" "PNG ${got_w}x${got_h}, SVG ${want_w}x${want_h}"
    fi
    # Lines, terrain fill, text in several colours, anti-aliased.
    [ "$colours" -ge 16 ] || fail "$name" "only $colours colours"
    # Flattened onto black, so that a transparent picture is no white page:
    # the most common colour is the white background, and a share of the
    # pixels differs from it.
    read -r top drawn < <(convert "$png" -background black -flatten -format %c histogram:info:- |
        awk '{ n = $1 + 0; total += n; if (n > top) { top = n; colour = $NF } }
             END { if (total == 0) print "none 0"; else printf "%s %.4f\n", colour, 1 - top / total }')
    [ "$top" = white ] || fail "$name" "the background is $top, not white"
    awk -v d="$drawn" 'BEGIN { exit !(d >= 0.02) }' || fail "$name" "only a share $drawn of the pixels drawn"
    echo "$name: ${got_w}x${got_h} px, $colours colours, $drawn of the pixels drawn"
done

# The pictures are told apart by what they draw: four vessel panels and
# forty do not render alike.
if cmp -s default.png forty.png; then fail forty "renders as the default picture"; fi

exit $failed
