#!/usr/bin/env python3
"""Turns one run of scripts/bench into one Markdown table of medians and ratios.

    scripts/bench_table.py RESULTS_DIR

RESULTS_DIR holds what scripts/bench wrote: <benchmark program>.json (Google
Benchmark's JSON output), programs/<scene>.<program>.<run>.txt (the
"stats NAME VALUE" lines of --frames N --stats) and, where perf sampled the
frames, programs/<scene>.<program>.<run>.perf.txt (perf report --sort comm,dso
with "|" between the fields), pictures/<scene>.<program>.<run>.txt (the time
to a picture, scripts/bench_picture.py) and picking_callgrind.txt (the
picking sweeps' instruction counts). Anything missing shows as "-".
"""
import json
import pathlib
import statistics
import sys

VULKAN = "Duoscope_Vulkan"
# Duoscope_Vulkan with --samples 1: the pixel work of Duoscope_Qt3D.
VULKAN_1 = "Duoscope_Vulkan-samples-1"
QT3D = "Duoscope_Qt3D"
# scene -> what it is, as the table names it
SCENES = {
    "bench": "10,000 objects (OBJ / glTF)",
    "bundled": "bundled model (terrain / showroom)",
    "photo": "bundled stereo photograph",
}
F3D = "f3d"
# scene -> what it is, for the time to a picture
PICTURE_SCENES = {
    "terrain": "bundled terrain (OBJ)",
    "bench": "10,000 objects (OBJ; glTF for Duoscope_Qt3D)",
    "mesh": "one mesh of a million triangles (OBJ)",
    "gltf": "textured showroom (glTF)",
}
SIGNAL_PEERS = [("std_function", "plain loop"), ("boost_signals2", "Boost.Signals2"),
                ("sigcpp3", "sigc++ 3"), ("qt_direct", "Qt")]


def stats_runs(results, scene, program, folder="programs"):
    """The stats of every run of `program` on `scene`, in run order."""
    runs = []
    for path in sorted((results / folder).glob(f"{scene}.{program}.*.txt")):
        values = {}
        for line in path.read_text(errors="replace").splitlines():
            words = line.split()
            if len(words) == 3 and words[0] == "stats":
                try:
                    values[words[1]] = float(words[2])
                except ValueError:
                    pass
        if values.get("frames", 0) > 0 or "picture_ms" in values:
            runs.append(values)
    return runs


# Where a sample of the frames' CPU time belongs, by thread name and module:
# the driver (Mesa's Vulkan and OpenGL drivers, LLVM and the shaders it
# compiled, on the rasteriser threads and wherever they are called), our own
# libraries and programs, Qt (Qt 3D among it), and the rest (C and C++
# libraries, the kernel on behalf of threads of ours or Qt's).
SHARES = ["ours", "Qt", "driver", "other"]
DRIVER_THREADS = ("llvmpipe-", "lp:", "lavapipe")
DRIVER_MODULES = ("libvulkan_lvp", "libvulkan.so", "libgallium", "swrast_dri", "kms_swrast_dri", "libLLVM",
                  "libGLX_mesa", "libGLX.so", "libGL.so", "libOpenGL", "libglapi", "libEGL", "libgbm",
                  "libdrm", "[JIT]", "[unknown]", "//anon", "[anon")
OUR_MODULES = ("Duoscope_", "libAurel", "libTarn", "libduoscope", "libTDxNavLib")


def share_of(thread, module):
    if thread.startswith(DRIVER_THREADS) or module.startswith(DRIVER_MODULES) or "perf-" in module:
        return "driver"
    if module.startswith(OUR_MODULES):
        return "ours"
    if module.startswith("libQt6"):
        return "Qt"
    return "other"


def cpu_shares(results, scene, program):
    """share -> median over the runs of its percentage of the sampled frames'
    CPU time; empty without perf figures."""
    runs = []
    for path in sorted((results / "programs").glob(f"{scene}.{program}.*.perf.txt")):
        shares = dict.fromkeys(SHARES, 0.0)
        for line in path.read_text(errors="replace").splitlines():
            fields = [field.strip() for field in line.split("|")]
            if len(fields) != 3 or not fields[0].endswith("%"):
                continue
            try:
                shares[share_of(fields[1], fields[2])] += float(fields[0][:-1])
            except ValueError:
                pass
        if sum(shares.values()) > 0:
            runs.append(shares)
    return {share: statistics.median(run[share] for run in runs) for share in SHARES} if runs else {}


def refused_every_run(results, scene, program):
    """True where `program` ran on `scene` and never wrote a picture."""
    paths = list((results / "pictures").glob(f"{scene}.{program}.*.txt"))
    return bool(paths) and all("stats no_picture 1" in path.read_text(errors="replace") for path in paths)


def median_of(runs, name):
    values = [run[name] for run in runs if name in run]
    return statistics.median(values) if values else None


def benchmarks(results, program):
    """name -> the benchmark's entry: the median aggregate where there are
    repetitions, else the single run."""
    path = results / f"{program}.json"
    if not path.exists():
        return {}
    entries = {}
    for entry in json.loads(path.read_text()).get("benchmarks", []):
        if entry.get("error_occurred"):
            continue
        name = entry.get("run_name", entry["name"])
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                entries[name] = entry
        elif name not in entries:
            entries[name] = entry
    return entries


UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def cpu_ns(entry):
    return entry["cpu_time"] * UNIT_NS.get(entry.get("time_unit", "ns"), 1.0) if entry else None


def real_ms(entry):
    return entry["real_time"] * UNIT_NS.get(entry.get("time_unit", "ns"), 1.0) / 1e6


def fmt(value, digits=2, suffix=""):
    if value is None:
        return "-"
    return f"{value:,.{digits}f}{suffix}"


def ratio(ours, theirs):
    if ours is None or theirs is None or theirs <= 0:
        return None
    return ours / theirs


def goal(value, limit):
    if value is None:
        return f"≤ {limit:.2f}: not measured"
    return f"≤ {limit:.2f}: {'met' if value <= limit else 'missed'}"


def main():
    results = pathlib.Path(sys.argv[1])
    rows = []

    def row(what, ours, against, r, target=""):
        rows.append(f"| {what} | {ours} | {against} | {r} | {target} |")

    for scene, title in SCENES.items():
        vulkan_1 = stats_runs(results, scene, VULKAN_1)
        vulkan = stats_runs(results, scene, VULKAN)
        qt3d = stats_runs(results, scene, QT3D)
        if not vulkan and not qt3d:
            continue
        runs = f" ({len(vulkan)} / {len(qt3d)} runs)"
        cpu_v, cpu_q = median_of(vulkan, "cpu_ms_per_frame"), median_of(qt3d, "cpu_ms_per_frame")
        r = ratio(cpu_v, cpu_q)
        row(f"CPU per stereo frame, {title}{runs}", fmt(cpu_v, 2, " ms"), fmt(cpu_q, 2, " ms"), fmt(r),
            goal(r, 0.5) if scene == "bench" else "")
        cpu_v1 = median_of(vulkan_1, "cpu_ms_per_frame")
        if vulkan_1:
            r = ratio(cpu_v1, cpu_q)
            row(f"CPU per stereo frame, {title}, both at 1 sample ({len(vulkan_1)} / {len(qt3d)} runs)",
                fmt(cpu_v1, 2, " ms"), fmt(cpu_q, 2, " ms"), fmt(r), goal(r, 0.5) if scene == "bench" else "")
        shares_q = cpu_shares(results, scene, QT3D)
        for program, label, cpu in [(VULKAN, "", cpu_v), (VULKAN_1, ", Duoscope_Vulkan at 1 sample", cpu_v1)]:
            shares_v = cpu_shares(results, scene, program)
            if not shares_v and not shares_q:
                continue
            row(f"Shares of the frames' CPU, {title}{label}: " + " / ".join(SHARES),
                " / ".join(fmt(shares_v.get(share), 1, " %") for share in SHARES),
                " / ".join(fmt(shares_q.get(share), 1, " %") for share in SHARES), "")
            outside = [None if cpu is None or not shares else cpu * (100.0 - shares["driver"]) / 100.0
                       for cpu, shares in [(cpu, shares_v), (cpu_q, shares_q)]]
            row(f"CPU outside the driver per stereo frame, {title}{label}", fmt(outside[0], 2, " ms"),
                fmt(outside[1], 2, " ms"), fmt(ratio(*outside)), "")
        first_v, first_q = median_of(vulkan, "first_frame_ms"), median_of(qt3d, "first_frame_ms")
        r = ratio(first_v, first_q)
        row(f"Start-up to first frame, {title}", fmt(first_v, 0, " ms"), fmt(first_q, 0, " ms"), fmt(r),
            goal(r, 1.0))
        if vulkan_1:
            first_v1 = median_of(vulkan_1, "first_frame_ms")
            row(f"Start-up to first frame, {title}, Duoscope_Vulkan at 1 sample", fmt(first_v1, 0, " ms"),
                fmt(first_q, 0, " ms"), fmt(ratio(first_v1, first_q)), "")
        peak_v, peak_q = median_of(vulkan, "peak_rss_kb"), median_of(qt3d, "peak_rss_kb")
        row(f"Peak resident memory, {title}", fmt(peak_v and peak_v / 1024, 0, " MB"),
            fmt(peak_q and peak_q / 1024, 0, " MB"), fmt(ratio(peak_v, peak_q)))

    # "<case>/<library>", arguments may follow as further "/<arg>" parts.
    signals = {tuple(name.split("/")[:2]): entry
               for name, entry in benchmarks(results, "tarn_bindings_benchmark").items() if "/" in name}
    for case in sorted({case for case, _ in signals}):
        ours = cpu_ns(signals.get((case, "tarn")))
        peers = [(label, cpu_ns(signals.get((case, peer)))) for peer, label in SIGNAL_PEERS]
        row(f"Signals `{case}`: TarnBindings ÷ " + ", ".join(label for label, _ in peers),
            fmt(ours, 1, " ns"), " / ".join(fmt(ns, 1, " ns") for _, ns in peers),
            " / ".join(fmt(ratio(ours, ns)) for _, ns in peers))

    for scene, title in PICTURE_SCENES.items():
        peer = stats_runs(results, scene, F3D, "pictures")
        for program, target in [(VULKAN, (1.0, 0.5)), (QT3D, None)]:
            ours = stats_runs(results, scene, program, "pictures")
            if not ours and not peer:
                continue
            if not ours and refused_every_run(results, scene, program):
                row(f"Time to a picture at 960×540, {title}: {program} ÷ f3d (refused the file)", "n/a", "",
                    "n/a", "n/a: the program does not open this file")
                continue
            figures = []
            for runs in (ours, peer):
                picture, cpu, peak = (median_of(runs, name) for name in ("picture_ms", "cpu_ms", "peak_rss_kb"))
                figures.append((picture, peak))
                peak_mb = peak and peak / 1024
                figures[-1] += (f"{fmt(picture and picture / 1e3, 2, ' s')} "
                                f"(CPU {fmt(cpu and cpu / 1e3, 2, ' s')}, peak {fmt(peak_mb, 0, ' MB')})",)
            r = ratio(figures[0][0], figures[1][0])
            verdict = ""
            if target:
                verdict = goal(r, target[0]) + ("" if r is None else
                                                f"; stretch {target[1]:.2f}: {'met' if r <= target[1] else 'missed'}")
            row(f"Time to a picture at 960×540, {title}: {program} ÷ f3d ({len(ours)} / {len(peer)} runs)",
                figures[0][2], figures[1][2], f"{fmt(r)} (memory {fmt(ratio(figures[0][1], figures[1][1]))})",
                verdict)

    # "obj/<file>/<reader>"; the importer reads on several threads, so wall time.
    imports = benchmarks(results, "model_import_benchmark")
    for file, title in [("mesh_1m_triangles", "a million triangles"), ("scene_10000_objects", "10,000 objects")]:
        ours, peer = (imports.get(f"obj/{file}/{reader}/real_time") for reader in ("importer", "tinyobjloader"))
        ours_ms, peer_ms = (entry and real_ms(entry) for entry in (ours, peer))
        row(f"OBJ read from memory, {title}: our importer ÷ tinyobjloader's LoadObj", fmt(ours_ms, 1, " ms"),
            fmt(peer_ms, 1, " ms"), fmt(ratio(ours_ms, peer_ms)), "")

    # The picking row comes from the case that times both hierarchies in
    # turns (its median over the repetitions); the separate cases' medians
    # move with the load of the machine between them.
    picking = benchmarks(results, "aurel_picking_benchmark")
    paired = picking.get("BM_Generated_BvhOverEmbree") or {}
    bvh, embree, r = paired.get("bvh_ns/ray"), paired.get("embree_ns/ray"), paired.get("ratio")
    row("Picking per ray, generated mesh, in turns: our hierarchy ÷ Embree", fmt(bvh and bvh / 1e3, 2, " µs"),
        fmt(embree and embree / 1e3, 2, " µs"), fmt(r), goal(r, 2.0))
    counts = {}
    path = results / "picking_callgrind.txt"
    if path.exists():
        for line in path.read_text().splitlines():
            words = line.split()
            if len(words) in (2, 3) and words[0] in ("rays", "instructions"):
                counts[words[1] if words[0] == "instructions" else "rays"] = float(words[-1])
    rays = counts.get("rays")
    per_ray = [counts.get(name) and rays and counts[name] / rays for name in ("sweepBvh", "sweepEmbree")]
    row("Picking per ray, generated mesh, instructions (callgrind): our hierarchy ÷ Embree",
        fmt(per_ray[0], 0), fmt(per_ray[1], 0), fmt(ratio(*per_ray)), "")

    allocation_cases = [
        ("aurel_benchmark", "frame/unchanged", "engine frame, 10,000 entities unchanged"),
        ("aurel_benchmark", "frame/100_changed", "engine frame, 100 of 10,000 entities changed"),
        ("aurel_forward_algorithm_benchmark", "forward_frame/10000", "forward algorithm, 10,000 mesh renderers"),
        ("aurel_forward_algorithm_benchmark", "forward_algorithm/10000_update_render",
         "forward algorithm in a running engine, 10,000 mesh renderers"),
        ("aurel_renderer_benchmark", "renderer/frame_1000_mesh_renderers", "renderer, 1,000 mesh renderers"),
    ]
    for program, name, title in allocation_cases:
        entry = benchmarks(results, program).get(name)
        allocations = entry.get("allocs/frame") if entry else None
        row(f"Heap allocations per steady frame, {title}", fmt(allocations, 2), "", "",
            "0: " + ("not measured" if allocations is None else "met" if allocations == 0 else "missed"))

    for program, title in [("tarn_foundation_benchmark", "TarnFoundation"), ("tarngpu_benchmark", "TarnGpu")]:
        for name, entry in sorted(benchmarks(results, program).items()):
            row(f"{title} `{name}`, CPU per operation", fmt(cpu_ns(entry), 1, " ns"), "", "")

    print("| Measure | Ours (Duoscope_Vulkan, Aurel, Tarn*) | Against (Duoscope_Qt3D, peers) | Ratio | Goal |")
    print("|---|---|---|---|---|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
