#!/usr/bin/env python3
"""Turns the benchmark JSON of the native and the 32-bit build into the table
of ratios against their targets, and a chart of ns per pixel per path.

    report.py NATIVE_JSON [WIN32_JSON] --chart PNG [--machine TEXT]
"""
import argparse
import json
import os
import statistics
import subprocess
import tempfile


def load(path):
    with open(path) as f:
        data = json.load(f)
    times = {}
    for b in data["benchmarks"]:
        # With repetitions, the fastest of them stands for the case.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "min":
            continue
        name = b.get("run_name", b["name"]).split("/min_time")[0].split("/real_time")[0].rstrip("/")
        ms = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ms")]
        times[name] = ms
    return times


def photos(times, variant):
    return sorted({n.split("/")[1] for n in times if n.endswith("/" + variant) and n.startswith("memory floor/")})


def ratios(t):
    rows = []
    p8 = photos(t, "8-bit")
    full = photos(t, "full")

    def each(prefix, variant, over, names):
        return [t[f"{prefix}/{p}/{variant}"] / t[f"{over}/{p}/{variant}"] for p in names
                if f"{prefix}/{p}/{variant}" in t]

    warm = each("warm table", "8-bit", "memory floor", p8)
    warm_full = each("warm table", "full", "memory floor", full)
    rows.append(("1 warm table / memory floor (8-bit photos)", max(warm), "<= 1.5", max(warm) <= 1.5,
                 "each: " + ", ".join(f"{r:.2f}" for r in warm) + "; full precision: " +
                 ", ".join(f"{r:.2f}" for r in warm_full)))
    changed = each("setting changed", "8-bit", "memory floor", p8)
    rows.append(("2 setting changed / memory floor (8-bit photos)", max(changed), "<= 2", max(changed) <= 2,
                 "each: " + ", ".join(f"{r:.2f}" for r in changed)))
    libm = [k for k in t if k.startswith("direct step libm scalar loop/")]
    direct = []
    for k in libm:
        data = k.split("/", 1)[1]
        direct.append((data, t[k] / t["direct/" + data]))
    if direct:
        worst3 = min(r for _, r in direct)
        rows.append(("3 libm scalar loop / direct step", worst3, ">= 4", worst3 >= 4,
                     "; ".join(f"{d}: {r:.2f}" for d, r in direct)))
    if "table creation" in t and "page-fault floor" in t:
        create = t["table creation"] / t["page-fault floor"]
        rows.append(("4 table creation / page-fault floor", create, "<= 1.2", create <= 1.2,
                     f"{t['table creation']:.1f} ms against {t['page-fault floor']:.1f} ms"))
    ff = [(p, t[f"ffmpeg hue/{p}/10-bit"] / t[f"warm table/{p}/full"]) for p in full if f"ffmpeg hue/{p}/10-bit" in t]
    if ff:
        worst5 = min(r for _, r in ff)
        rows.append(("5 ffmpeg hue / steady frame", worst5, ">= 3", worst5 >= 3,
                     "; ".join(f"{p}: {r:.2f}" for p, r in ff)))
    # High-entropy frames against the direct step of the same frame; the
    # slot-read floor says what a bare read per pixel costs on this machine.
    for frame, new_goal, warm_goal in [("worst case", 1.5, 0.75), ("grain 200K", 1.0, 0.25),
                                       ("grain 500K", 1.0, 0.25)]:
        direct_ms = t.get(f"direct/{frame}")
        if direct_ms is None:
            continue
        floor = t.get(f"slot read floor/{frame}")
        fill = t.get(f"slot fill floor/{frame}")
        note = f"direct step {direct_ms:.1f} ms" + (f", slot-read floor {floor / direct_ms:.2f}" if floor else "") + \
            (f", slot-fill floor {fill / direct_ms:.2f}" if fill else "")
        for case, goal in [("setting changed", new_goal), ("warm table", warm_goal)]:
            if f"{case}/{frame}" in t:
                r = t[f"{case}/{frame}"] / direct_ms
                rows.append((f"{frame}: {case} / direct step", r, f"<= {goal}", r <= goal, note))
    for k in sorted(n for n in t if n.startswith("rgba frame/") and n != "rgba frame/noise"):
        name = k.split("/", 1)[1]
        floor = t.get(f"rgba memory floor/{name}")
        if floor:
            noise = t.get("rgba frame/noise", float("nan"))
            rows.append((f"RGBA {name}: frame / RGBA memory floor", t[k] / floor, "-", True,
                         f"frame {t[k]:.2f} ms, noise {noise:.2f} ms, floor {floor:.2f} ms"))
    return rows


def describe(t):
    lines = []
    for p in photos(t, "8-bit"):
        if f"first frame after switching on/{p}/8-bit" in t:
            lines.append(f"  first frame after switching on, {p}/8-bit: {t[f'first frame after switching on/{p}/8-bit']:.1f} ms")
    for w in ["worst case", "grain 200K", "grain 500K"]:
        for case in ["memory floor", "slot read floor", "slot fill floor", "warm table", "setting changed",
                     "first frame after switching on", "direct"]:
            if f"{case}/{w}" in t:
                lines.append(f"  {w}, {case}: {t[f'{case}/{w}']:.1f} ms")
    return lines


def print_table(title, t):
    print(f"\n{title}")
    print(f"  {'ratio':52} {'value':>7}  {'target':>7}  met   details")
    for name, value, target, met, details in ratios(t):
        print(f"  {name:52} {value:7.2f}  {target:>7}  {'yes' if met else 'NO ':3}   {details}")
    for line in describe(t):
        print(line)


PATHS = [("memory floor", "memory floor"), ("slot read floor", "slot-read floor"), ("warm table", "warm"),
         ("setting changed", "new setting"), ("direct", "direct step")]
FRAMES = [("photographs", "8-bit photographs (median)"), ("grain 200K", "grain, 200K pairs"),
          ("grain 500K", "grain, 500K pairs"), ("worst case", "all 2,073,600 pairs distinct")]


def ns_per_pixel(t, case, frame):
    if frame == "photographs":
        values = [t[f"{case}/{p}/8-bit"] for p in photos(t, "8-bit") if f"{case}/{p}/8-bit" in t]
        ms = statistics.median(values) if values else None
    else:
        ms = t.get(f"{case}/{frame}")
    return None if ms is None else ms * 1e6 / (1920 * 1080)


def chart(builds, png):
    rows = []
    for frame, label in FRAMES:
        row = [label]
        for _, t in builds:
            for case, _ in PATHS:
                v = ns_per_pixel(t, case, frame)
                row.append("NaN" if v is None else f"{v:.3f}")
        rows.append(row)
    titles = [f"{build}: {path}" for build, _ in builds for _, path in PATHS]
    with tempfile.TemporaryDirectory() as d:
        data = os.path.join(d, "data.txt")
        with open(data, "w") as f:
            for row in rows:
                f.write('"' + row[0] + '" ' + " ".join(row[1:]) + "\n")
        plots = ", ".join(f"'{data}' using {i + 2}:xtic(1) title '{name}'" for i, name in enumerate(titles))
        script = f"""set terminal pngcairo size 1200,560 font 'sans,10'
set output '{png}'
set title 'Quenlor: ns per pixel, 1920x1080, one thread, by frame kind (log scale)'
set style data histograms
set style histogram clustered gap 2
set style fill solid 0.8 border -1
set logscale y
set ylabel 'ns per pixel'
set key outside right
set grid ytics
plot {plots}
"""
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("native")
    parser.add_argument("win32", nargs="?")
    parser.add_argument("--chart")
    parser.add_argument("--machine", default="")
    args = parser.parse_args()
    builds = [("native", load(args.native))]
    if args.win32 and os.path.exists(args.win32):
        builds.append(("32-bit, Wine", load(args.win32)))
    if args.machine:
        print(args.machine)
    for name, t in builds:
        print_table(name, t)
    if args.chart:
        chart(builds, args.chart)
        print(f"\nchart: {args.chart}")


if __name__ == "__main__":
    main()
