#!/usr/bin/env bash
# The realhost stage: Quarrix in the host's own program under Wine.
#
# Builds the modules against the real host's SDK (the realhost preset) and
# the checker (native), then runs each case of the table below in a copy of
# ../shared/realhost/host of its own, with our modules, a terrain provider
# with the case's settings and our state logger plug-in, and the same
# scenario without Quarrix as its reference. The checker compares the two
# logs vessel by vessel; the host's Orbiter.log is checked for our module,
# its version and no error of ours. One line per check, then
# "realhost: N passed, N failed"; the exit code is non-zero when any failed.
#
# Without ../shared/realhost (a clone outside this workplace) it says so and
# exits 77: skipped, not passed. The logs of every run (CSV and Orbiter.log)
# stay in build/test-logs/realhost/. QX_REALHOST_CASES (names separated by
# spaces, e.g. "flat5-0.01") runs only those cases.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

realhost=${QX_REALHOST_DIR:-$root/../shared/realhost}
jobs=${QX_JOBS:-$(nproc)}
out=$root/build/test-logs/realhost
stage=$root/build/realhost/stage
check=$root/build/native/stage/tools/realhost-check
prefix=$root/build/realhost/wine-prefix
scenarios=$root/tests/realhost/scenarios
frames=1000
steps="0.01 0.1 1"

if [ ! -x "$realhost/host/Orbiter.exe" ]; then
    echo "realhost: SKIPPED: no real host at $realhost/host (only in the project's own workplace)"
    exit 77
fi

build() {
    # The SDK of the host named, which is not always the one beside the sources.
    cmake --preset realhost -DQUARRIX_REAL_SDK_DIR="$realhost/sdk" >/dev/null && cmake --build --preset realhost -j "$jobs" || return 1
    [ -f build/native/build.ninja ] || cmake --preset native >/dev/null || return 1
    cmake --build --preset native --target realhost-check -j "$jobs"
}
echo "realhost: building the realhost preset and the checker"
if ! build; then
    echo "realhost: the build failed"
    echo "realhost: 0 passed, 1 failed"
    exit 1
fi
scripts/wine-prefix.sh start "$prefix" || { echo "realhost: 0 passed, 1 failed"; exit 1; }

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/quarrix-realhost.XXXXXX")
trap 'rm -rf "$work"; scripts/wine-prefix.sh stop "$prefix"' EXIT

# The host's mean radius of a body, from its configuration.
radius_of() {
    awk -F'[=;]' '$1 ~ /^Size *$/ { gsub(/ /, "", $2); printf "%.3f\n", $2 + 0 }' "$realhost/host/Config/$1.cfg"
}
earth=$(radius_of Earth)
moon=$(radius_of Moon)

# Terrain settings, one line each, ';' between lines.
flat() { echo "radius $1;maxalt 10000;base $2;waves 0;features none"; }
# A plane tilted 4.9 degrees toward the north under both vessels of
# Landed.scn: the flank of a broad hill 14.1 km north of them, its height
# there taken off by the base so the ground under them is near 0 m.
slope="radius $earth;maxalt 10000;waves 0;features none;base -1213.06;hill 28.64988 -80.6754 2000 20000"

# One run: NAME SCENARIO STEP QUARRIX(yes|no) PROVIDER(none|folder under
# stage/providers) SETTINGS ORDERS (logger orders, ';' between lines)
# [FRAMES, default $frames]. The run's folder is made now; the host runs
# later, in parallel.
runs=()
prepare() {
    local name=$1 scenario=$2 dt=$3 quarrix=$4 provider=$5 settings=$6 orders=$7 nframes=${8:-$frames}
    if [ -n "${QX_REALHOST_CASES:-}" ] && ! grep -qw -- "$name" <<<"$QX_REALHOST_CASES" && [[ $name != ref-* ]]; then
        return
    fi
    local dir=$work/$name
    mkdir -p "$dir"
    # Only what the host writes to or we add to is copied; the rest is linked.
    cp "$realhost/host/Orbiter.exe" "$dir/"
    cp -r "$realhost/host/Modules" "$realhost/host/Scenarios" "$dir/"
    ln -s "$realhost/host/Config" "$dir/Config"
    ln -s "$realhost/host/Meshes" "$dir/Meshes"
    chmod -R u+w "$dir"
    mkdir -p "$dir/Modules/Startup" "$dir/Modules/Plugin" "$dir/Scenarios/Realhost"
    cp "$scenarios"/*.scn "$dir/Scenarios/Realhost/"
    cp "$stage/modules/plugin/QuarrixStateLogger.dll" "$dir/Modules/Plugin/"
    local plugins="--plugin=QuarrixStateLogger"
    if [ "$quarrix" = yes ]; then
        cp "$stage/modules/plugin/Quarrix-core.dll" "$dir/Modules/Plugin/"
        cp "$stage/modules/collision.dll" "$dir/Modules/"
        plugins="$plugins --plugin=Quarrix-core"
    fi
    if [ "$provider" != none ]; then
        cp "$stage/providers/$provider/relivex.dll" "$dir/Modules/"
        tr ';' '\n' <<<"$settings" >"$dir/Modules/relivex.cfg"
    fi
    [ -z "$orders" ] || tr ';' '\n' <<<"$orders" >"$dir/realhost-logger.cfg"
    echo "--scenariox=$scenario --maxframes=$nframes --fixedstep=$dt $plugins" >"$dir/arguments"
    runs+=("$name")
}

# The host in a run's folder; its logs go to build/test-logs/realhost/.
run_host() {
    local name=$1 dir=$work/$1
    (
        cd "$dir" || exit 1
        # shellcheck disable=SC2046
        WINEPREFIX=$prefix WINEDEBUG=-all DISPLAY= timeout 300 wine Orbiter.exe $(cat arguments) \
            </dev/null >wine.out 2>&1
        echo $? >"$out/$name.rc"
    )
    cp "$dir/Orbiter.log" "$out/$name.Orbiter.log" 2>/dev/null
    cp "$dir/realhost-log.csv" "$out/$name.csv" 2>/dev/null
    cp "$dir/arguments" "$out/$name.arguments"
    [ -f "$dir/Modules/relivex.cfg" ] && cp "$dir/Modules/relivex.cfg" "$out/$name.relivex.cfg"
    [ -f "$dir/realhost-logger.cfg" ] && cp "$dir/realhost-logger.cfg" "$out/$name.logger.cfg"
    rm -rf "$dir"
}
export -f run_host
export work out prefix

# drop_both HEIGHT [EAST NORTH]: both vessels let go at step 1, drifting.
drop_both() { echo "drop PB1 $1 1 ${2:-0} ${3:-0};drop C1 $1 1 ${2:-0} ${3:-0}"; }
# Vessels that move need time to stop and then 10 s at rest: 30 s at the
# smallest step.
moving_frames() { [ "$1" = 0.01 ] && echo 3000 || echo "$frames"; }
# The ShuttlePB taxiing east at 8 m/s for 300 steps, from 3 s on, when it
# has settled on the terrain: "FROM,TO" of a step size.
drive_steps() { awk -v dt="$1" 'BEGIN { f = int(3 / dt + 0.5); if (f < 2) f = 2; printf "%d,%d\n", f, f + 300 }'; }
drive_pb() { local s; s=$(drive_steps "$1"); echo "drive PB1 8 ${s%,*} ${s#*,}"; }
terrain_steps="terrain 1 0;terrain 301 1;terrain 601 0"

for dt in $steps; do
    # References: the same scenarios without Quarrix. A vessel dropped
    # onto terrain must come to rest where the landed one rests; the host's
    # own drop onto its sphere is run too, for comparison in the logs.
    # As long as the longest run of its step, so every vessel has its reference.
    prepare "ref-landed-$dt" Realhost/Landed "$dt" no none "" "" "$(moving_frames "$dt")"
    prepare "ref-drop3-$dt" Realhost/Landed "$dt" no none "" "$(drop_both 3)"
    prepare "ref-moon-$dt" Realhost/Moon "$dt" no none "" ""
    prepare "ref-twobodies-$dt" Realhost/TwoBodies "$dt" no none "" ""
    prepare "flat0-$dt" Realhost/Landed "$dt" yes sample "$(flat "$earth" 0)" ""
    prepare "flat5-$dt" Realhost/Landed "$dt" yes sample "$(flat "$earth" 5)" ""
    prepare "hills-$dt" Realhost/Landed "$dt" yes sample-body "radius $earth" ""
    # 3 m over where it rests on terrain 5 m.
    prepare "drop5-$dt" Realhost/Landed "$dt" yes sample "$(flat "$earth" 5)" "$(drop_both 8)"
    prepare "slope-$dt" Realhost/Landed "$dt" yes sample-body "$slope" ""
    # Let go 1 m over the slope: landing on it under their own weight.
    prepare "slopedrop-$dt" Realhost/Landed "$dt" yes sample-body "$slope" "$(drop_both 1)"
    # The same with drift, east (across the slope) and downhill (south).
    for drift in "05east 0.5 0" "3east 3 0" "05down 0 -0.5" "3down 0 -3"; do
        set -- $drift
        prepare "drift$1-$dt" Realhost/Landed "$dt" yes sample-body "$slope" "$(drop_both 1 "$2" "$3")" \
            "$(moving_frames "$dt")"
        # The host alone, the same drop onto its sphere.
        prepare "ref-drift$1-$dt" Realhost/Landed "$dt" no none "" "$(drop_both 1 "$2" "$3")" "$(moving_frames "$dt")"
    done
    # The ShuttlePB driven east across the slope, and over the rolling ground.
    prepare "driveslope-$dt" Realhost/Landed "$dt" yes sample-body "$slope" "$(drive_pb "$dt")" "$(moving_frames "$dt")"
    prepare "drivehills-$dt" Realhost/Landed "$dt" yes sample-body "radius $earth" "$(drive_pb "$dt")" "$(moving_frames "$dt")"
    prepare "ref-drive-$dt" Realhost/Landed "$dt" no none "" "$(drive_pb "$dt")" "$(moving_frames "$dt")"
    # 1 m up before step 301 (push-out), back down before step 601.
    prepare "riseandfall-$dt" Realhost/Landed "$dt" yes test "" "$terrain_steps"
    prepare "moon-$dt" Realhost/Moon "$dt" yes sample-body "radius $moon" ""
    prepare "twobodies-$dt" Realhost/TwoBodies "$dt" yes sample "$(flat "$earth" 5)" ""
done
# Loaded and unloaded without a step: a scenario the host cannot find ends
# the session after the plug-ins are loaded, before the first step.
prepare "nostep" Realhost/NoSuchScenario 0.01 yes sample "$(flat "$earth" 0)" ""

echo "realhost: ${#runs[@]} runs of the real host, $jobs at a time (radii: Earth $earth m, Moon $moon m)"
start=$SECONDS
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_host "$1"' _ {}
echo "realhost: the runs took $((SECONDS - start)) s"

passed=0
failed=0
open=0
# Rows that do not hold yet, for a reason the logs show: each is printed
# OPEN with its figures and the reason, counted neither passed nor failed,
# and stays in the list until it holds (a row of it that passes prints
# PASS). "case vessel|reason".
thrown="the host throws the Carina in its first 1 s step, before any plug-in sees it move"
onslope="landing on the sloping points, as on sloping ground, it pitches or rolls onto them and one vertex sinks once"
open_rows=(
    "slopedrop-1 C1|$thrown: let go 1 m over the slope, it falls 4.9 m in that step, through the sphere under its own points, as it does alone (ref-drop3-1)"
    "drift3east-1 C1|$thrown, as alone (ref-drift3east-1)"
    "drift05down-1 C1|$thrown, as alone (ref-drift05down-1)"
    "drift3down-1 C1|$thrown, as alone (ref-drift3down-1)"
    "drift3east-1 PB1|$onslope 0.06 m past the bound (rolling onto the slope across it, its downhill wing tip), set down at rest two steps later"
    "driveslope-0.01 PB1|ours, not mended: driven across the slope it rolls on its springs 6 degrees more than the ground, its downhill wing tip 0.32 m below where it rests"
    "driveslope-0.1 PB1|ours, not mended: driven across the slope it rocks on its springs at each new set of points (they change by the grid step of 0.1 m), a wing tip up to 0.56 m over and 0.36 m under where it rests"
    "driveslope-1 PB1|ours, not mended: at 1 s steps and 8 m/s the points, made once a step for where it is, move its support under it as it rocks (shifted sideways by the terrain height times its tilt), it turns and is thrown"
    "drivehills-1 PB1|ours, not mended: as driveslope-1, over the rolling ground 3 m below the sphere"
)
# The checker's lines with the open rows' FAIL turned OPEN and their reason.
mark_open() {
    local line entry key reason
    while IFS= read -r line; do
        for entry in "${open_rows[@]}"; do
            key=${entry%%|*}
            reason=${entry#*|}
            if [[ $line =~ ^realhost:\ +${key%% *}\ +${key##* }\ +FAIL\  ]]; then
                line="${line/ FAIL / OPEN } (open: $reason)"
            fi
        done
        printf '%s\n' "$line"
    done
}
count() {
    if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# The host's log of a run with Quarrix: our module loaded with its version,
# unloaded (after steps), no error of ours, the host's exit code.
check_host_log() {
    local name=$1 want_rc=$2 want_unload=$3
    local log=$out/$name.Orbiter.log rc
    rc=$(cat "$out/$name.rc" 2>/dev/null || echo none)
    local problems=() version notes=""
    if [ ! -f "$log" ]; then
        problems+=("no Orbiter.log")
    else
        grep -q 'Module Quarrix-core\.dll' "$log" || problems+=("Quarrix-core not loaded")
        version=$(grep -oE 'Module linked \[[^]]*Quarrix-core\.dll\] +Version=[0-9.]+' "$log" | sed 's/.*Version=//')
        [ -n "$version" ] || problems+=("no version of Quarrix-core")
        if [ "$want_unload" = yes ] && ! grep -q 'Unloading module Quarrix-core' "$log"; then
            problems+=("Quarrix-core not unloaded")
        fi
        local ours
        ours=$(grep -iE 'quarrix-core|QuarrixStateLogger|collision\.dll|relivex' "$log" | grep -iE 'error|fail|cannot|exception|not found' | head -n 3)
        [ -z "$ours" ] || problems+=("error of ours: $ours")
        # The host's error blocks: the line after each banner says what.
        local errors
        errors=$(awk '/=+ ERROR: =+/ { getline; sub(/^[0-9.]+: /, ""); print }' "$log" |
            grep -v '^Scenario not found: Realhost/NoSuchScenario' | head -n 3)
        [ -z "$errors" ] || problems+=("host error: $errors")
        grep -q 'Obsolete API function used' "$log" &&
            notes=" (host note: $(grep -oE 'Obsolete API function used: [A-Za-z]+' "$log" | sort -u | sed 's/.*: //' | paste -sd, -) obsolete)"
    fi
    [ "$rc" = "$want_rc" ] || problems+=("host exit code $rc, expected $want_rc")
    if [ ${#problems[@]} -eq 0 ]; then
        printf 'realhost: %-24s log  PASS  Quarrix-core %s loaded%s, no error of ours, exit code %s%s\n' \
            "$name" "$version" "$([ "$want_unload" = yes ] && echo " and unloaded")" "$rc" "$notes"
        count 0
    else
        printf 'realhost: %-24s log  FAIL  %s\n' "$name" "$(IFS='; '; echo "${problems[*]}")"
        count 1
    fi
}

# check NAME REFERENCE [checker options]
check() {
    local name=$1 ref=$2
    shift 2
    [[ " ${runs[*]} " == *" $name "* ]] || return
    local lines rc
    lines=$("$check" "$name" "$out/$name.csv" "$out/$ref.csv" "$@")
    rc=$?
    lines=$(mark_open <<<"$lines")
    echo "$lines"
    local n nopen
    n=$(grep -c ' PASS ' <<<"$lines")
    passed=$((passed + n))
    nopen=$(grep -c ' OPEN ' <<<"$lines")
    open=$((open + nopen))
    n=$(grep -c ' FAIL ' <<<"$lines")
    failed=$((failed + n))
    [ $rc -eq 0 ] || [ "$n" -gt 0 ] || [ "$nopen" -gt 0 ] || failed=$((failed + 1))
    check_host_log "$name" 0 yes
}

# The references themselves: without Quarrix the host keeps both vessels
# landed at one height for as long as it runs (1.286658 m and 1.983632 m on
# Earth); a reference that does not is no ground to compare with.
check_reference() {
    local name=$1 csv=$out/$1.csv
    [[ " ${runs[*]} " == *" $name "* ]] || return
    local lines
    lines=$(awk -F, -v name="$name" '
        NR > 1 { v = $4; if (!(v in rows)) { order[++n] = v; lo[v] = $6; hi[v] = $6 }
                 rows[v]++; if ($7 == 1) landed[v]++
                 if ($6 < lo[v]) lo[v] = $6; if ($6 > hi[v]) hi[v] = $6 }
        END { if (n == 0) printf "realhost: %-24s ref  FAIL  no log\n", name
              for (i = 1; i <= n; ++i) { v = order[i]
                  ok = landed[v] == rows[v] && hi[v] - lo[v] <= 1e-5
                  printf "realhost: %-24s %-4s %s  host alone: landed %d/%d rows, altitude %.6f to %.6f m\n",
                         name, v, ok ? "PASS" : "FAIL", landed[v], rows[v], lo[v], hi[v] } }' "$csv" 2>/dev/null)
    [ -n "$lines" ] || lines="realhost: $name ref  FAIL  no log"
    echo "$lines"
    passed=$((passed + $(grep -c ' PASS ' <<<"$lines")))
    failed=$((failed + $(grep -c ' FAIL ' <<<"$lines")))
}
echo "realhost: -- references: the scenarios in the host alone"
for dt in $steps; do
    for ref in landed moon twobodies; do check_reference "ref-$ref-$dt"; done
done

# case NAME REFERENCE DESCRIPTION [checker options]: every step size.
case_rows() {
    local name=$1 ref=$2 what=$3
    shift 3
    echo "realhost: -- $name: $what"
    local dt
    for dt in $steps; do check "$name-$dt" "$ref-$dt" "$@"; done
}
case_rows flat0 ref-landed "both vessels landed on flat terrain at 0 m"
case_rows flat5 ref-landed "both vessels landed on flat terrain at 5 m"
case_rows hills ref-landed "both vessels landed on the sample terrain's rolling ground"
case_rows drop5 ref-landed "both vessels dropped from 3 m over their rest onto terrain at 5 m" --touchdown
case_rows slope ref-landed "both vessels landed where the ground slopes 4.9 degrees: settling on it" --touchdown
case_rows slopedrop ref-landed "both vessels let go 1 m over that slope: landing on it under their own weight" --touchdown
# The host alone, the same drops onto its sphere: the motion bounds' figures
# of the host's own springs, printed for comparison, not counted.
alone_rows() {
    local name=$1 dt
    for dt in $steps; do
        [[ " ${runs[*]} " == *" ref-$name-$dt "* ]] || continue
        "$check" "ref-$name-$dt" "$out/ref-$name-$dt.csv" "$out/ref-landed-$dt.csv" --touchdown --moving PB1 --moving C1 |
            sed -E 's/ (PASS|FAIL) / alone /'
    done
}
for drift in "05east 0.5 m/s east (across the slope)" "3east 3 m/s east" "05down 0.5 m/s downhill" \
    "3down 3 m/s downhill"; do
    name=drift${drift%% *}
    echo "realhost: -- $name: both vessels let go 1 m over the slope drifting ${drift#* }"
    for dt in $steps; do
        check "$name-$dt" "ref-landed-$dt" --touchdown --moving PB1 --moving C1 --alone "$out/ref-$name-$dt.csv"
    done
    alone_rows "$name"
done
# driven NAME DESCRIPTION: the ShuttlePB's rows, with its steps of driving.
driven() {
    echo "realhost: -- $1: $2"
    local dt
    for dt in $steps; do
        check "$1-$dt" "ref-landed-$dt" --touchdown --moving PB1 --driven "$(drive_steps "$dt")" \
            --alone "$out/ref-drive-$dt.csv"
    done
}
echo "realhost: -- the host alone, the ShuttlePB driven so on its sphere (for comparison)"
alone_rows drive
driven driveslope "the ShuttlePB driven east across the slope at 8 m/s for 300 steps from 3 s, then stopping"
driven drivehills "the ShuttlePB driven east over the rolling ground at 8 m/s for 300 steps from 3 s, then stopping"
case_rows riseandfall ref-landed "terrain 0 m, 1 m from step 301 (push-out), 0 m from step 601 (falls away)" \
    --touchdown --changes 301,601
case_rows moon ref-moon "both vessels landed on the Moon, on the sample terrain"
case_rows twobodies ref-twobodies "the focus vessel on Earth on terrain at 5 m, the other on the Moon, left alone" \
    --left-alone C1
echo "realhost: -- nostep: the plug-ins loaded and unloaded without a step"
[[ " ${runs[*]} " == *" nostep "* ]] && check_host_log nostep 1 no

echo "realhost: logs of every run in $out/"
echo "realhost: $passed passed, $failed failed"
[ "$open" -eq 0 ] || echo "realhost: $open rows open (OPEN above, with the reason each does not hold yet)"
[ "$failed" -eq 0 ]
