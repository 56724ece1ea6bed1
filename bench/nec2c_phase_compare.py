#!/usr/bin/env python3
"""Time per frequency of a currents run, ours against a NEC-2 engine's.

Writes the log-periodic arrays of BM_LogPeriodicPhaseThreads
(bench/bench_phase_threads.cpp): 11 dipoles of 5, 13 or 45 segments (58, 146
and 498 unknowns), tau 0.9, sigma 0.06, 6 mm radius, crossed 100-ohm lines
between the dipoles' centres and a 0.75 m stub of 100 ohm to a short wire
behind the longest, fed at the shortest, 21 frequencies from 14 to 30 MHz.
Runs nec2c on each deck (its whole run, wall clock, divided by 21) and
velmor_bench's BM_LogPeriodicFirstRun of the same model, each in a process
of its own as a user's first Run is (`currents_ms`, the currents step per
frequency, and `currents_cpu_ms`, the CPU time of all the process's threads
in it): with the program's own thread choice and the library's default
thread count, and on one thread for everything (OPENBLAS_NUM_THREADS=1).
The three interleaved, --repeat times each; prints the medians, the ratio
of ours to nec2c's and of our own choice to one thread, and the load
average. Never run by the tests.

usage: nec2c_phase_compare.py [path/to/velmor_bench] [--repeat K] [--cpus LIST]
"""
import argparse
import json
import os
import shutil
import statistics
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
    """(currents_ms, currents_cpu_ms) of one fresh process; mode 1 runs
    every phase and the library on one thread."""
    flt = "BM_LogPeriodicFirstRun/%d/%d/" % (segments, mode)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("OPENBLAS_NUM_THREADS", None)
    if mode == 1:
        env["OPENBLAS_NUM_THREADS"] = "1"
    r = subprocess.run(pinned(cpus, [bench, "--benchmark_filter=" + flt,
                                     "--benchmark_format=json"]),
                       check=True, capture_output=True, text=True, env=env)
    runs = json.loads(r.stdout)["benchmarks"]
    return runs[0]["currents_ms"], runs[0]["currents_cpu_ms"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("bench", nargs="?",
                   default=os.path.join(here, "..", "build", "bench", "velmor_bench"))
    p.add_argument("--repeat", type=int, default=5)
    p.add_argument("--cpus", default=None, help="cores to pin both programs to (taskset list)")
    args = p.parse_args()
    if not shutil.which("nec2c"):
        sys.exit("nec2c is not installed")
    print("load average at start: %.2f %.2f %.2f" % os.getloadavg())
    print("%8s %8s %9s %9s %9s %9s %11s %10s" % ("unknowns", "nec2c ms", "own ms", "own cpu",
                                                 "one ms", "one cpu", "own/nec2c", "own/one"))
    med = statistics.median
    with tempfile.TemporaryDirectory() as folder:
        for s in SEGMENTS:
            nec, own, one = [], [], []
            for _ in range(args.repeat):  # interleaved
                nec.append(nec2c_ms_per_frequency(deck(s), args.cpus, folder, "lpda%d" % s))
                own.append(ours_ms_per_frequency(args.bench, args.cpus, s, 0))
                one.append(ours_ms_per_frequency(args.bench, args.cpus, s, 1))
            own_ms, own_cpu = med(o[0] for o in own), med(o[1] for o in own)
            one_ms, one_cpu = med(o[0] for o in one), med(o[1] for o in one)
            print("%8d %8.2f %9.2f %9.2f %9.2f %9.2f %11.2f %10.2f"
                  % (11 * s + 3, med(nec), own_ms, own_cpu, one_ms, one_cpu,
                     own_ms / med(nec), own_ms / one_ms))
    print("load average at end: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
