#!/usr/bin/env bash
# The realhost checker must fail what the real host would show of a faulty
# core, not pass it: a vessel that sinks, one pushed along the ground, one
# knocked out of contact, an altitude that is not a number, a vessel on
# another body that was raised, a vessel missing from the reference. Small
# logs in the state logger's format stand in for the host's.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# log FILE VESSEL AWK-EXPRESSIONS: 100 steps of 0.01 s, pre and post
# lines; the expressions (of s, the step) give terrain, alt, status,
# contact, lng, the lowest and highest of the vessel's own vertices over
# the ground (defaults -0.2 and 2.5), and a third own vertex between them
# (default 1), over the ground as well.
log() {
    local file=$1 vessel=$2 terrain=$3 alt=$4 status=$5 contact=$6 lng=$7 low=${8:--0.2} high=${9:-2.5} mid=${10:-1}
    [ -f "$file" ] || echo "phase,step,simt,vessel,body,alt,status,contact,lng,lat,rad,bx,by,bz,terrain,own_low,own_high,own,size,nvtx" >"$file"
    awk -v v="$vessel" 'BEGIN {
        for (s = 1; s <= 100; ++s) for (p = 0; p < 2; ++p) {
            lo = ('"$low"'); hi = ('"$high"'); mid = ('"$mid"')
            printf "%s,%d,%.2f,%s,Earth,%s,%d,%d,%.9f,28.5,6371010,0,0,0,%s,%s,%s,%s;%s;%s,3.5,0\n",
                p ? "post" : "pre", s, s * 0.01, v, ('"$alt"'), ('"$status"'), ('"$contact"'), ('"$lng"'), ('"$terrain"'),
                (lo < mid ? lo : mid), (hi > mid ? hi : mid), lo, mid, hi
        }
    }' >>"$file"
}

# The reference: both vessels resting on the host's sphere.
log "$work/ref.csv" PB1 '""' 1.286658 1 1 -80.6758
log "$work/ref.csv" C1 '""' 1.983632 1 1 -80.6750

failures=0
# expect NAME WANT(PASS|FAIL) WHAT-IN-LINE CHECKER-ARGS...: the line of the
# vessel PB1 says WANT and names what was found; the exit code agrees.
expect() {
    local name=$1 want=$2 what=$3
    shift 3
    local out rc
    out=$("$check" "$name" "$work/$name.csv" "$work/ref.csv" "$@")
    rc=$?
    local line
    line=$(grep " PB1 " <<<"$out")
    if ! grep -q " $want " <<<"$line" || ! grep -q -- "$what" <<<"$line"; then
        echo "FAIL: $name: expected $want with '$what', got: $out" >&2
        failures=$((failures + 1))
    fi
    if { [ "$want" = PASS ] && [ $rc -ne 0 ]; } || { [ "$want" = FAIL ] && [ $rc -eq 0 ]; }; then
        echo "FAIL: $name: exit code $rc for $want" >&2
        failures=$((failures + 1))
    fi
}

# Each case: PB1 as the case makes it, C1 resting where it should.
case_log() {
    local name=$1
    shift
    log "$work/$name.csv" PB1 "$@"
    log "$work/$name.csv" C1 5 6.983632 1 1 -80.6750
}

case_log rests 5 6.286658 1 1 -80.6758
expect rests PASS "+0.000 m at rest"

# Sinks 1 cm a step: 0.25 m below by the settled quarter.
case_log sinks 5 "6.286658 - 0.01 * s" 1 1 -80.6758
expect sinks FAIL "step 100: 5.287"

# Rests at its height but slides 0.2 m east over the run.
case_log slides 5 6.286658 1 1 "-80.6758 + 0.2 / 97700 * s / 100"
expect slides FAIL "moved 0.2"

# Leaves contact for one step in the middle: a fault unless a touchdown is
# what the case asks for.
case_log hops 5 6.286658 "s == 50 ? 0 : 1" "s == 50 ? 0 : 1" -80.6758
expect hops FAIL "landed or in contact 198/200"
expect hops PASS "touchdown at step 1" --touchdown

# Never touches down.
case_log floats 5 6.286658 0 0 -80.6758
expect floats FAIL "no touchdown" --touchdown

# At its height but level over a slope: its lowest vertex on the ground
# as in the reference, its highest 0.9 m higher than there.
case_log level 5 6.286658 1 1 -80.6758 -0.2 3.4
expect level FAIL "own vertices over the ground +0.900 m off"

# Not a number at rest is no height.
case_log lost 5 "s > 90 ? \"nan\" : 6.286658" 1 1 -80.6758
expect lost FAIL "at rest"

# On another body than the focus: raised by the terrain where it must be
# left as the host has it.
case_log raised 5 6.286658 1 1 -80.6758
expect raised FAIL "height off the host's +5.000" --left-alone PB1
case_log alone 5 1.286658 1 1 -80.6758
expect alone PASS "height off the host's +0.000" --left-alone PB1

# The terrain rises 1 m at step 51 and the vessel follows it: each stretch
# settles on its own; one that stays behind fails its stretch.
case_log follows "(s < 51 ? 5 : 6)" "s < 51 ? 6.286658 : 7.286658" 1 1 -80.6758
expect follows PASS "+0.000 m at rest" --changes 51
case_log behind "(s < 51 ? 5 : 6)" 6.286658 1 1 -80.6758
expect behind FAIL "6.287 m, reference 1.287, terrain 6.000" --changes 51

# Vessels that move: let go 0.5 m over terrain at 5 m, drifting east at
# 1 m/s until step 40, touching down at step 20, at rest from step 40 (the
# last 0.3 s is the window counted as at rest). Each fault is one the host
# would show of a core that plans its points for a place the vessel has left.
moving="--touchdown --moving PB1 --rest 0.3"
drifts='-80.6758 + (s < 40 ? s : 40) / 97700 / 100'
case_log lands 5 "s < 20 ? 6.786658 - 0.025 * s : 6.286658" "s < 40 ? 0 : 1" "s >= 20" "$drifts" \
    "s < 20 ? 0.3 : -0.25" "s < 20 ? 3 : 2.5" "s < 20 ? 1.5 : 1"
expect lands PASS "own vertices from then -0.050 m" $moving
# Buried half a metre past its rest after touchdown, for a step.
case_log buried 5 "s < 20 ? 6.786658 - 0.025 * s : 6.286658" "s < 40 ? 0 : 1" "s >= 20" "$drifts" \
    "s < 20 ? 0.3 : (s == 25 ? -0.7 : -0.2)"
expect buried FAIL "own vertices from then -0.500 m (>= -0.30) \[step 25\]" $moving
# The same depth where the host alone's own springs give way that far too
# is the host's: counted from its lowest.
log "$work/alone.csv" PB1 '""' "s < 20 ? 1.786658 - 0.025 * s : 1.286658" "s < 40 ? 0 : 1" "s >= 20" -80.6758 \
    "s < 20 ? 0.3 : (s == 24 ? -0.6 : -0.2)"
expect buried PASS "the host alone's lowest less the bound" $moving --alone "$work/alone.csv"
# One vertex left 0.4 m over the ground at rest: tilted on points made for
# an earlier place.
case_log tilted 5 6.286658 "s < 40 ? 0 : 1" 1 "$drifts" -0.2 2.5 "s < 40 ? 1 : 1.4"
expect tilted FAIL "over the last 0.3 s up to +0.400 m" $moving
# Still sinking at the end: the altitude spreads 0.5 m in the window.
case_log sinking 5 "s < 70 ? 6.286658 : 6.286658 - 0.5 * (s - 70) / 30" 1 1 "$drifts"
expect sinking FAIL "altitude spread 0.500 m" $moving
# Driven: a vertex 0.6 m in the air in the middle of the drive is a fault
# only where the drive is counted; at rest it is back on the ground.
case_log hopping 5 6.286658 "s < 60 ? 0 : 1" 1 "$drifts" -0.2 2.5 "s == 30 ? 1.6 : 1"
expect hopping FAIL "driven (steps 10-50) up to +0.600 m" $moving --driven 10,50
expect hopping PASS "over the last 0.3 s up to +0.000 m" $moving

# A vessel the reference does not have.
log "$work/stranger.csv" PB2 5 6.286658 1 1 -80.6758
out=$("$check" stranger "$work/stranger.csv" "$work/ref.csv")
if [ $? -eq 0 ] || ! grep -q "PB2 .*FAIL  not in the reference run" <<<"$out"; then
    echo "FAIL: stranger: expected a failure for a vessel not in the reference, got: $out" >&2
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "checker: every case as expected"
[ $failures -eq 0 ]
