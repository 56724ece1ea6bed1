#!/usr/bin/env python3
"""Fill time per matrix element, ours against a NEC-2 engine's, one thread each.

Writes the decks of BM_GeneralFill (bench/bench_general_fill.cpp): `wires`
parallel straight wires of `unknowns` segments, 0.25 m apart, 1 mm radius,
(unknowns + 1) x 5 cm long, 300 MHz, in free space and (the last line) the
smallest array half a metre over perfect ground. Runs nec2c on each (its "FILL" time,
CPU milliseconds) and velmor_bench's one-thread BM_GeneralFill on the same
model (CPU time per element), both pinned to the same core, one after the
other in the same run, the best of --repeat runs of each, and prints the
ratio ours / nec2c's per element.

usage: nec2c_fill_ratio.py [path/to/velmor_bench] [--cpu N] [--repeat K]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# wires, unknowns per wire, over perfect ground (0 or 1)
MODELS = [(20, 50, 0), (40, 50, 0), (60, 51, 0), (20, 50, 1)]
GROUND_HEIGHT = 0.5  # metres, as BM_GeneralFill's ground argument puts it


def deck(wires, unknowns, ground):
    length = (unknowns + 1) * 0.05
    z0 = GROUND_HEIGHT if ground else 0.0
    lines = ["CM %d parallel wires of %d segments" % (wires, unknowns), "CE"]
    for i in range(wires):
        x = 0.25 * i
        lines.append("GW %d %d %.4f 0 %.4f %.4f 0 %.4f 0.001"
                     % (i + 1, unknowns, x, z0, x, z0 + length))
    lines.append("GE %d" % (1 if ground else 0))
    if ground:
        lines.append("GN 1")
    lines += ["EX 0 1 %d 0 1 0" % (unknowns // 2 + 1), "FR 0 1 0 0 300 0", "XQ", "EN"]
    return "\n".join(lines) + "\n"


def pinned(cpu, cmd):
    if cpu is not None and shutil.which("taskset"):
        return ["taskset", "-c", str(cpu)] + cmd
    return cmd


def nec2c_fill_ms(text, cpu, folder, name):
    deck_path = os.path.join(folder, name + ".nec")
    out_path = os.path.join(folder, name + ".out")
    with open(deck_path, "w") as f:
        f.write(text)
    subprocess.run(pinned(cpu, ["nec2c", "-i", deck_path, "-o", out_path]), check=True,
                   stdout=subprocess.DEVNULL)
    with open(out_path) as f:
        m = re.search(r"FILL:\s*([0-9.]+)\s*msec", f.read())
    if not m:
        sys.exit("no fill time in the output of nec2c")
    return float(m.group(1))


def ours_s_per_element(bench, cpu, wires, unknowns, ground, repeat):
    flt = "BM_GeneralFill/%d/%d/1/%d$" % (wires, unknowns, ground)
    r = subprocess.run(pinned(cpu, [bench, "--benchmark_filter=" + flt,
                                    "--benchmark_format=json", "--benchmark_min_time=1",
                                    "--benchmark_repetitions=%d" % repeat]),
                       check=True, capture_output=True, text=True)
    runs = json.loads(r.stdout)["benchmarks"]
    return min(b["s_per_element"] for b in runs if b.get("run_type", "iteration") == "iteration")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("bench", nargs="?",
                   default=os.path.join(here, "..", "build", "bench", "velmor_bench"))
    p.add_argument("--cpu", type=int, default=None, help="core to pin both programs to")
    p.add_argument("--repeat", type=int, default=3,
                   help="runs of each program per deck (the best of each kept)")
    a = p.parse_args()
    if not shutil.which("nec2c"):
        sys.exit("nec2c is not installed")
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
    print("%6s %-7s %14s %14s %7s" % ("N", "ground", "ours ns/elem", "nec2c ns/elem", "ratio"))
    with tempfile.TemporaryDirectory() as folder:
        for wires, unknowns, ground in MODELS:
            n = wires * unknowns
            name = "array_%d_%d_%d" % (wires, unknowns, ground)
            theirs = min(nec2c_fill_ms(deck(wires, unknowns, ground), a.cpu, folder, name)
                         for _ in range(a.repeat)) * 1e6 / (n * n)
            ours = ours_s_per_element(a.bench, a.cpu, wires, unknowns, ground, a.repeat) * 1e9
            print("%6d %-7s %14.1f %14.1f %7.2f"
                  % (n, "perfect" if ground else "none", ours, theirs, ours / theirs))


if __name__ == "__main__":
    main()
