#!/usr/bin/env bash
# Mutation run: applies each single-line fault of a list, one at a time, to a
# scratch copy of the tree, builds it and runs the tests that must break.
# Reports per fault whether they did (caught) or not (slipped), and the
# totals. A way to find tests that are missing, not a target; not part of
# the README's test command.
#
#   scripts/mutate.sh [LIST]      (default scripts/mutations.txt)
#
# LIST holds records of three lines (blank lines and lines starting with '#'
# between them are left out):
#   @ PRESET FILE TESTS   the build preset (native or host-abi), the file,
#                         and a CTest -R pattern of the tests that must break
#   - TEXT                text found exactly once in the file ...
#   + TEXT                ... and what it becomes (may be empty)
#
# The copy lives in build/mutate/tree (its builds too, kept between runs so
# only what a fault touches is built again); the tree itself is not changed.
# Each run first builds the copy unchanged and runs all of its tests.
#
# Environment: QX_JOBS (default: all cores); QX_MUTATE_MATCH, a text the
# records' FILE must hold to be run (default: every record).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
list=${1:-scripts/mutations.txt}
jobs=${QX_JOBS:-$(nproc)}
match=${QX_MUTATE_MATCH:-}
scratch=$root/build/mutate/tree
logs=$root/build/mutate/logs

command -v python3 >/dev/null || { echo "mutate: python3 is missing" >&2; exit 1; }
[ -f "$list" ] || { echo "mutate: no list $list" >&2; exit 2; }

# The tree as it is now, tracked files and new ones, into the copy; tar keeps
# their times, so an unchanged file is not built again.
mkdir -p "$scratch" "$logs"
rm -f "$logs"/*.log
git ls-files -z --cached --others --exclude-standard | tar -c --null -T - -f - | tar -x -f - -C "$scratch"
# Files an earlier run changed came back with their old times, older than
# what their faults built, in whichever preset built them last: each is
# built again.
touched=$root/build/mutate/touched
if [ -f "$touched" ]; then
    sort -u -o "$touched" "$touched"
    while IFS= read -r f; do [ -f "$scratch/$f" ] && touch "$scratch/$f"; done <"$touched"
fi

# The records, as PRESET<TAB>FILE<TAB>TESTS<TAB>FROM<TAB>TO lines.
records=$(python3 - "$list" <<'EOF'
import sys
rec, out = None, []
for n, line in enumerate(open(sys.argv[1]), 1):
    line = line.rstrip("\n")
    if not line.strip() or line.startswith("#"):
        continue
    tag, text = line[:1], line[2:]
    if tag == "@":
        parts = text.split()
        if len(parts) != 3:
            sys.exit(f"mutate: {sys.argv[1]}:{n}: '@ PRESET FILE TESTS' expected")
        rec = parts
    elif tag == "-" and rec and len(rec) == 3:
        rec.append(text)
    elif tag == "+" and rec and len(rec) == 4:
        rec.append(text)
        if any("\t" in f for f in rec):
            sys.exit(f"mutate: {sys.argv[1]}:{n}: no tabs in a record")
        out.append("\t".join(rec))
        rec = None
    else:
        sys.exit(f"mutate: {sys.argv[1]}:{n}: a '@', '-', '+' record expected")
print("\n".join(out))
EOF
) || exit 2

# replace FILE FROM TO: FROM must be there exactly once.
replace() {
    python3 - "$@" <<'EOF'
import sys
path, old, new = sys.argv[1:4]
text = open(path).read()
if text.count(old) != 1:
    sys.exit(1)
open(path, "w").write(text.replace(old, new))
EOF
}

# The failed and total counts of a CTest log, as "N M".
counts() {
    sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$1" | tail -n 1
}

declare -A built=()
baseline() {
    local preset=$1 log="$logs/baseline-$1.log"
    (cd "$scratch" && cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" &&
        ctest --preset "$preset" -j "$jobs") >"$log" 2>&1
    if [ $? -ne 0 ]; then
        echo "mutate: the unchanged copy does not build or pass its $preset tests: $log" >&2
        exit 1
    fi
    built[$preset]=1
}

caught=0 slipped=0 nobuild=0 stale=0 n=0
while IFS=$'\t' read -r preset file tests from to; do
    [ -n "$preset" ] || continue
    [ -z "$match" ] || [[ "$file" == *"$match"* ]] || continue
    n=$((n + 1))
    [ -n "${built[$preset]:-}" ] || baseline "$preset"
    target="$scratch/$file"
    log="$logs/$n.log"
    what="$file: '${from#"${from%%[![:space:]]*}"}'"
    cp "$target" "$log.orig" 2>/dev/null
    echo "$file" >>"$touched"
    if ! replace "$target" "$from" "$to" 2>/dev/null; then
        printf 'stale    %s (not found once; the list needs this row mended)\n' "$what"
        stale=$((stale + 1))
        continue
    fi
    if ! (cd "$scratch" && cmake --build --preset "$preset" -j "$jobs") >"$log" 2>&1; then
        printf 'no build %s\n' "$what"
        nobuild=$((nobuild + 1))
    else
        (cd "$scratch" && ctest --preset "$preset" -j "$jobs" -R "$tests") >>"$log" 2>&1
        read -r bad total <<<"$(counts "$log")"
        if [ -z "${total:-}" ] || [ "$total" -eq 0 ]; then
            printf 'stale    %s (no test matches %s)\n' "$what" "$tests"
            stale=$((stale + 1))
        elif [ "$bad" -gt 0 ]; then
            printf 'caught   %s (%d of %d tests of %s failed)\n' "$what" "$bad" "$total" "$tests"
            caught=$((caught + 1))
        else
            printf 'SLIPPED  %s (all %d tests of %s passed)\n' "$what" "$total" "$tests"
            slipped=$((slipped + 1))
        fi
    fi
    # Back as it was, with a new time, so the next build takes it again.
    cp "$log.orig" "$target"
    rm -f "$log.orig"
done <<<"$records"

echo "mutations: $n run, $caught caught, $slipped slipped, $nobuild did not build, $stale stale (logs: $logs/)"
[ "$slipped" -eq 0 ] && [ "$stale" -eq 0 ]
