#!/usr/bin/env bash
# scripts/wine-prefix.sh makes a prefix afresh by removing the folder it is
# given: a folder that is no Wine prefix (a home folder, the source tree) or
# an empty name, which stands for the current folder, must be refused and
# left as it was. Wine is stood in for by programs that fail, so nothing
# here needs it.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
for tool in wine wineboot wineserver; do
    printf '#!/bin/sh\nexit 1\n' >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
export PATH="$work/bin:$PATH"

failures=0
check() {
    local what=$1 folder=$2 rc=$3
    if [ "$rc" -eq 0 ]; then
        echo "FAIL: $what: exit code 0" >&2
        failures=$((failures + 1))
    fi
    if [ ! -f "$folder/keep.txt" ]; then
        echo "FAIL: $what: $folder/keep.txt was removed" >&2
        failures=$((failures + 1))
    fi
}

# A folder with files of its own, given as the prefix.
mkdir -p "$work/notes"
echo notes >"$work/notes/keep.txt"
"$script" start "$work/notes" >/dev/null 2>&1
check "a folder that is no Wine prefix" "$work/notes" $?

# An empty prefix, from the folder it would stand for.
mkdir -p "$work/here"
echo here >"$work/here/keep.txt"
(cd "$work/here" && "$script" start "" >/dev/null 2>&1)
check "an empty prefix" "$work/here" $?

[ "$failures" -eq 0 ] && echo "wine-prefix.sh keeps folders that are not its own"
exit "$failures"
