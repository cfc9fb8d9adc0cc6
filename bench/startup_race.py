"""Times how long two programs take to show their window, started one after the other in turn.

For each start: the time from starting the program until the X server maps its top-level
window, and until the program first draws into that window (the DAMAGE extension reports
it), which is when the window can be seen. Runs on the display in DISPLAY (bench/startup.sh
starts Xvfb), one program at a time; each is ended with SIGTERM once it has drawn.

    startup_race.py ROUNDS WORKDIR YARDSTICK PROGRAM

prints the median and fastest of each, the CPU time each had used until drawn (less swayed
by other work on the machine than the wall clock) and the ratio of the medians, PROGRAM /
YARDSTICK.
"""
import ctypes
import os
import select
import signal
import statistics
import struct
import subprocess
import sys
import time

CREATE_NOTIFY = 16
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_NON_EMPTY = 3
TIMEOUT_S = 30.0

x11 = ctypes.CDLL("libX11.so.6")
xdamage = ctypes.CDLL("libXdamage.so.1")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

# A window may be gone (or be input-only) by the time it is watched: such errors are expected.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
x11.XSetErrorHandler(ERROR_HANDLER)


def cpu_time(pid):
    """Seconds on a CPU so far, all threads of the process together (the scheduler's count)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except OSError:
            pass  # a thread that has just ended
    return total / 1e9


class Display:
    def __init__(self):
        self.handle = x11.XOpenDisplay(None)
        if not self.handle:
            sys.exit("startup_race.py: cannot open the display " + os.environ.get("DISPLAY", "(unset)"))
        self.root = x11.XDefaultRootWindow(self.handle)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not xdamage.XDamageQueryExtension(self.handle, ctypes.byref(event_base), ctypes.byref(error_base)):
            sys.exit("startup_race.py: the display has no DAMAGE extension")
        self.damage_notify = event_base.value
        x11.XSelectInput(self.handle, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        x11.XFlush(self.handle)
        self.fd = x11.XConnectionNumber(self.handle)
        self.event = (ctypes.c_long * 24)()

    def events(self, deadline):
        """Yields (type, bytes) until the deadline passes."""
        while True:
            while x11.XPending(self.handle):
                x11.XNextEvent(self.handle, self.event)
                raw = bytes(self.event)
                yield struct.unpack_from("i", raw, 0)[0], raw
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self.fd], [], [], left)

    def time_to_window(self, command, workdir):
        """Seconds from the start of `command` until its window is mapped and until it is drawn,
        and the CPU time its threads had used by then."""
        start = time.monotonic()
        child = subprocess.Popen(command, cwd=workdir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mapped_at = drawn_at = None
        mapped = None
        watched = set()
        try:
            for kind, raw in self.events(start + TIMEOUT_S):
                if kind == CREATE_NOTIFY:
                    parent, window = struct.unpack_from("LL", raw, 32)
                    override_redirect = struct.unpack_from("i", raw, 68)[0]
                    if parent == self.root and not override_redirect:
                        xdamage.XDamageCreate(self.handle, window, DAMAGE_REPORT_NON_EMPTY)
                        x11.XFlush(self.handle)
                        watched.add(window)
                elif kind == MAP_NOTIFY and mapped is None:
                    window = struct.unpack_from("L", raw, 40)[0]
                    if window in watched:
                        mapped, mapped_at = window, time.monotonic()
                elif kind == self.damage_notify and mapped is not None:
                    if struct.unpack_from("L", raw, 32)[0] == mapped:
                        drawn_at = time.monotonic()
                        cpu = cpu_time(child.pid)
                        break
        finally:
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        if drawn_at is None:
            sys.exit(f"startup_race.py: {command[0]} showed no window within {TIMEOUT_S:.0f} s")
        return mapped_at - start, drawn_at - start, cpu


def main():
    rounds, workdir, yardstick, program = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    display = Display()
    # One start each first, not counted: the files they read are in the page cache afterwards.
    display.time_to_window([yardstick], workdir)
    display.time_to_window([program], workdir)
    times = {yardstick: [], program: []}
    for _ in range(rounds):
        for command in (yardstick, program):
            times[command].append(display.time_to_window([command], workdir))
    medians = {}
    for command, runs in times.items():
        mapped = [m * 1000 for m, _, _ in runs]
        drawn = [d * 1000 for _, d, _ in runs]
        cpu = [c * 1000 for _, _, c in runs]
        medians[command] = statistics.median(drawn)
        print(f"{os.path.basename(command):22} drawn: median {statistics.median(drawn):6.1f} ms "
              f"(fastest {min(drawn):6.1f}); mapped: median {statistics.median(mapped):6.1f} ms; "
              f"CPU until drawn: median {statistics.median(cpu):5.1f} ms")
    print(f"ratio of the medians, {os.path.basename(program)} / {os.path.basename(yardstick)}: "
          f"{medians[program] / medians[yardstick]:.2f}x ({rounds} starts each, alternating; goal at most 1.1x)")


if __name__ == "__main__":
    main()
