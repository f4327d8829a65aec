#!/usr/bin/env python3
"""Drives one running viewer through the X server as a person (and, for the
resize storm, a window manager) would, and judges what it reports.

    soak_driver.py soak  PROGRAM --frames N --every K [--action-every F] [--warm-up W]
    soak_driver.py storm PROGRAM --cycles N

Runs under a private X server (scripts/soak starts one per program). Input goes
through the XTEST extension with xdotool, so it takes the path real keys and
pointer take: the X server, Qt's xcb plugin, the top-level window. Xvfb has no
window manager, so for the storm this script plays one: it resizes the main
window (ConfigureWindow), iconifies it as ICCCM window managers do (WM_STATE
Iconic and the window unmapped) and restores it (mapped, WM_STATE Normal).
The program reads its frames and figures back from the program's
"sample frame N rss_kb R [NAME VALUE]..." lines.
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import subprocess
import sys
import time

SAMPLE = re.compile(r"^sample frame (\d+) rss_kb (\d+)((?: \S+ \d+)*)$")
# How long a program may take to show its window and its first frames, and
# then to bring any one frame (a 1920-pixel stereo frame on a busy machine).
START_TIMEOUT_S = 600
FRAME_TIMEOUT_S = 120


def fail(message):
    print(f"soak: FAIL: {message}", flush=True)
    sys.exit(1)


# --- the program and what it prints ----------------------------------------


class Program:
    def __init__(self, path, arguments, log_prefix):
        self.out_path = log_prefix + ".out"
        self.err_path = log_prefix + ".err"
        self.out = open(self.out_path, "w")
        self.err = open(self.err_path, "w")
        # The scene folder lies beside the program.
        self.process = subprocess.Popen([path] + arguments, cwd=os.path.dirname(path),
                                        stdout=self.out, stderr=self.err)
        self.reader = open(self.out_path)
        self.pending = ""
        self.samples = []  # (frame, rss_kb, {name: value})

    def poll(self):
        """Reads what the program printed since the last call; returns the newest frame."""
        self.pending += self.reader.read()
        lines = self.pending.split("\n")
        self.pending = lines.pop()
        for line in lines:
            match = SAMPLE.match(line)
            if match:
                words = match.group(3).split()
                figures = {words[i]: int(words[i + 1]) for i in range(0, len(words), 2)}
                self.samples.append((int(match.group(1)), int(match.group(2)), figures))
        return self.samples[-1][0] if self.samples else 0

    def alive(self):
        return self.process.poll() is None

    def wait_for_frame(self, frame, timeout=FRAME_TIMEOUT_S):
        """Until the program has presented `frame` frames; False when it ended or stalled."""
        deadline = time.monotonic() + timeout
        while self.poll() < frame:
            if not self.alive() or time.monotonic() > deadline:
                self.poll()
                return False
            time.sleep(0.01)
        return True

    def frames_after_now(self, count, timeout=FRAME_TIMEOUT_S):
        return self.wait_for_frame(self.poll() + count, timeout)

    def describe_end(self):
        code = self.process.poll()
        if code is None:
            return "still running"
        return f"killed by signal {-code}" if code < 0 else f"exit code {code}"

    def stop(self):
        if self.alive():
            self.process.kill()
            self.process.wait()


# --- the X server -------------------------------------------------------------


def xdotool(*arguments):
    result = subprocess.run(["xdotool", *map(str, arguments)], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"xdotool {' '.join(map(str, arguments))}: {result.stderr.strip()}")
    return result.stdout


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as data and bytes_per_line.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", XClientMessage), ("pad", ctypes.c_long * 24)]


class Display:
    """Another client of the program's X server, standing in for the window manager."""

    ICONIC, NORMAL = 3, 1

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                           ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        for name in ("XMapWindow", "XUnmapWindow"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.POINTER(XEvent)]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            fail("cannot open the X display " + os.environ.get("DISPLAY", "(unset)"))
        self.wm_state = self.x.XInternAtom(self.display, b"WM_STATE", 0)

    def set_wm_state(self, window, state):
        data = (ctypes.c_long * 2)(state, 0)  # state, icon window
        self.x.XChangeProperty(self.display, window, self.wm_state, self.wm_state, 32, 0, data, 2)

    def iconify(self, window):
        # What an ICCCM window manager does when the user minimises: the state
        # first, then the window goes from the screen.
        self.set_wm_state(window, self.ICONIC)
        self.x.XUnmapWindow(self.display, window)
        self.x.XSync(self.display, 0)

    def restore(self, window):
        self.x.XMapWindow(self.display, window)
        self.set_wm_state(window, self.NORMAL)
        self.x.XSync(self.display, 0)

    def resize(self, window, width, height):
        self.x.XResizeWindow(self.display, window, width, height)
        self.x.XSync(self.display, 0)

    def close(self, window):
        """WM_DELETE_WINDOW, as a window manager sends it for the close button."""
        event = XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XSync(self.display, 0)

    def grab(self, window, x, y, width, height, step=4):
        """Every `step`-th pixel of a rectangle of the window, as (r, g, b) tuples."""
        image = self.x.XGetImage(self.display, window, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        try:
            im = image.contents
            if im.bits_per_pixel != 32:
                fail(f"unexpected grab of {im.bits_per_pixel} bits per pixel")
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            pixels = []
            for row in range(0, im.height, step):
                base = row * im.bytes_per_line
                for column in range(0, im.width, step):
                    b, g, r = data[base + 4 * column:base + 4 * column + 3]
                    pixels.append((r, g, b))
            return pixels
        finally:
            self.x.XFree(image.contents.data)
            self.x.XFree(image)


def main_window(program):
    """The program's main window and its 3D view, found as a window manager sees them: the
    top-level window of the program's process with its title, and the largest native child
    window in it. Qt may make a top-level window anew while the program starts (when the 3D
    view is put into it), and the title is also that of the program's small windows (the
    message over the view, tooltips), so only a window that holds the view counts."""
    deadline = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < deadline:
        if not program.alive():
            fail(f"the program ended before it showed its window ({program.describe_end()})")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid),
                                "--name", "^Halden Demo"], capture_output=True, text=True)
        for top in (int(w) for w in found.stdout.split()):
            view = largest_child(top)
            if view:
                return top, view
        time.sleep(0.2)
    fail("the program's main window with its 3D view did not show")


def largest_child(top):
    tree = subprocess.run(["xwininfo", "-children", "-id", str(top)], capture_output=True, text=True).stdout
    best = None
    for match in re.finditer(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", tree, re.M):
        area = int(match.group(2)) * int(match.group(3))
        if best is None or area > best[1]:
            best = (int(match.group(1), 16), area)
    return best[0] if best else None


def find_window(name, gone=False, timeout=FRAME_TIMEOUT_S):
    """A visible window whose title matches `name`, once it shows (or True once none does)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                               text=True).stdout.split()
        if gone and not found:
            return True
        if found and not gone:
            return int(found[0])
        time.sleep(0.1)
    return None


def geometry(window):
    """(x, y, width, height) of a window on the screen."""
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def changed_share(a, b):
    """The share of pixels that differ by more than a little in any channel."""
    if not a or not b or len(a) != len(b):
        return 1.0
    changed = sum(1 for p, q in zip(a, b) if max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) > 24)
    return changed / len(a)


# --- a person at the controls --------------------------------------------------


class Person:
    """The actions of the soak run, taken in turn, each through the X server."""

    def __init__(self, top, view, program_name):
        self.top = top
        self.view = view
        self.program_name = program_name
        self.turn = 0
        self.actions = [self.orbit, self.wheel, self.disparity, self.view_mode, self.cursor_key,
                        self.cursor_button, self.stereo_output]
        if program_name == "vulkan":
            self.actions.append(self.swap_eyes)

    def view_centre(self):
        x, y, w, h = geometry(self.view)
        return x + w // 2, y + h // 2, w, h

    def panel_button(self, index):
        """Centre of one of the panel's large buttons (0 photo, 1 model, 2 cursor, 3 disparity).
        The dock lies beside the 3D view; below its title the panel has 20
        pixels of margin, then buttons 128 pixels square, 50 apart, and the
        value buttons after 50 more."""
        tx, ty, tw, th = geometry(self.top)
        vx, vy, vw, vh = geometry(self.view)
        dock_left = vx + vw if vx + vw < tx + tw - 100 else tx
        centres = [106, 288, 470, 658]
        return dock_left + 92, ty + centres[index]

    def next(self):
        action = self.actions[self.turn % len(self.actions)]
        self.turn += 1
        action()
        return action.__name__

    def odd_round(self):
        """Whether this round of the rotation is an odd one: the actions that
        go one way and back alternate by round, since with an even number of
        actions the turn's own parity would send each of them the same way
        every time."""
        return (self.turn - 1) // len(self.actions) % 2 == 1

    def drag(self, start, end, steps=8):
        xdotool("mousemove", "--sync", *start)
        xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            xdotool("mousemove", start[0] + (end[0] - start[0]) * i // steps,
                    start[1] + (end[1] - start[1]) * i // steps)
        xdotool("mouseup", 1)

    def orbit(self):
        cx, cy, w, h = self.view_centre()
        dx = w // 6 if self.odd_round() else -w // 6
        self.drag((cx, cy), (cx + dx, cy + h // 20))

    def wheel(self):
        cx, cy, _, _ = self.view_centre()
        xdotool("mousemove", "--sync", cx, cy)
        # In twice, out twice: the camera stays within its range over any run.
        button = 4 if self.odd_round() else 5
        xdotool("click", "--repeat", 2, button)

    def disparity(self):
        x, y = self.panel_button(3)
        dx = 12 if self.odd_round() else -12
        self.drag((x, y), (x + dx, y))

    def view_mode(self):
        # The photograph, then back to the model.
        xdotool("mousemove", "--sync", *self.panel_button(0))
        xdotool("click", 1)
        time.sleep(0.5)
        xdotool("mousemove", "--sync", *self.panel_button(1))
        xdotool("click", 1)
        if self.program_name == "qt3d":
            # Its model button also asks for a file to open: the person cancels.
            dialog = find_window("^Open Model$")
            if not dialog:
                fail("the model button showed no \"Open Model\" dialog")
            xdotool("windowfocus", "--sync", dialog)
            xdotool("key", "Escape")
            if not find_window("^Open Model$", gone=True):
                fail("Escape did not close the \"Open Model\" dialog")
            xdotool("windowfocus", "--sync", self.top)

    def cursor_key(self):
        cx, cy, _, _ = self.view_centre()
        xdotool("mousemove", "--sync", cx, cy)
        xdotool("key", "space")

    def cursor_button(self):
        xdotool("mousemove", "--sync", *self.panel_button(2))
        xdotool("click", 1)

    def stereo_output(self):
        cx, cy, _, _ = self.view_centre()
        xdotool("mousemove", "--sync", cx, cy)
        xdotool("key", "o")

    def swap_eyes(self):
        cx, cy, _, _ = self.view_centre()
        xdotool("mousemove", "--sync", cx, cy)
        xdotool("key", "e")


# --- the two runs ---------------------------------------------------------------


def run_soak(args):
    program = Program(args.program, ["-geometry", args.geometry, "--frames", str(args.frames), "--stats",
                                     "--stats-every", str(args.every)], args.log)
    started = time.monotonic()
    try:
        top, view = main_window(program)
        xdotool("windowfocus", "--sync", top)
        person = Person(top, view, args.name)
        actions = {}
        next_action = args.action_every
        while program.alive():
            frame = program.poll()
            if frame >= next_action and frame < args.frames:
                name = person.next()
                actions[name] = actions.get(name, 0) + 1
                next_action += args.action_every
            time.sleep(0.05)
        program.poll()
        code = program.process.wait()
    finally:
        program.stop()
    minutes = (time.monotonic() - started) / 60
    if code != 0:
        fail(f"{args.name}: the program ended with {program.describe_end()} (see {program.err_path})")
    print(f"{args.name}: {program.samples[-1][0] if program.samples else 0} frames in {minutes:.1f} min; "
          f"actions: " + ", ".join(f"{k} {v}" for k, v in actions.items()))
    print(f"{args.name}: frame  rss_kb")
    for frame, rss, _ in program.samples:
        print(f"{args.name}: {frame:6d}  {rss}")
    if len(program.samples) < 2:
        fail(f"{args.name}: fewer than two samples of resident memory")
    after_warm_up = [s for s in program.samples if s[0] >= args.warm_up]
    if len(after_warm_up) < 2:
        fail(f"{args.name}: no samples after the warm-up (frame {args.warm_up}); run more frames")
    base = after_warm_up[0]
    last = after_warm_up[-1]
    peak = max(s[1] for s in after_warm_up)
    growth = (last[1] - base[1]) / base[1] * 100
    print(f"{args.name}: resident memory {base[1]} kB at frame {base[0]}, {last[1]} kB at frame {last[0]} "
          f"({growth:+.2f} %), highest {peak} kB")
    if growth > args.limit:
        fail(f"{args.name}: resident memory grew by {growth:.2f} % after the warm-up (limit {args.limit} %)")
    print(f"{args.name}: soak passed")


def gpu(sample):
    return sample[2].get("gpu_objects"), sample[2].get("gpu_bytes")


def run_storm(args):
    # A sample every frame: the storm waits for frames after each of its steps.
    program = Program(args.program, ["-geometry", args.geometry, "--frames", "100000000", "--stats",
                                     "--stats-every", "1"], args.log)
    display = Display()
    started = time.monotonic()
    survived = 0
    try:
        top, view = main_window(program)
        if not program.wait_for_frame(args.settle, START_TIMEOUT_S):
            fail(f"{args.name}: no frames after the window showed ({program.describe_end()})")
        _, _, width, height = geometry(top)
        _, _, view_width, view_height = geometry(view)
        # In width only: the dock panel's buttons hold the main window at its height.
        sizes = [(width + 320, height), (width + 160, height)]
        # The pointer off the window: the cursor in the scene follows it.
        xdotool("mousemove", "--sync", 1919, 1199)
        if not program.frames_after_now(3):
            fail(f"{args.name}: no frames ({program.describe_end()})")
        before_image = display.grab(view, 0, 0, view_width, view_height)
        # A grab of one colour would make the comparison after the storm say nothing.
        if not before_image or len(set(before_image)) < 16:
            fail(f"{args.name}: the 3D view shows no scene before the storm")
        before = program.samples[-1]
        print(f"{args.name}: before the storm: frame {before[0]}, window {width}x{height}, "
              f"rss {before[1]} kB" + "".join(f", {k} {v}" for k, v in before[2].items()), flush=True)

        for cycle in range(args.cycles):
            w, h = sizes[cycle % 2]
            display.resize(top, w, h)
            step = "resized"
            if program.frames_after_now(2):
                display.iconify(top)
                step = "minimised"
                if program.frames_after_now(1):
                    display.restore(top)
                    display.resize(top, width, height)
                    step = "restored"
                    if program.frames_after_now(2):
                        survived += 1
                        if survived % 50 == 0:
                            print(f"{args.name}: {survived} cycles, frame {program.samples[-1][0]}, "
                                  f"{(time.monotonic() - started) / 60:.1f} min", flush=True)
                        continue
            fail(f"{args.name}: cycle {cycle + 1}: no frames after the window was {step} "
                 f"({program.describe_end()}); {survived} cycles survived")

        # The last cycle's resources go two frame slots after their last use.
        if not program.frames_after_now(args.settle):
            fail(f"{args.name}: no frames after the storm ({program.describe_end()})")
        if geometry(top)[2:] != (width, height):
            fail(f"{args.name}: the window is {geometry(top)[2:]} after the storm, not {(width, height)}")
        after = program.samples[-1]
        # The scene again, in a frame rendered after the storm.
        after_image = None
        share = 1.0
        for _ in range(20):
            after_image = display.grab(view, 0, 0, view_width, view_height)
            share = changed_share(before_image, after_image)
            if share < 0.02 or not program.frames_after_now(1):
                break
        minutes = (time.monotonic() - started) / 60
        print(f"{args.name}: after the storm: frame {after[0]}, rss {after[1]} kB"
              + "".join(f", {k} {v}" for k, v in after[2].items()), flush=True)
        print(f"{args.name}: {survived} of {args.cycles} cycles survived in {minutes:.1f} min; "
              f"the view differs from before in {share * 100:.2f} % of its pixels")
        problems = []
        if share >= 0.02:
            problems.append(f"the view does not show the scene as before ({share * 100:.1f} % changed)")
        if gpu(before) != gpu(after):
            problems.append(f"GPU objects / bytes {gpu(before)} before, {gpu(after)} after")
        display.close(top)
        try:
            code = program.process.wait(timeout=START_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            code = None
        if code != 0:
            problems.append(f"closing the window ended the program with {program.describe_end()}")
        if problems:
            fail(f"{args.name}: " + "; ".join(problems))
        print(f"{args.name}: storm passed")
    finally:
        program.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("run", choices=["soak", "storm"])
    parser.add_argument("program")
    parser.add_argument("--name", required=True, help="qt3d or vulkan")
    parser.add_argument("--log", required=True, help="prefix of the program's .out and .err files")
    parser.add_argument("--frames", type=int, default=10000)
    parser.add_argument("--geometry", default="480x1171+0+0", help="the main window's, as Qt's -geometry takes it")
    parser.add_argument("--every", type=int, default=500)
    parser.add_argument("--action-every", type=int, default=250)
    parser.add_argument("--warm-up", type=int, default=2000)
    parser.add_argument("--limit", type=float, default=2.0, help="growth allowed after the warm-up, in per cent")
    parser.add_argument("--cycles", type=int, default=1000)
    parser.add_argument("--settle", type=int, default=10, help="frames before and after the storm")
    args = parser.parse_args()
    (run_soak if args.run == "soak" else run_storm)(args)


if __name__ == "__main__":
    main()
