#!/usr/bin/env python3
"""Prints the direct step's figures from scripts/bench-direct-step.sh: for each
build (native, 32-bit under Wine), frame and tag, the fastest time of each CPU
level in the older and this build, the speed-up, and this build's time over
the frame's memory floor."""
import collections
import os
import sys


def read(path):
    best = {}
    floors = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            # Frame names may hold spaces ("worst case").
            if parts[0] == "floor":
                key = " ".join(parts[1:-1])
                floors[key] = min(floors.get(key, 1e30), float(parts[-1]))
            elif parts[0] == "direct":
                key = (parts[1], " ".join(parts[2:-2]), int(parts[-2]))
                best[key] = min(best.get(key, 1e30), float(parts[-1]))
    return best, floors


def report(title, old_path, new_path):
    old, _ = read(old_path)
    new, floors = read(new_path)
    print(f"## {title}")
    print("| frame | tag | level | before ms | after ms | speed-up | after / memory floor |")
    print("|---|---|---|---|---|---|---|")
    for (level, frame, tag), ms in sorted(new.items(), key=lambda kv: (kv[0][1], kv[0][2], kv[0][0])):
        before = old.get((level, frame, tag))
        speedup = f"{before / ms:.1f}" if before else "-"
        before_text = f"{before:.2f}" if before else "-"
        print(f"| {frame} | {tag} | {level} | {before_text} | {ms:.2f} | {speedup} | {ms / floors[frame]:.1f} |")
    print()


def main():
    out = sys.argv[1]
    report("native", os.path.join(out, "old.txt"), os.path.join(out, "new.txt"))
    report("32-bit build under Wine", os.path.join(out, "old-win32.txt"), os.path.join(out, "new-win32.txt"))


if __name__ == "__main__":
    main()
