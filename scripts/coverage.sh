#!/usr/bin/env bash
# Line and function coverage of the native test suite, per source folder:
# builds the coverage preset (gcc --coverage, Debug), runs every native test
# on it and sums what gcov counted. A figure to look at, not a target; not
# part of the README's test command.
#
#   scripts/coverage.sh            build, run the tests afresh, summarise
#   QX_COVERAGE_RUN=0 scripts/coverage.sh    summarise the counts there are
#
# Prints a line per folder of the project's own code (tests, benchmarks and
# fuzz targets left out) and the total; build/coverage/coverage-files.txt
# has the same per file, with the lines never run.
#
# Environment: QX_JOBS (default: all cores) caps the build and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${QX_JOBS:-$(nproc)}
build=build/coverage

for tool in gcov python3; do
    command -v "$tool" >/dev/null || { echo "coverage: $tool is missing" >&2; exit 1; }
done

if [ "${QX_COVERAGE_RUN:-1}" != 0 ]; then
    cmake --preset coverage >/dev/null
    cmake --build --preset coverage -j "$jobs"
    # Counts of an earlier run would add to this one's.
    find "$build" -name '*.gcda' -delete
    # A failing test still leaves its counts; the summary says how many failed.
    ctest --preset coverage -j "$jobs" >"$build/coverage-tests.log" 2>&1 || true
    grep -E '^[0-9]+% tests passed' "$build/coverage-tests.log" || true
fi

python3 - "$PWD" "$build" <<'EOF'
import collections, json, os, subprocess, sys

root = sys.argv[1]
build = os.path.join(root, sys.argv[2])
skip = ("tests/", "bench/", "fuzz/", "build/")

# Every object the build compiled (.gcno), whether or not a test ran it.
notes = []
for d, _, files in os.walk(build):
    notes += [os.path.join(d, f) for f in files if f.endswith(".gcno")]

lines = collections.defaultdict(dict)   # file -> line -> run at all
funcs = collections.defaultdict(dict)   # file -> (name, line) -> run at all
for n in sorted(notes):
    out = subprocess.run(["gcov", "--json-format", "--stdout", "-o", os.path.dirname(n), n],
                         capture_output=True, text=True, cwd=build).stdout
    for doc in out.splitlines():
        if not doc.startswith("{"):
            continue
        for f in json.loads(doc)["files"]:
            path = os.path.relpath(os.path.realpath(os.path.join(build, f["file"])), root)
            if path.startswith("..") or path.startswith(skip):
                continue
            for l in f["lines"]:
                key = l["line_number"]
                lines[path][key] = lines[path].get(key, False) or l["count"] > 0
            for fn in f["functions"]:
                key = (fn["name"], fn["start_line"])
                funcs[path][key] = funcs[path].get(key, False) or fn["execution_count"] > 0

def tally(files):
    lr = sum(sum(lines[p].values()) for p in files)
    lt = sum(len(lines[p]) for p in files)
    fr = sum(sum(funcs[p].values()) for p in files)
    ft = sum(len(funcs[p]) for p in files)
    return lr, lt, fr, ft

def row(name, t):
    lr, lt, fr, ft = t
    pct = lambda a, b: f"{100.0 * a / b:5.1f} %" if b else "    -  "
    return f"{name:<28} {pct(lr, lt)}  {lr:6d} of {lt:6d} lines   {pct(fr, ft)}  {fr:5d} of {ft:5d} functions"

folders = collections.defaultdict(list)
for p in lines:
    folders[os.path.dirname(p) or "."].append(p)
print(f"{'folder':<28} {'lines':>7}{'':31}functions")
for d in sorted(folders):
    print(row(d, tally(folders[d])))
print(row("all", tally(list(lines))))

with open(os.path.join(build, "coverage-files.txt"), "w") as out:
    for p in sorted(lines):
        never = [str(k) for k, run in sorted(lines[p].items()) if not run]
        out.write(row(p, tally([p])) + "\n")
        if never:
            out.write("    never run: " + " ".join(never) + "\n")
EOF
