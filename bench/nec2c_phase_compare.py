#!/usr/bin/env python3
"""Time per frequency of a currents run, ours against a NEC-2 engine's.

Writes the log-periodic arrays of BM_LogPeriodicPhaseThreads
(bench/bench_phase_threads.cpp): 11 dipoles of 5, 13 or 45 segments (58, 146
and 498 unknowns), tau 0.9, sigma 0.06, 6 mm radius, crossed 100-ohm lines
between the dipoles' centres and a 0.75 m stub of 100 ohm to a short wire
behind the longest, fed at the shortest, 21 frequencies from 14 to 30 MHz.
Runs nec2c on each deck (its whole run, wall clock, divided by 21) and
velmor_bench's benchmark of the same model (`currents_ms`, the currents step
per frequency) with the program's own thread choice and with one thread,
one after the other, the best of --repeat runs of each, and prints both and
their ratio. Never run by the tests.

usage: nec2c_phase_compare.py [path/to/velmor_bench] [--repeat K] [--cpus LIST]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SEGMENTS = [5, 13, 45]
VELOCITY = 0.95  # the velocity factor of our lines; NEC's lines have none


def deck(segments):
    lines = ["CM log-periodic array, %d segments per dipole" % segments, "CE"]
    half, x = 5.6, 0.0
    centres = []
    centre = segments // 2 + 1  # NEC counts segments from 1
    for k in range(11):
        lines.append("GW %d %d %.6f %.6f 0 %.6f %.6f 0 0.006"
                     % (k + 1, segments, x, -half, x, half))
        centres.append(x)
        nxt = half * 0.9
        x += 4.0 * 0.06 * half
        half = nxt
    lines.append("GW 12 3 -1 -0.2 0 -1 0.2 0 0.006")
    lines.append("GE 0")
    for k in range(10):
        length = abs(centres[k + 1] - centres[k]) / VELOCITY
        lines.append("TL %d %d %d %d -100 %.6f" % (k + 1, centre, k + 2, centre, length))
    lines.append("TL 1 %d 12 2 100 %.6f" % (centre, 0.75 / VELOCITY))
    lines += ["EX 0 11 %d 0 1 0" % centre, "FR 0 21 0 0 14 0.8", "XQ", "EN"]
    return "\n".join(lines) + "\n"


def pinned(cpus, cmd):
    if cpus and shutil.which("taskset"):
        return ["taskset", "-c", cpus] + cmd
    return cmd


def nec2c_ms_per_frequency(text, cpus, folder, name):
    path = os.path.join(folder, name + ".nec")
    out = os.path.join(folder, name + ".out")
    with open(path, "w") as f:
        f.write(text)
    start = time.perf_counter()
    subprocess.run(pinned(cpus, ["nec2c", "-i", path, "-o", out]), check=True,
                   stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000.0 / 21.0


def ours_ms_per_frequency(bench, cpus, segments, mode):
    flt = "BM_LogPeriodicPhaseThreads/%d/%d/" % (segments, mode)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    r = subprocess.run(pinned(cpus, [bench, "--benchmark_filter=" + flt,
                                     "--benchmark_format=json"]),
                       check=True, capture_output=True, text=True, env=env)
    runs = json.loads(r.stdout)["benchmarks"]
    return min(b["currents_ms"] for b in runs)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("bench", nargs="?",
                   default=os.path.join(here, "..", "build", "bench", "velmor_bench"))
    p.add_argument("--repeat", type=int, default=3)
    p.add_argument("--cpus", default=None, help="cores to pin both programs to (taskset list)")
    args = p.parse_args()
    if not shutil.which("nec2c"):
        sys.exit("nec2c is not installed")
    with open("/proc/loadavg") as f:
        print("load average at start:", f.read().split()[0])
    print("%9s %10s %12s %12s %8s" % ("unknowns", "nec2c ms", "ours auto ms", "ours 1 ms",
                                       "ratio"))
    with tempfile.TemporaryDirectory() as folder:
        for s in SEGMENTS:
            nec, auto, one = [], [], []
            for _ in range(args.repeat):  # interleaved
                nec.append(nec2c_ms_per_frequency(deck(s), args.cpus, folder, "lpda%d" % s))
                auto.append(ours_ms_per_frequency(args.bench, args.cpus, s, 0))
                one.append(ours_ms_per_frequency(args.bench, args.cpus, s, 1))
            print("%9d %10.2f %12.2f %12.2f %8.2f"
                  % (11 * s + 3, min(nec), min(auto), min(one), min(auto) / min(nec)))
    with open("/proc/loadavg") as f:
        print("load average at end:", f.read().split()[0])


if __name__ == "__main__":
    main()
