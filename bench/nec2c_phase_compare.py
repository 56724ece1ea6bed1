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

--load K starts K busy loops (`yes > /dev/null`) for the time of the
measurement and ends them by their ids; --segments picks the arrays (4, 5,
13, 45 and 91 segments: 47, 58, 146, 498 and 1004 unknowns), --frequencies
the sweep (3, 21 or 101 frequencies), --no-nec2c leaves nec2c out. The
own/one columns are the whole run (currents and far field, wall clock) of
the own thread choice over that of one thread, run back to back: the
median and the worst of the pairs, and their least.

usage: nec2c_phase_compare.py [path/to/velmor_bench] [--repeat K] [--cpus LIST]
           [--load K] [--segments LIST] [--frequencies F] [--no-nec2c] [--phases]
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


def deck(segments, frequencies=21):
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
    step = 16.0 / (frequencies - 1) if frequencies > 1 else 0.0
    lines += ["EX 0 11 %d 0 1 0" % centre, "FR 0 %d 0 0 14 %g" % (frequencies, step), "XQ",
              "EN"]
    return "\n".join(lines) + "\n"


def pinned(cpus, cmd):
    if cpus and shutil.which("taskset"):
        return ["taskset", "-c", cpus] + cmd
    return cmd


def nec2c_ms_per_frequency(text, cpus, folder, name, frequencies):
    path = os.path.join(folder, name + ".nec")
    out = os.path.join(folder, name + ".out")
    with open(path, "w") as f:
        f.write(text)
    start = time.perf_counter()
    subprocess.run(pinned(cpus, ["nec2c", "-i", path, "-o", out]), check=True,
                   stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000.0 / frequencies


def ours_ms_per_frequency(bench, cpus, segments, mode, frequencies):
    """(currents_ms, currents_cpu_ms, far_ms) of one fresh process; mode 1
    runs every phase and the library on one thread."""
    flt = "BM_LogPeriodicFirstRun/%d/%d/%d/" % (segments, mode, frequencies)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("OPENBLAS_NUM_THREADS", None)
    if mode == 1:
        env["OPENBLAS_NUM_THREADS"] = "1"
    r = subprocess.run(pinned(cpus, [bench, "--benchmark_filter=" + flt,
                                     "--benchmark_format=json"]),
                       check=True, capture_output=True, text=True, env=env)
    runs = json.loads(r.stdout)["benchmarks"]
    r0 = runs[0]
    return (r0["currents_ms"], r0["currents_cpu_ms"], r0["far_ms"], r0["fill_ms"],
            r0["solve_ms"])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("bench", nargs="?",
                   default=os.path.join(here, "..", "build", "bench", "velmor_bench"))
    p.add_argument("--repeat", type=int, default=5)
    p.add_argument("--cpus", default=None, help="cores to pin both programs to (taskset list)")
    p.add_argument("--load", type=int, default=0, help="busy loops to start beside the runs")
    p.add_argument("--segments", default=",".join(map(str, SEGMENTS)))
    p.add_argument("--frequencies", type=int, default=21, choices=[3, 21, 101])
    p.add_argument("--no-nec2c", action="store_true")
    p.add_argument("--phases", action="store_true",
                   help="also the own/one medians of the fill, the solve and the far field")
    args = p.parse_args()
    with_nec = not args.no_nec2c
    if with_nec and not shutil.which("nec2c"):
        sys.exit("nec2c is not installed")
    segments = [int(x) for x in args.segments.split(",")]
    freqs = args.frequencies
    loops = [subprocess.Popen(["yes"], stdout=subprocess.DEVNULL) for _ in range(args.load)]
    try:
        print("busy loops: %d; load average at start: %.2f %.2f %.2f"
              % ((len(loops),) + os.getloadavg()))
        print("%8s %8s %9s %9s %9s %9s %11s %9s %9s %9s"
              % ("unknowns", "nec2c ms", "own ms", "own cpu", "one ms", "one cpu", "own/nec2c",
                 "own/one", "worst", "least"))
        med = statistics.median
        with tempfile.TemporaryDirectory() as folder:
            for s in segments:
                nec, own, one, pairs = [], [], [], []
                for _ in range(args.repeat):  # interleaved
                    if with_nec:
                        nec.append(nec2c_ms_per_frequency(deck(s, freqs), args.cpus, folder,
                                                          "lpda%d" % s, freqs))
                    o = ours_ms_per_frequency(args.bench, args.cpus, s, 0, freqs)
                    n = ours_ms_per_frequency(args.bench, args.cpus, s, 1, freqs)
                    own.append(o)
                    one.append(n)
                    pairs.append((o[0] + o[2]) / (n[0] + n[2]))
                own_ms, own_cpu = med(o[0] for o in own), med(o[1] for o in own)
                one_ms, one_cpu = med(o[0] for o in one), med(o[1] for o in one)
                nec_ms = med(nec) if nec else float("nan")
                print("%8d %8.2f %9.2f %9.2f %9.2f %9.2f %11.2f %9.2f %9.2f %9.2f"
                      % (11 * s + 3, nec_ms, own_ms, own_cpu, one_ms, one_cpu,
                         own_ms / nec_ms, med(pairs), max(pairs), min(pairs)), flush=True)
                if args.phases:
                    print("%8s fill %.2f/%.2f ms, solve %.2f/%.2f ms, far %.2f/%.2f ms (own/one)"
                          % ("", med(o[3] for o in own), med(o[3] for o in one),
                             med(o[4] for o in own), med(o[4] for o in one),
                             med(o[2] for o in own), med(o[2] for o in one)), flush=True)
        print("load average at end: %.2f %.2f %.2f" % os.getloadavg())
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()


if __name__ == "__main__":
    main()
