#!/usr/bin/env python3
"""A whole scripted session of both exercises, headless with a fixed clock, beside its floors:
the program started with an empty script, which is cut off where the session's first key is
read, and the program started and ended without an answer (Alt-X at the first exercise's
table: the start, that table, the exercise's record of its end and the normal end that saves
the settings). They take turns;
each run's wall time and CPU time (user and system, from the kernel's account of that child
alone) are kept, and the best of each is shown, with the CPU the session costs beyond each
floor. Every run starts from the program folder as a session before left it (its settings file
and journal there), as a student's runs but the first do; the first session in a fresh
folder, which also puts a new settings file on the disk, is shown beside. Fails when the wall
time, the CPU beyond the start alone or the peak memory misses its target. The peak memory comes from one more run of the session
under /usr/bin/time: a child of this process would count this process's memory as its own.

Usage: session_bench.py PROGRAM SCENARIO [RUNS]
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

WALL_TARGET_MS = 25
MEMORY_LIMIT_MB = 40
EXERCISES_CPU_TARGET_MS = 1.5


def run(work, program, script, timed=False, fresh=False):
    """One run of the program in a program folder made anew: as a run before left it (the
    settings file there, the journal), or fresh, as installed: (exit code, wall s, CPU s,
    peak KB); timed: under /usr/bin/time, for the peak memory only."""
    prog, temp = os.path.join(work, "prog"), os.path.join(work, "temp")
    for d in (prog, temp):
        shutil.rmtree(d, ignore_errors=True)
    os.makedirs(temp)
    seed = os.path.join(work, "seed")
    if fresh or not os.path.isdir(seed):
        os.makedirs(prog)
    else:
        shutil.copytree(seed, prog)
    shutil.copy(program, os.path.join(prog, "oporplan"))
    for f in glob.glob(os.path.join(os.path.dirname(program), "*.VRL")):
        shutil.copy(f, prog)
    env = dict(os.environ, OPORPLAN_VIDEO="headless", OPORPLAN_CLOCK="2026-12-22T09:05:07.43",
               OPORPLAN_MOUSE="none", OPORPLAN_INPUT=script, TEMP=temp, TMP=temp)
    with open(os.path.join(work, "err"), "wb") as err:
        start = time.perf_counter()
        rss = os.path.join(work, "rss")
        command = ["/usr/bin/time", "-f", "%M", "-o", rss] if timed else []
        child = subprocess.Popen(command + ["prog/oporplan"], cwd=work, env=env,
                                 stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
    peak = 0
    if timed:
        with open(rss) as f:
            peak = int(f.read().split()[-1])
    return child.returncode, wall, usage.ru_utime + usage.ru_stime, peak


def error_text(work):
    with open(os.path.join(work, "err"), "rb") as f:
        return f.read(500).decode("utf-8", "replace")


def main():
    program, scenario = os.path.abspath(sys.argv[1]), sys.argv[2]
    # The best of many: on a shared machine a run's CPU time is its own plus what others cost it.
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    work = tempfile.mkdtemp(prefix="oporplan-bench-session.")
    try:
        # The session without its pictures: writing PNG files is the test's business.
        script, empty = os.path.join(work, "script.txt"), os.path.join(work, "empty.txt")
        no_answer = os.path.join(work, "no-answer.txt")
        with open(scenario, encoding="utf-8") as f, open(script, "w", encoding="utf-8") as out:
            out.writelines(line for line in f if not line.startswith("shot "))
        open(empty, "w").close()
        with open(no_answer, "w") as f:
            f.write("key Space\nkey Alt-X\n")
        start_wall, start_cpu, wall, cpu, peak, ended_cpu, fresh_cpu = [], [], [], [], [], [], []
        timer = os.access("/usr/bin/time", os.X_OK)
        # A student's runs but the first find the settings file of the run before: one run of
        # the session leaves the folder the others start from.
        rc, _, _, _ = run(work, program, script, fresh=True)
        if rc != 0:
            print(f"bench_session: the session failed with {rc}: {error_text(work)}")
            return 1
        shutil.copytree(os.path.join(work, "prog"), os.path.join(work, "seed"),
                        ignore=shutil.ignore_patterns("oporplan", "*.VRL"))
        for _ in range(runs):
            rc, w, c, _ = run(work, program, empty)
            if rc != 124:  # the script ran out while the program waits for a key
                print(f"bench_session: the start alone ended with {rc}: {error_text(work)}")
                return 1
            start_wall.append(w), start_cpu.append(c)
            rc, _, c, _ = run(work, program, no_answer)
            if rc != 0:
                print(f"bench_session: the run without an answer ended with {rc}: {error_text(work)}")
                return 1
            ended_cpu.append(c)
            rc, w, c, _ = run(work, program, script)
            if rc != 0:
                print(f"bench_session: the session failed with {rc}: {error_text(work)}")
                return 1
            wall.append(w), cpu.append(c)
            rc, _, c, _ = run(work, program, script, fresh=True)
            if rc != 0:
                print(f"bench_session: the first session failed with {rc}: {error_text(work)}")
                return 1
            fresh_cpu.append(c)
            if timer:
                rc, _, _, kb = run(work, program, script, timed=True)
                if rc != 0:
                    print(f"bench_session: the session failed with {rc}: {error_text(work)}")
                    return 1
                peak.append(kb)
        beyond_start = (min(cpu) - min(start_cpu)) * 1000
        beyond = (min(cpu) - min(ended_cpu)) * 1000
        first = (min(fresh_cpu) - min(cpu)) * 1000
        memory = (f"peak memory {min(peak) / 1024:.1f} MB (limit {MEMORY_LIMIT_MB} MB)" if peak
                  else "peak memory not measured (/usr/bin/time missing)")
        misses = []
        if min(wall) * 1000 > WALL_TARGET_MS:
            misses.append(f"wall over {WALL_TARGET_MS} ms")
        if beyond_start > EXERCISES_CPU_TARGET_MS:
            misses.append(f"the exercises' CPU beyond the start alone over {EXERCISES_CPU_TARGET_MS} ms")
        if peak and min(peak) / 1024 > MEMORY_LIMIT_MB:
            misses.append(f"peak memory over {MEMORY_LIMIT_MB} MB")
        name = os.path.splitext(os.path.basename(scenario))[0]
        print(f"bench_session: both exercises ({name}), best of {runs}: "
              f"wall {min(wall) * 1000:.1f} ms (target {WALL_TARGET_MS} ms), "
              f"the start alone {min(start_wall) * 1000:.1f} ms; "
              f"CPU {min(cpu) * 1000:.2f} ms, the start alone {min(start_cpu) * 1000:.2f} ms "
              f"({beyond_start:.2f} ms beyond it, target {EXERCISES_CPU_TARGET_MS} ms), started and "
              f"ended without an answer {min(ended_cpu) * 1000:.2f} ms ({beyond:.2f} ms beyond that); "
              f"the first session in a fresh folder {min(fresh_cpu) * 1000:.2f} ms ({first:.2f} ms more: "
              f"its new settings file put on the disk); {memory}")
        for miss in misses:
            print(f"bench_session: FAIL: {miss}")
        return 1 if misses else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
