#!/usr/bin/env python3
"""Time to a picture: how long each viewer takes from process start until the
PNG it was asked for is completely written, with its CPU time and peak
resident memory up to then. Called by scripts/bench under its X server.

    scripts/bench_picture.py RESULTS_DIR RUNS SIZE SCENE=FILE[,QT3D_FILE]...

Runs the three programs (Duoscope_Vulkan and Duoscope_Qt3D from the working
directory, f3d from the system) on every scene, alternating program by
program, RUNS times. Duoscope_Qt3D opens QT3D_FILE where one is given (the
glTF of the same geometry). A program is ended as soon as its picture is
complete: what it does afterwards (tearing down 10,000 Qt 3D entities takes
minutes) is not part of the picture. Each run writes
RESULTS_DIR/pictures/SCENE.PROGRAM.RUN.txt with "stats NAME VALUE" lines:
picture_ms, cpu_ms and peak_rss_kb; the picture itself goes beside it. A
program that ends without a picture (one that does not open the file) gets
"stats no_picture 1" and its exit status instead, and the bench goes on.
"""
import os
import pathlib
import signal
import subprocess
import sys
import time

# A PNG is complete once its last chunk, IEND (no data, a fixed CRC), is there.
PNG_END = b"\x00\x00\x00\x00IEND\xaeB`\x82"
POLL_SECONDS = 0.002
TIMEOUT_SECONDS = 900


def commands(size, model, qt3d_model, output):
    width, height = size.split("x")
    return {
        "Duoscope_Vulkan": ["./Duoscope_Vulkan", model, "--output", str(output), "--size", size],
        "Duoscope_Qt3D": ["./Duoscope_Qt3D", qt3d_model, "--output", str(output), "--size", size],
        # --dry-run: f3d's defaults, whatever configuration file this user has.
        "f3d": ["f3d", "--dry-run", f"--output={output}", f"--resolution={width},{height}", model],
    }


def picture_complete(path):
    try:
        with open(path, "rb") as png:
            png.seek(0, os.SEEK_END)
            if png.tell() < len(PNG_END):
                return False
            png.seek(-len(PNG_END), os.SEEK_END)
            return png.read() == PNG_END
    except OSError:
        return False


def run_once(command, output, log):
    """(ms to the complete picture or None, CPU ms, peak RSS in KiB, exit
    status or None where the program was ended here)."""
    output.unlink(missing_ok=True)
    start = time.monotonic()
    with open(log, "wb") as err:
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=err, stderr=subprocess.STDOUT)
    # The child is reaped here with wait4, which reports its own resource
    # use, never through Popen.
    usage = None
    status = None
    picture_ms = None
    while time.monotonic() - start < TIMEOUT_SECONDS:
        if picture_complete(output):
            picture_ms = (time.monotonic() - start) * 1e3
            break
        pid, exit_status, exited_usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            usage = exited_usage
            status = os.waitstatus_to_exitcode(exit_status)
            # The picture may have been written just before it exited.
            if picture_complete(output):
                picture_ms = (time.monotonic() - start) * 1e3
            break
        time.sleep(POLL_SECONDS)
    if usage is None:
        os.kill(child.pid, signal.SIGKILL)
        _, _, usage = os.wait4(child.pid, 0)
    child.returncode = 0  # reaped above
    cpu_ms = (usage.ru_utime + usage.ru_stime) * 1e3
    return picture_ms, cpu_ms, usage.ru_maxrss, status


def main():
    results = pathlib.Path(sys.argv[1])
    runs = int(sys.argv[2])
    size = sys.argv[3]
    scenes = []
    for argument in sys.argv[4:]:
        name, files = argument.split("=", 1)
        model, _, qt3d_model = files.partition(",")
        scenes.append((name, model, qt3d_model or model))
    folder = results / "pictures"
    folder.mkdir(parents=True, exist_ok=True)
    for run in range(1, runs + 1):
        for scene, model, qt3d_model in scenes:
            for program in ["Duoscope_Vulkan", "Duoscope_Qt3D", "f3d"]:
                stem = f"{folder}/{scene}.{program}.{run}"
                output = pathlib.Path(stem + ".png")
                command = commands(size, model, qt3d_model, output)[program]
                print(f"bench: picture of {scene} by {program}, run {run}", file=sys.stderr)
                picture_ms, cpu_ms, peak_kb, status = run_once(command, output, stem + ".err")
                if picture_ms is None:
                    print(f"bench: {program} wrote no picture of {scene} (see {stem}.err)", file=sys.stderr)
                    pathlib.Path(stem + ".txt").write_text(
                        f"stats no_picture 1\nstats exit_status {-1 if status is None else status}\n")
                    continue
                pathlib.Path(stem + ".txt").write_text(
                    f"stats picture_ms {picture_ms:.1f}\nstats cpu_ms {cpu_ms:.1f}\nstats peak_rss_kb {peak_kb}\n")


if __name__ == "__main__":
    main()
