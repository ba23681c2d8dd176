#!/usr/bin/env python3
"""Summary of one benchmark run: reads the JSON files Google Benchmark wrote
(medians of repeated runs) and prints the ratio tables and the targets.

Exit status 1 when a target fails, 0 otherwise."""

import json
import sys

FLAT_LIMIT = 1.3      # per-vessel step time at 10,000 vessels over that at 10
# Per-vessel registration time over that at 1,000 vessels. A scan of the
# registry per registration would make these 10x and 100x; what remains
# beyond 1x is the registry outgrowing the caches.
LINEAR_LIMITS = {10000: 1.5, 100000: 2.5}
# A step of 1,000 vessels on DEM terrain over the same step on the flat
# benchmark provider.
DEM_STEP_LIMIT = 1.3
# Vessels that move over the tilted plane: their per-vessel step time over
# the resting step's on flat ground in the same run, as measured for the
# build at 8395b33 (medians of three runs of five interleaved repetitions).
# A later build holds its moving step within MOVING_LIMIT times these.
MOVING_BASELINE = {
    ("BM_maincall_taxi", 10): 1.24,
    ("BM_maincall_taxi", 10000): 1.20,
    ("BM_maincall_landing", 10): 1.13,
    ("BM_maincall_landing", 10000): 1.08,
}
MOVING_LIMIT = 1.1


def load(paths):
    """name -> counters and times of the median aggregate (or the single run)."""
    runs = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            name = b.get("run_name", b["name"])
            kind = b.get("aggregate_name")
            if kind not in (None, "median", "mean"):
                continue
            entry = runs.setdefault(name, {})
            entry[kind or "median"] = b
    return runs


def median(runs, name):
    entry = runs.get(name)
    return entry.get("median") if entry else None


def worst_allocs(runs, name, key):
    """The larger of median and mean, so that one allocating repetition
    is not hidden behind the median."""
    entry = runs.get(name, {})
    values = [b[key] for b in entry.values() if key in b]
    return max(values) if values else None


def ns(seconds):
    return seconds * 1e9


def scaling_table(runs, prefix, counts, title):
    """Prints per-vessel time relative to 10 vessels; returns the 10,000/10 ratio."""
    rows = []
    base = median(runs, f"{prefix}/10")
    for n in counts:
        b = median(runs, f"{prefix}/{n}")
        if b is None:
            continue
        rows.append((n, b))
    if not rows or base is None:
        print(f"{title}: no results")
        return None
    print(title)
    print(f"  {'vessels':>8}  {'ns/vessel/step':>14}  {'ratio to 10':>11}  {'host calls/vessel':>17}  {'allocs/step':>11}")
    for n, b in rows:
        allocs = worst_allocs(runs, f"{prefix}/{n}", "allocs_per_step")
        print(f"  {n:>8}  {ns(b['per_vessel']):>14.1f}  {b['per_vessel'] / base['per_vessel']:>11.2f}"
              f"  {b['host_calls_per_unit']:>17.1f}  {allocs:>11.3g}")
    top = median(runs, f"{prefix}/10000")
    return top["per_vessel"] / base["per_vessel"] if top else None


def main(paths):
    runs = load(paths)
    failures = []
    print()
    print("== Summary")

    flat = scaling_table(runs, "BM_maincall", [1, 10, 100, 1000, 10000],
                         "maincall, steady state, fake bridge table (collision objects)")
    host_flat = None
    if any(name.startswith("BM_host_poststep/") for name in runs):
        host_flat = scaling_table(runs, "BM_host_poststep", [1, 10, 100, 1000, 10000],
                                  "through the host stand-in: opcPostStep of Quarrix-core.dll, collision.dll loaded")
    whole = [(n, median(runs, f"BM_host_step/{n}")) for n in (10, 10000)]
    if all(b for _, b in whole):
        print("whole host step (the stand-in's own world step included)")
        for n, b in whole:
            print(f"  {n:>8} vessels: {ns(b['per_vessel']):.1f} ns/vessel, "
                  f"{b['host_calls_per_unit']:.1f} host calls/vessel")

    moving = [(n, median(runs, f"BM_maincall_moving/{n}")) for n in (10, 10000)]
    if all(b for _, b in moving):
        print("maincall, terrain moving every step (host update and push-out for every vessel)")
        for n, b in moving:
            print(f"  {n:>8} vessels: {ns(b['per_vessel']):.1f} ns/vessel, "
                  f"{b['host_calls_per_unit']:.1f} host calls/vessel, "
                  f"{worst_allocs(runs, f'BM_maincall_moving/{n}', 'allocs_per_step'):.3g} allocs/step")

    plane = [(n, median(runs, f"BM_maincall_plane/{n}"), median(runs, f"BM_maincall/{n}")) for n in (10, 10000)]
    if all(b for _, b, _ in plane):
        print("maincall, steady state on a plane tilted 20 degrees (heights differing under every vessel)")
        for n, b, f in plane:
            beside = f", {b['per_vessel'] / f['per_vessel']:.2f}x the flat step" if f else ""
            print(f"  {n:>8} vessels: {ns(b['per_vessel']):.1f} ns/vessel{beside}, "
                  f"{b['host_calls_per_unit']:.1f} host calls/vessel, "
                  f"{worst_allocs(runs, f'BM_maincall_plane/{n}', 'allocs_per_step'):.3g} allocs/step")

    moving_ratios = {}
    if any(name.startswith(("BM_maincall_taxi/", "BM_maincall_landing/")) for name in runs):
        print("maincall, vessels moving over a plane tilted 20 degrees, beside the resting steps")
        print(f"  {'':<20} {'vessels':>8}  {'ns/vessel/step':>14}  {'x flat rest':>11}  {'x plane rest':>12}"
              f"  {'host calls/vessel':>17}  {'updates/vessel/step':>19}  {'allocs/step':>11}")
        for prefix, what in (("BM_maincall", "resting, flat"), ("BM_maincall_plane", "resting, plane"),
                             ("BM_maincall_taxi", "taxiing 10 m/s"), ("BM_maincall_landing", "landing, drift")):
            for n in (10, 10000):
                b = median(runs, f"{prefix}/{n}")
                flat_rest = median(runs, f"BM_maincall/{n}")
                plane_rest = median(runs, f"BM_maincall_plane/{n}")
                if not b:
                    continue
                x_flat = b["per_vessel"] / flat_rest["per_vessel"] if flat_rest else float("nan")
                x_plane = b["per_vessel"] / plane_rest["per_vessel"] if plane_rest else float("nan")
                if prefix in ("BM_maincall_taxi", "BM_maincall_landing"):
                    moving_ratios[(prefix, n)] = x_flat
                print(f"  {what:<20} {n:>8}  {ns(b['per_vessel']):>14.1f}  {x_flat:>11.2f}  {x_plane:>12.2f}"
                      f"  {b['host_calls_per_unit']:>17.1f}  {b.get('updates_per_vessel_step', 0.0):>19.3f}"
                      f"  {worst_allocs(runs, f'{prefix}/{n}', 'allocs_per_step'):>11.3g}")

    reg = [(n, median(runs, f"BM_register/{n}")) for n in (1000, 10000, 100000)]
    reg = [(n, b) for n, b in reg if b]
    if reg:
        print("registering n vessels into empty registries")
        for n, b in reg:
            print(f"  {n:>8} vessels: {ns(b['per_vessel']):.1f} ns/vessel, "
                  f"ratio to {reg[0][0]}: {b['per_vessel'] / reg[0][1]['per_vessel']:.2f}, "
                  f"{b['host_calls_per_unit']:.1f} host calls/vessel, {b['allocs_per_unit']:.2f} allocs/vessel")

    api = sorted(name for name in runs if name.startswith("TerrainApi/"))
    if api:
        print("terrain API, per call, over 10 and 10,000 registered vessels")
        calls = sorted({name.split("/")[1] for name in api})
        for call in calls:
            small = median(runs, f"TerrainApi/{call}/10")
            large = median(runs, f"TerrainApi/{call}/10000")
            if small and large:
                print(f"  {call:<22} {ns(small['per_call']):>8.1f} ns  ratio 10000/10: "
                      f"{large['per_call'] / small['per_call']:.2f}  host calls/call: {large['host_calls_per_unit']:.1f}"
                      f"  allocs/call: {worst_allocs(runs, f'TerrainApi/{call}/10000', 'allocs_per_call'):.3g}")

    for provider in (1, 0):
        b = median(runs, f"BM_getelevation/provider:{provider}")
        if b:
            print(f"getelevation alone, provider {'answering' if provider else 'absent'}: {ns(b['per_call']):.1f} ns/query")

    dem_flat = median(runs, "BM_dem_step/provider:0")
    dem_dem = median(runs, "BM_dem_step/provider:1")
    dem_two = median(runs, "BM_dem_step/provider:2")
    dem_ratio = dem_two_ratio = None
    if dem_flat and dem_dem:
        dem_ratio = dem_dem["per_vessel"] / dem_flat["per_vessel"]
        print("DEM provider: a steady step with 1,000 landed vessels spread over the body")
        print(f"  flat provider: {ns(dem_flat['per_vessel']):.1f} ns/vessel, "
              f"DEM terrain: {ns(dem_dem['per_vessel']):.1f} ns/vessel, ratio {dem_ratio:.2f}")
    if dem_flat and dem_two:
        dem_two_ratio = dem_two["per_vessel"] / dem_flat["per_vessel"]
        print(f"  two packs (a fine one over a quarter of the vessels, the first): "
              f"{ns(dem_two['per_vessel']):.1f} ns/vessel, ratio {dem_two_ratio:.2f}")
    warm = median(runs, "BM_dem_query_warm")
    if warm:
        print(f"DEM provider: warm body-aware query {ns(warm['per_call']):.1f} ns")
    mem_name = next((name for name in sorted(runs) if name.startswith("BM_dem_memory")), None)
    mem = median(runs, mem_name) if mem_name else None
    if mem:
        mib = 1024.0 * 1024.0
        print(f"DEM provider memory: pack {mem['pack_bytes'] / mib:.0f} MiB, cache budget "
              f"{mem['cache_budget_bytes'] / mib:.0f} MiB, tiles held {mem['cache_held_bytes'] / mib:.2f} MiB, "
              f"the process's resident memory {mem['rss_growth_bytes'] / mib:.2f} MiB more than before the provider "
              f"loaded, after 100,000 queries all over the pack")

    def first(prefix):
        name = next((n for n in sorted(runs) if n.startswith(prefix)), None)
        return median(runs, name) if name else None

    def seconds(b):
        return b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]

    gib = 1024.0 ** 3
    global_pack = first("BM_pack_global_write")
    if global_pack:
        print(f"Terrain packs: a global Moon of {global_pack['posts'] / 1e9:.2f} billion posts on a 0.5 m lattice "
              f"(neighbouring posts {global_pack['rms_neighbour_m']:.1f} m apart, rms), written in "
              f"{global_pack['write_seconds']:.0f} s")
        print(f"  compact pack {global_pack['pack_bytes'] / gib:.2f} GiB, raw int16 {global_pack['raw_int16_bytes'] / gib:.2f} GiB, "
              f"the plain form (version 1) {global_pack['plain_pack_bytes'] / gib:.2f} GiB")
    pack_open = first("BM_pack_open")
    if pack_open:
        print(f"  opening it (header and the index of {pack_open['tiles']:.0f} tiles): {seconds(pack_open) * 1e3:.2f} ms")
    for compact in (0, 1):
        b = median(runs, f"BM_pack_tile_read/compact:{compact}")
        if b:
            print(f"  a tile of 64 x 64 posts read, not cached, {'compact' if compact else 'plain'}: "
                  f"{seconds(b) * 1e6:.1f} us (pack of 4096 x 4096 posts: {b['pack_bytes'] / (1024.0 ** 2):.1f} MiB)")

    print()
    print("== Targets")

    def check(ok, text):
        print(f"  [{'ok' if ok else 'FAIL'}] {text}")
        if not ok:
            failures.append(text)

    if flat is None:
        check(False, "maincall scaling: no results for 10 and 10,000 vessels")
    else:
        check(flat <= FLAT_LIMIT, f"maincall per-vessel time 10,000 vs 10 vessels: {flat:.2f}x (at most {FLAT_LIMIT}x)")
    if host_flat is not None:
        print(f"  [info] through the host stand-in, per-vessel time 10,000 vs 10 vessels: {host_flat:.2f}x")

    steady = [worst_allocs(runs, f"BM_maincall/{n}", "allocs_per_step") for n in (1, 10, 100, 1000, 10000)]
    steady += [worst_allocs(runs, f"{prefix}/{n}", "allocs_per_step")
               for prefix in ("BM_maincall_plane", "BM_maincall_taxi", "BM_maincall_landing") for n in (10, 10000)]
    steady = [a for a in steady if a is not None]
    if steady:
        check(max(steady) == 0, f"heap allocations per steady-state step, resting and moving: {max(steady):.3g} (must be 0)")
    else:
        check(False, "heap allocations per steady-state step: no results")
    for (prefix, n), baseline in MOVING_BASELINE.items():
        ratio = moving_ratios.get((prefix, n))
        if ratio is None:
            continue
        check(ratio <= MOVING_LIMIT * baseline,
              f"{prefix}/{n}: {ratio:.2f}x the flat resting step (8395b33: {baseline:.2f}x; "
              f"at most {MOVING_LIMIT}x that, {MOVING_LIMIT * baseline:.2f}x)")
    host_steady = [worst_allocs(runs, f"BM_host_poststep/{n}", "allocs_per_step") for n in (1, 10, 100, 1000, 10000)]
    host_steady = [a for a in host_steady if a is not None]
    if host_steady:
        print(f"  [info] heap allocations per steady-state opcPostStep (core, collision and host stand-in): {max(host_steady):.3g}")

    if not reg or reg[0][0] != 1000:
        check(False, "registration: no results for 1,000 vessels")
    else:
        base = reg[0][1]["per_vessel"]
        for n, b in reg[1:]:
            limit = LINEAR_LIMITS.get(n)
            if limit is None:
                continue
            ratio = b["per_vessel"] / base
            check(ratio <= limit,
                  f"registration per-vessel time {n} vs 1000 vessels: {ratio:.2f}x "
                  f"(linear: at most {limit}x; a scan per registration: {n // 1000}x)")

    if any(name.startswith("BM_dem_") for name in runs):
        if dem_ratio is None:
            check(False, "DEM step: no results for the flat and the DEM provider")
        else:
            check(dem_ratio <= DEM_STEP_LIMIT,
                  f"step with 1,000 vessels, DEM terrain over the flat provider: {dem_ratio:.2f}x "
                  f"(at most {DEM_STEP_LIMIT}x)")
        if dem_two_ratio is None:
            check(False, "DEM step: no results for a body of two packs")
        else:
            check(dem_two_ratio <= DEM_STEP_LIMIT,
                  f"step with 1,000 vessels, a body of two packs over the flat provider: {dem_two_ratio:.2f}x "
                  f"(at most {DEM_STEP_LIMIT}x)")
        if mem:
            check(mem["cache_held_bytes"] <= mem["cache_budget_bytes"],
                  f"DEM provider tiles held {mem['cache_held_bytes'] / mib:.2f} MiB within its budget of "
                  f"{mem['cache_budget_bytes'] / mib:.0f} MiB, with a pack of {mem['pack_bytes'] / mib:.0f} MiB")

    if global_pack:
        check(global_pack["pack_bytes"] <= global_pack["raw_int16_bytes"],
              f"the global pack, {global_pack['pack_bytes'] / gib:.2f} GiB, no larger than its raw int16 data, "
              f"{global_pack['raw_int16_bytes'] / gib:.2f} GiB")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
