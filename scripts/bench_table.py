#!/usr/bin/env python3
"""Runs every benchmark of a build folder and prints one table:
measure, value, target, ok. Used by scripts/bench.sh."""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
bench_dir = os.path.join(build, "bench")
rows = []


def run_bench(name, bench_filter):
    """The benchmarks of one binary matching the filter, by name (None when
    the binary is not built)."""
    exe = os.path.join(bench_dir, "bench_" + name)
    if not os.path.exists(exe):
        return None
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    subprocess.run([exe, "--benchmark_filter=" + bench_filter, "--benchmark_out=" + path,
                    "--benchmark_out_format=json"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=env, check=False)
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    finally:
        os.unlink(path)
    return {b["name"]: b for b in data.get("benchmarks", []) if not b.get("error_occurred")}


def run_harness(name):
    """The printed lines of a timed harness (None when it is not built)."""
    exe = os.path.join(bench_dir, "bench_" + name)
    if not os.path.exists(exe):
        return None
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    r = subprocess.run([exe], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                       check=False, text=True)
    return r.stdout


def graph_figure(output, pattern):
    if output is None:
        return None
    m = re.search(pattern, output)
    return float(m.group(1)) if m else None


def in_ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def row(measure, value, unit, target=None, below=True, note="", above=False):
    """target: a number the value must stay under (below), be at most, or
    (above) be at least."""
    if value is None:
        rows.append((measure, note or "not built yet", "" if target is None else str(target), "—"))
        return
    shown = f"{value:.3g} {unit}".strip() if value < 100 else f"{value:.0f} {unit}".strip()
    if target is None:
        rows.append((measure, shown, "—", "—"))
        return
    if above:
        rows.append((measure, shown, f"≥ {target} {unit}".strip(),
                     "ok" if value >= target else "MISSED"))
        return
    ok = value < target if below else value <= target
    rows.append((measure, shown, ("< " if below else "≤ ") + f"{target} {unit}".strip(),
                 "ok" if ok else "MISSED"))


def pick(results, name, counter=None):
    if results is None or name not in results:
        return None
    b = results[name]
    return b[counter] if counter else in_ms(b)


def startup_ms(runs=7):
    # The desktop application's own start-up with a probe that quits at the
    # first paint of the main window (bench/startup.cpp).
    exe = os.path.join(bench_dir, "bench_startup")
    if not os.path.exists(exe):
        return None
    xvfb = subprocess.Popen(["Xvfb", ":97", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    times = []
    try:
        env = dict(os.environ, DISPLAY=":97")
        env.pop("QT_QPA_PLATFORM", None)
        for _ in range(runs):
            t0 = time.monotonic()
            r = subprocess.run([exe], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=30, check=False)
            if r.returncode == 0:
                times.append((time.monotonic() - t0) * 1000)
    finally:
        xvfb.terminate()
        xvfb.wait()
    return statistics.median(times) if times else None


editor = run_bench("ui_editor", "BM_OpenAndPaint977Rows")
row("open + paint a 977-row program", pick(editor, "BM_OpenAndPaint977Rows"), "ms", 100)
row("start-up to a painted main window (Xvfb, median of 7)", startup_ms(), "ms", 500)
codegen = run_bench("codegen", "BM_AssembleUserC")
row("User.c for 30 × 1000 rows", pick(codegen, "BM_AssembleUserC"), "ms", 50)
download = run_bench("download", ".")
row("ARM download 64 KiB ÷ wire floor, 1 ms turnaround",
    pick(download, "armDownload/1/iterations:1/manual_time", "ratio"), "", 1.15, below=False)
row("ARM download 64 KiB ÷ wire floor, 16 ms turnaround",
    pick(download, "armDownload/16/iterations:1/manual_time", "ratio"), "", 1.15, below=False)
row("PIC download 16 KiB (HEX) ÷ line floor",
    pick(download, "picDownload/iterations:1/manual_time", "ratio"), "")
stream = run_bench("serial_stream", ".")
row("monitor stream CPU at 115200 baud, monitor open",
    pick(stream, "SensorStreamMonitor/iterations:1/real_time", "cpu_share_of_core_pct"), "%", 5)
row("monitor stream CPU at 115200 baud, no window (flowtilec monitor)",
    pick(stream, "SensorStreamUnrouted/iterations:1/real_time", "cpu_share_of_core_pct"), "%", 5)
graph = run_harness("graph")
row("graph append + repaint per sample at 72000 × 20, span 1 min (95th percentile)",
    graph_figure(graph, r"span 1min:.*?95th percentile ([0-9.]+) ms"), "ms", 16)
row("graph append + repaint per sample at 72000 × 20, span All (95th percentile)",
    graph_figure(graph, r"span All:.*?95th percentile ([0-9.]+) ms"), "ms", 16)
row(".dat load + full plot, 72000 × 20",
    graph_figure(graph, r"\.dat load \+ full plot.*?: ([0-9.]+) ms"), "ms", 300)
kit = run_bench("kit_build", ".")
row("ARM build of the sample: second build ÷ compiling its User.c alone",
    pick(kit, "BM_ArmBuildOfTheSample/iterations:5/manual_time", "ratio"), "×", 4, below=False)
row("ARM build of the sample: first build",
    pick(kit, "BM_ArmBuildOfTheSample/iterations:5/manual_time", "first_build_ms"), "ms")
undo = run_bench("undo", "BM_UndoRedo")
worst = None
if undo:
    worst = max(in_ms(b) for b in undo.values())
row("undo + redo at 1000 rows (worst of delete, block cut, paste)", worst, "ms", 5)
sim = run_bench("simulation", ".")
row("simulator: Run to the first simulated ms (generate, tcc, sandboxed child)",
    pick(sim, "BM_TimeToFirstSimulatedMs/real_time"), "ms", 300)
row("simulator: line follower, simulated s per real s at full speed",
    pick(sim, "BM_LineFollowerSimulatedSecondsPerSecond/trace:0/iterations:3/real_time",
         "sim_s_per_s"), "×", 20, above=True)
row("simulator: the same with its --trace written",
    pick(sim, "BM_LineFollowerSimulatedSecondsPerSecond/trace:1/iterations:3/real_time",
         "sim_s_per_s"), "×", 20, above=True)
simwin = run_bench("ui_simulator", ".")
row("simulator window: world view frame with the robot at 100x (95th percentile)",
    pick(simwin, "BM_WorldViewFrameAt100x/iterations:1/real_time", "p95_ms"), "ms", 16)
row("simulator window: breakpoint hit to its row lit (worst of 50)",
    pick(simwin, "BM_BreakpointToLitRow/iterations:1/real_time", "max_ms"), "ms", 16.7)
memory = run_bench("ui_editor", "BM_ThirtyProgramWindowsPeakMemory")
row("peak memory, 30 programs × 977 rows in painted windows",
    pick(memory, "BM_ThirtyProgramWindowsPeakMemory/iterations:1", "peak_rss_mib"), "MiB")
row("peak memory, full graph (72000 × 20)",
    graph_figure(graph, r"peak memory with the full graph \(VmHWM\): ([0-9.]+) MiB"), "MiB")

widths = [max(len(r[i]) for r in rows + [("measure", "value", "target", "ok")]) for i in range(4)]
line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
print(line(("measure", "value", "target", "ok")))
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print(line(r))
