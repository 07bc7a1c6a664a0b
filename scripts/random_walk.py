#!/usr/bin/env python3
"""Random user input against the real program in an X server with a window manager: keys (the windows' shortcuts
and ordinary keys), clicks, double-clicks, right-clicks, wheel turns and drags inside the program's own windows.

  random_walk.py --program BIN/kelvora --window KIND --seed N (--actions N | --minutes M) [options]
  random_walk.py --replay LOG [--program BIN/kelvora] [--display :N] [--out DIR]

KIND is shell (the main window), vizadivive or zivurozuzidev (the designer started from the command line on
--template, by default the seed template beside the program) or vizadivive-preview / zivurozuzidev-preview (the
preview opened from that designer, opened again whenever it is closed). --rows N writes N rows of sample sales data
beside the template. The program runs in a child process, in a folder of its own, with the rest of the file system
read-only where a private mount namespace can be had, and with no print server to reach.

Each action waits until the program has taken it: a _NET_WM_PING sent after the input is answered only once the
program's event loop has read everything before it. A window that does not answer while the program spends 60 s of
CPU, or while it spends next to none for 120 s (blocked, so no busy machine explains it), is a hang; an end by a
signal is a crash. Either prints the seed, the actions and the program's stacks (gdb on the core, or on the live
process for a hang) and makes the exit status 1. A dialog that keeps the input for 25 actions is sent Escape, then
closed through the window manager, then Return, so a walk never stays in a file or print dialog (half of them are
first sent Return, so their OK is walked too).

A walk with --minutes goes on after a crash with a new run (the program started afresh, the template as it was),
a run every --run-actions actions; --actions N stops after N actions and at the first fault. Every run's actions are
kept in OUT/run-SEED-RUN.log, which --replay plays again from a fresh start.

With --display :N the walk starts its own X server (Xvfb) and window manager (openbox) there; without it, it uses
$DISPLAY, which must have a window manager (scripts/xvfb_wm_test.sh provides one).
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import random
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# A window that keeps the input this long is asked to go away.
DIALOG_ACTIONS = 25
# No answer to a ping while the program spends this much CPU (busy) ...
HANG_CPU_SECONDS = 60.0
# ... or while it spends less than IDLE_CPU_SECONDS in this much time (blocked on something, so not slowed by load).
HANG_IDLE_SECONDS = 120.0
IDLE_CPU_SECONDS = 1.0

# Keys every window gets: text, editing and moving keys, bare and with modifiers.
ORDINARY_KEYS = [
    "a", "b", "x", "z", "1", "0", "space", "minus", "plus", "period", "comma", "shift+a", "Return", "Escape", "Tab",
    "shift+Tab", "BackSpace", "Delete", "Insert", "Home", "End", "Prior", "Next", "Left", "Right", "Up", "Down",
    "shift+Left", "shift+Right", "shift+Up", "shift+Down", "ctrl+Left", "ctrl+Right", "ctrl+Up", "ctrl+Down",
    "ctrl+shift+Left", "ctrl+Home", "ctrl+End", "shift+Home", "shift+End", "alt+Down", "shift+F10", "Menu",
    "ctrl+Tab", "ctrl+shift+Tab", "ctrl+Return", "shift+Return", "F2", "F3", "F4", "F5", "F10", "F12",
]
# The edit keys every text box, list and editor binds.
EDIT_KEYS = [
    "ctrl+a", "ctrl+c", "ctrl+x", "ctrl+v", "ctrl+z", "ctrl+y", "ctrl+shift+z", "ctrl+Delete", "shift+Delete",
    "ctrl+Insert", "shift+Insert", "ctrl+BackSpace", "alt+BackSpace", "alt+shift+BackSpace",
]
# What the windows bind besides: the designers' commands and menus, the preview's pages, zoom, find and outputs.
DESIGNER_KEYS = [
    "ctrl+n", "ctrl+o", "ctrl+s", "ctrl+p", "ctrl+f", "ctrl+r", "ctrl+e", "ctrl+b", "ctrl+i", "ctrl+u", "F1", "F7",
    "F8", "F9", "F11", "ctrl+F2", "ctrl+F7", "alt+f", "alt+e", "alt+v", "alt+r", "alt+o", "alt+t", "alt+h", "alt+x",
]
PREVIEW_KEYS = [
    "ctrl+p", "ctrl+s", "ctrl+o", "ctrl+f", "ctrl+e", "F3", "plus", "minus", "ctrl+plus", "ctrl+minus", "Prior",
    "Next", "ctrl+Home", "ctrl+End", "F11", "alt+f", "alt+v",
]
SHELL_KEYS = ["alt+f", "alt+e", "alt+h", "ctrl+s", "ctrl+o", "ctrl+n", "F1", "F5"]

KINDS = {
    # kind: (engine on the command line or None for the shell, keys, seed template, preview)
    "shell": (None, SHELL_KEYS, None, False),
    "vizadivive": ("vizadivive", DESIGNER_KEYS, "test.fr3", False),
    "zivurozuzidev": ("zivurozuzidev", DESIGNER_KEYS, "test.rls", False),
    "vizadivive-preview": ("vizadivive", PREVIEW_KEYS, "test.fr3", True),
    "zivurozuzidev-preview": ("zivurozuzidev", PREVIEW_KEYS, "test.rls", True),
}
PREVIEW_KEY = "ctrl+p"


def sales_data(rows):
    """Sample rows of a sales table (name, region, qty, price, code, paid, when) as the designers' .data file."""
    fields = [("ftString", "name", 20), ("ftString", "region", 10), ("ftInteger", "qty", 0), ("ftFloat", "price", 0),
              ("ftString", "code", 20), ("ftBoolean", "paid", 0), ("ftDateTime", "when", 0)]
    names = ["苹果", "Lemons", "香蕉", "葡萄", "Cherries", "橙子", "梨", "Kiwi"]
    regions = ["华东", "East", "West", "华北"]
    data = [{"name": names[i % 8], "region": regions[i % 4], "qty": i % 10, "price": (i % 51) * 0.5,
             "code": "%012d" % (100000 + i), "paid": i % 3 == 0,
             "when": "2026-%02d-%02d 10:00:00" % (1 + i % 12, 1 + i % 28)} for i in range(rows)]
    table = {"AField": [{"type": t, "name": n, "size": s, "required": False} for t, n, s in fields], "AData": data}
    return "\ufeff" + json.dumps(table, ensure_ascii=False)


# --- The X server, through libX11 -------------------------------------------------------------------------------

class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


CLIENT_MESSAGE = 33
IS_VIEWABLE = 2
STRUCTURE_NOTIFY = 1 << 17
SUBSTRUCTURE_NOTIFY = 1 << 19
SUBSTRUCTURE_REDIRECT = 1 << 20


class Window:
    def __init__(self, wid, x, y, w, h, title, popup):
        self.wid, self.x, self.y, self.w, self.h, self.title, self.popup = wid, x, y, w, h, title, popup

    def point(self, rng):
        return rng.randint(self.x + 2, self.x + max(2, self.w - 3)), rng.randint(self.y + 2, self.y + max(2, self.h - 3))


class XServer:
    """What the walk asks the X server: the program's windows, the active one, and pings."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_ulong)]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(XEvent)]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        # Windows come and go under the walk: an error about a window that is gone is no reason to stop.
        self._errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._errors)
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise SystemExit(f"cannot open the X display {display}")
        self.root = x.XDefaultRootWindow(self.d)
        self.fd = x.XConnectionNumber(self.d)
        self.atoms = {}
        # A ping's answer goes to the root window, for clients that listen to the structure of the root (as the
        # toolkit sends it) or of its children (as the convention says).
        x.XSelectInput(self.d, self.root, STRUCTURE_NOTIFY | SUBSTRUCTURE_NOTIFY)
        # A key held down while a loaded machine keeps xdotool from releasing it must not repeat: a replay would
        # type something else.
        x.XAutoRepeatOff(self.d)
        x.XFlush(self.d)
        self.serial = 0

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.x.XInternAtom(self.d, name.encode(), 0)
        return self.atoms[name]

    def prop(self, wid, name, kind="CARDINAL"):
        t, f, n, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        req = 0 if kind == "ANY" else self.atom(kind)
        if self.x.XGetWindowProperty(self.d, wid, self.atom(name), 0, 4096, 0, req, ctypes.byref(t), ctypes.byref(f),
                                     ctypes.byref(n), ctypes.byref(after), ctypes.byref(data)) != 0 or not data:
            return None
        try:
            if f.value == 32:
                return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:n.value])
            if f.value == 8:
                return ctypes.string_at(data, n.value)
            return None
        finally:
            self.x.XFree(data)

    def wm_running(self):
        return bool(self.prop(self.root, "_NET_SUPPORTING_WM_CHECK", "WINDOW"))

    def geometry(self, wid):
        a = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.d, wid, ctypes.byref(a)):
            return None
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.d, wid, self.root, 0, 0, ctypes.byref(rx), ctypes.byref(ry),
                                     ctypes.byref(child))
        return a, rx.value, ry.value

    def title(self, wid):
        t = self.prop(wid, "_NET_WM_NAME", "UTF8_STRING")
        return t.decode("utf-8", "replace") if t else ""

    def windows_of(self, pid):
        """The shown windows of process pid, bottom to top: its managed windows, then its menus and pop-ups."""
        found = []
        for wid in self.prop(self.root, "_NET_CLIENT_LIST_STACKING", "WINDOW") or []:
            if (self.prop(wid, "_NET_WM_PID") or [None])[0] != pid:
                continue
            g = self.geometry(wid)
            if g and g[0].map_state == IS_VIEWABLE and g[0].width > 8 and g[0].height > 8:
                found.append(Window(wid, g[1], g[2], g[0].width, g[0].height, self.title(wid), False))
        r, p, children, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if self.x.XQueryTree(self.d, self.root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children),
                             ctypes.byref(n)):
            tops = children[:n.value]
            self.x.XFree(children)
            for wid in tops:
                g = self.geometry(wid)
                # Tooltips come after a pause of the pointer, so a walk that looked at them would depend on time.
                if (g and g[0].override_redirect and g[0].map_state == IS_VIEWABLE and g[0].width > 8
                        and g[0].height > 8 and (self.prop(wid, "_NET_WM_PID") or [None])[0] == pid
                        and self.atom("_NET_WM_WINDOW_TYPE_TOOLTIP") not in (self.prop(wid, "_NET_WM_WINDOW_TYPE",
                                                                                       "ATOM") or [])):
                    found.append(Window(wid, g[1], g[2], g[0].width, g[0].height, self.title(wid), True))
        return found

    def any_window_of(self, pid):
        """A window of pid to ping, shown or not (a program whose only window is hidden still answers)."""
        r, p, children, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.d, self.root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children),
                                 ctypes.byref(n)):
            return None
        tops = children[:n.value]
        self.x.XFree(children)
        for wid in tops:
            if (self.prop(wid, "_NET_WM_PID") or [None])[0] == pid:
                return wid
        return None

    def active(self):
        return (self.prop(self.root, "_NET_ACTIVE_WINDOW", "WINDOW") or [0])[0]

    def _root_message(self, wid, kind, data):
        e = XEvent()
        e.xclient.type = CLIENT_MESSAGE
        e.xclient.window = wid
        e.xclient.message_type = self.atom(kind)
        e.xclient.format = 32
        for i, v in enumerate(data):
            e.xclient.data[i] = v
        self.x.XSendEvent(self.d, self.root, 0, SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT, ctypes.byref(e))
        self.x.XFlush(self.d)

    def close(self, wid):
        """Closes a window as the window manager's close button does."""
        self._root_message(wid, "_NET_CLOSE_WINDOW", [0, 2])

    def activate(self, wid):
        self._root_message(wid, "_NET_ACTIVE_WINDOW", [2, 0, 0])

    def ping(self, wid, seconds):
        """True when window wid's program answers a _NET_WM_PING within seconds."""
        self.serial += 1
        e = XEvent()
        e.xclient.type = CLIENT_MESSAGE
        e.xclient.window = wid
        e.xclient.message_type = self.atom("WM_PROTOCOLS")
        e.xclient.format = 32
        e.xclient.data[0] = self.atom("_NET_WM_PING")
        e.xclient.data[1] = self.serial
        e.xclient.data[2] = wid
        self.x.XSendEvent(self.d, wid, 0, 0, ctypes.byref(e))
        self.x.XFlush(self.d)
        end = time.monotonic() + seconds
        got = XEvent()
        while True:
            while self.x.XPending(self.d):
                self.x.XNextEvent(self.d, ctypes.byref(got))
                c = got.xclient
                if (got.type == CLIENT_MESSAGE and c.message_type == self.atom("WM_PROTOCOLS")
                        and c.data[0] == self.atom("_NET_WM_PING") and c.data[1] == self.serial):
                    return True
            left = end - time.monotonic()
            if left <= 0:
                return False
            select.select([self.fd], [], [], left)


# --- The program in its folder -----------------------------------------------------------------------------------

def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return 0.0


def private_mounts_work():
    try:
        return subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


# Inside a private mount namespace: the run's folder stays writable, every other mount becomes read-only, so
# whatever a file dialog is driven to (delete, save over, new folder) touches nothing outside the run.
SANDBOX = r'''
set -e
mount --bind "$1" "$1"
while read -r _ _ _ _ point _; do
  case "$point" in "$1"|/proc|/proc/*|/sys|/sys/*|/dev|/dev/*) continue ;; esac
  mount -o remount,bind,ro "$point" 2>/dev/null || true
done < /proc/self/mountinfo
cd "$2"
shift 2
exec "$@"
'''


class Program:
    """One run of the program: its folder made afresh, the child started, its end or hang told apart."""

    def __init__(self, args, kind, template, rows, rundir, display, sandbox):
        self.rundir = rundir
        shutil.rmtree(rundir, ignore_errors=True)
        bindir = os.path.join(rundir, "bin")
        home = os.path.join(rundir, "home")
        tools = os.path.join(rundir, "tools")
        for d in (bindir, home, tools):
            os.makedirs(d)
        source = os.path.dirname(os.path.abspath(args.program))
        self.exe = os.path.join(bindir, "kelvora")
        try:
            os.link(args.program, self.exe)
        except OSError:
            shutil.copy2(args.program, self.exe)
        shutil.copytree(os.path.join(source, "language"), os.path.join(bindir, "language"))
        for seed in ("test.fr3", "test.fr3.data", "test.rls", "test.rls.data", "test.grf"):
            if os.path.exists(os.path.join(source, seed)):
                shutil.copy2(os.path.join(source, seed), bindir)
        with open(os.path.join(bindir, "config.ini"), "w") as f:
            f.write("[config]\n")
        engine = KINDS[kind][0]
        for e, name in (("vizadivive", "test.fr3"), ("zivurozuzidev", "test.rls")):
            os.makedirs(os.path.join(bindir, "report", e))
            if os.path.exists(os.path.join(source, name)):
                shutil.copy2(os.path.join(source, name), os.path.join(bindir, "report", e))
                shutil.copy2(os.path.join(source, name + ".data"), os.path.join(bindir, "report", e))
        argv = []
        if engine:
            name = os.path.basename(template)
            target = os.path.join(bindir, "report", engine, name)
            if os.path.abspath(template) != os.path.abspath(target):
                shutil.copy2(template, target)
            if rows:
                with open(target + ".data", "w", encoding="utf-8") as f:
                    f.write(sales_data(rows))
            elif os.path.exists(template + ".data"):
                shutil.copy2(template + ".data", target + ".data")
            argv = [engine, name]
        # Help and "open after export" reach for a desktop's opener; none is started from a walk.
        for opener in ("xdg-open", "gio", "kde-open", "gnome-open"):
            with open(os.path.join(tools, opener), "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(os.path.join(tools, opener), 0o755)
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=home, TMPDIR=home, XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DATA_HOME=os.path.join(home, ".local"), PATH=tools + ":" + os.environ.get("PATH", ""),
                   # No print server: a print dialog's OK can only reach the program's own virtual printer.
                   CUPS_SERVER=os.path.join(home, "no-print-server"))
        os.chmod(home, 0o700)
        command = ["./kelvora"] + argv
        if sandbox:
            command = ["unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c", SANDBOX, "sh",
                       rundir, bindir] + command
        self.bindir = bindir
        self.stderr_path = os.path.join(rundir, "stderr.txt")
        self.stderr = open(self.stderr_path, "w")
        self.child = subprocess.Popen(
            command, cwd=bindir, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.stderr,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE,
                                                  (resource.RLIM_INFINITY, resource.RLIM_INFINITY)))
        self.pid = self.child.pid

    def ended(self):
        return self.child.poll() is not None

    def stacks_of_core(self):
        cores = sorted(f for f in os.listdir(self.bindir) if f == "core" or f.startswith("core."))
        if not cores:
            pattern = open("/proc/sys/kernel/core_pattern").read().strip()
            return f"(no core written: the kernel's core_pattern is \"{pattern}\")"
        return gdb(["-ex", "bt", self.exe, os.path.join(self.bindir, cores[0])])

    def stacks_of_live(self):
        return gdb(["-ex", "thread 1", "-ex", "bt", "-ex", "thread apply all bt", "-p", str(self.pid)])

    def stop(self):
        if self.child.poll() is None:
            self.child.kill()
            self.child.wait()
        self.stderr.close()

    def stderr_tail(self, lines=20):
        try:
            with open(self.stderr_path, errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""


def gdb(args):
    if not shutil.which("gdb"):
        return "(gdb not found: scripts/install-deps.sh installs it)"
    r = subprocess.run(["gdb", "-batch", "-nx"] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       stdin=subprocess.DEVNULL)
    return "\n".join(line for line in r.stdout.decode(errors="replace").splitlines()
                     if line.strip() and not line.startswith(("[New LWP", "[Thread debugging", "Using host libthread_db",
                                                              "warning: ")))


class Fault(Exception):
    pass


# --- Actions -----------------------------------------------------------------------------------------------------

class Walker:
    """Plays actions at one run of the program and waits, after each, until the program has taken it."""

    def __init__(self, xs, program, log):
        self.xs, self.program, self.log = xs, program, log

    def xdotool(self, *a):
        subprocess.run(["xdotool", *a], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def windows(self):
        return self.xs.windows_of(self.program.pid)

    def active(self, windows):
        a = self.xs.active()
        return next((w for w in windows if w.wid == a and not w.popup), None)

    def perform(self, action):
        """Plays one action line (the same for a walk and a replay)."""
        self.log.append(action)
        w = action.split("#")[0].split()
        if w[0] == "key":
            self.xdotool("key", w[1])
        elif w[0] == "click":
            mods = w[4:]
            self.xdotool(*[a for m in mods for a in ("keydown", m)], "mousemove", w[2], w[3], "click", w[1],
                         *[a for m in mods for a in ("keyup", m)])
        elif w[0] == "dbl":
            # Both presses at once, so a loaded machine cannot stretch them past the double-click interval.
            self.xdotool("mousemove", w[1], w[2], "click", "--repeat", "2", "--delay", "0", "1")
        elif w[0] == "drag":
            x1, y1, x2, y2 = map(int, w[1:5])
            self.xdotool("mousemove", str(x1), str(y1), "mousedown", "1", "mousemove", str((x1 + x2) // 2),
                         str((y1 + y2) // 2), "mousemove", str(x2), str(y2), "mouseup", "1")
        elif w[0] == "close":
            target = self.active([v for v in self.windows() if not v.popup])
            if target:
                self.xs.close(target.wid)
        elif w[0] == "activate":
            # The topmost window that is not the active one.
            active = self.xs.active()
            windows = [v for v in self.windows() if not v.popup and v.wid != active]
            if windows:
                self.xs.activate(windows[-1].wid)
        self.settle()

    def state(self):
        ws = self.windows()
        return tuple((v.wid, v.x, v.y, v.w, v.h) for v in ws), self.xs.active()

    def settle(self, shown=False):
        """Waits until the program has answered a ping twice with no change in its windows between (and, with
        shown, until one of its windows is active); a program that stops answering, or starts and shows nothing,
        is a hang."""
        last, quiet = None, None
        while not self.program.ended():
            tops = [w for w in self.windows() if not w.popup]
            target = self.active(tops)
            wid = target.wid if target else self.xs.any_window_of(self.program.pid)
            answered = bool(wid) and self.xs.ping(wid, 0.5)
            if answered:
                now = self.state()
                if now == last and (not shown or target):
                    return
                last = now
                if not shown or target:
                    quiet = None
                    continue
                if tops:
                    self.xs.activate(tops[-1].wid)
            time.sleep(0.1 if not answered else 0.05)
            if quiet is None:
                quiet = time.monotonic(), cpu_seconds(self.program.pid)
                continue
            used, waited = cpu_seconds(self.program.pid) - quiet[1], time.monotonic() - quiet[0]
            what = "no window shown" if answered else "no answer"
            if used >= HANG_CPU_SECONDS:
                raise Fault(f"{what} while the program spent {used:.0f} s of CPU")
            if waited >= HANG_IDLE_SECONDS and used < IDLE_CPU_SECONDS:
                raise Fault(f"{what} for {waited:.0f} s while the program spent {used:.1f} s of CPU (blocked)")


class Walk:
    """Chooses the next action from the program's windows and the seed."""

    def __init__(self, walker, rng, kind):
        self.walker, self.rng = walker, rng
        self.keys = ORDINARY_KEYS + EDIT_KEYS + KINDS[kind][1]
        self.preview = KINDS[kind][3]
        self.home = set()       # the window the walk is about; other windows are dialogs it passes through
        self.base = None        # the designer a preview walk opens its preview from
        self.in_window, self.count = None, 0

    def next(self):
        rng = self.rng
        windows = self.walker.windows()
        tops = [w for w in windows if not w.popup]
        popups = [w for w in windows if w.popup]
        active = self.walker.active(tops)
        self.home &= {w.wid for w in tops}
        # The walked window is the first large one shown (a preview walk's first is its designer); a dialog or
        # a message shown before it is passed through as any other.
        if active and not self.home and active.w >= 700 and active.h >= 450:
            if self.preview and self.base is None:
                self.base = active.wid
            elif active.wid != self.base:
                self.home.add(active.wid)
        if active is None and popups:
            target = popups[-1]
        elif active is None:
            return "activate"
        elif self.preview and active.wid == self.base:
            return f"key {PREVIEW_KEY}  # preview from {active.title!r}" if not self.home else "activate"
        else:
            target = popups[-1] if popups and rng.random() < 0.7 else active
        if active and active.wid not in self.home:
            self.count = self.count + 1 if self.in_window == active.wid else 1
            self.in_window = active.wid
            over = self.count - DIALOG_ACTIONS
            if over > 0:
                if over == 1:
                    # Half the dialogs are left by their default button, so what they do on OK is walked too.
                    return f"key {rng.choice(['Return', 'Escape'])}  # {DIALOG_ACTIONS} actions in {active.title!r}"
                if over == 2:
                    return f"key Escape  # {DIALOG_ACTIONS} actions in {active.title!r}"
                if over == 3:
                    return f"close  # {active.title!r}"
                self.count = 0
                return f"key Return  # {active.title!r} stays"
        else:
            self.in_window = None
        where = f"  # {target.title!r}" if target.title else ""
        r = rng.random()
        if r < 0.42:
            return f"key {rng.choice(self.keys)}{where}"
        x, y = target.point(rng)
        if r < 0.66:
            return f"click 1 {x} {y}{where}"
        if r < 0.70:
            return f"click 1 {x} {y} {rng.choice(['shift', 'ctrl'])}{where}"
        if r < 0.78:
            return f"click 3 {x} {y}{where}"
        if r < 0.86:
            return f"dbl {x} {y}{where}"
        if r < 0.89:
            return f"click {rng.choice(['4', '5'])} {x} {y}{where}"
        if rng.random() < 0.5:
            x2, y2 = target.point(rng)
        else:
            x2 = min(max(target.x + 2, x + rng.randint(-60, 60)), target.x + target.w - 3)
            y2 = min(max(target.y + 2, y + rng.randint(-60, 60)), target.y + target.h - 3)
        return f"drag {x} {y} {x2} {y2}{where}"


# --- Runs --------------------------------------------------------------------------------------------------------

def start_x(display):
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = f"/tmp/.X11-unix/X{display.lstrip(':')}"
    while not os.path.exists(socket):
        if server.poll() is not None:
            raise SystemExit(f"Xvfb {display} did not start")
        time.sleep(0.1)
    return [start_wm(display), server]


def start_wm(display):
    return subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def one_run(args, xs, header, actions_left, rng, replay_lines, out):
    """Starts the program afresh and walks it (or plays replay_lines); returns (actions played, fault text)."""
    rundir = os.path.join(out, f"run-{header['seed']}-{header['run']}")
    program = Program(args, header["window"], header["template"], header["rows"], rundir, header["display"],
                      header["sandbox"])
    log = []
    walker = Walker(xs, program, log)
    walk = Walk(walker, rng, header["window"])
    fault = None
    try:
        walker.settle(shown=True)
        if program.ended():
            fault = f"START: the program ended with code {program.child.returncode} before it showed a window"
        while not program.ended() and len(log) < actions_left:
            if replay_lines is not None:
                if len(log) >= len(replay_lines):
                    break
                walker.perform(replay_lines[len(log)])
            else:
                walker.perform(walk.next())
    except Fault as e:
        fault = f"HANG: {e}\n" + program.stacks_of_live()
    if (fault is None or fault.startswith("START")) and program.ended() and program.child.returncode < 0:
        fault = None
    if fault is None and program.ended():
        rc = program.child.returncode
        if rc < 0:
            fault = f"CRASH: the program ended by signal {signal.Signals(-rc).name}\n" + program.stacks_of_core()
    program.stop()
    logpath = os.path.join(out, f"run-{header['seed']}-{header['run']}.log")
    with open(logpath, "w") as f:
        f.write(json.dumps(header, ensure_ascii=False) + "\n" + "\n".join(log) + "\n")
    if fault:
        shown = log if len(log) <= 400 else ["..."] + log[-300:]
        print(f"==== {header['window']}: seed {header['seed']}, run {header['run']}: {fault.splitlines()[0]}")
        print(f"replay: {sys.argv[0]} --replay {logpath}")
        print(f"---- the {len(log)} actions from the program's start:")
        print("\n".join(shown))
        print("---- the program's last words (stderr):")
        print(program.stderr_tail())
        print("---- stacks:")
        print("\n".join(fault.splitlines()[1:]))
        sys.stdout.flush()
    else:
        shutil.rmtree(rundir, ignore_errors=True)
    return len(log), fault


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--program", help="the built program (build/bin/kelvora)")
    p.add_argument("--window", choices=sorted(KINDS))
    p.add_argument("--template", help="the template a designer opens (default: the seed beside the program)")
    p.add_argument("--rows", type=int, default=0, help="write this many rows of sample sales data for it")
    p.add_argument("--seed", type=int)
    p.add_argument("--actions", type=int, help="walk this many actions, stop at the first fault")
    p.add_argument("--minutes", type=float, help="walk this long, going on after faults")
    p.add_argument("--run-actions", type=int, default=1500, help="start the program afresh after this many")
    p.add_argument("--replay", help="play a run's log again")
    p.add_argument("--display", help="start an X server and openbox on this display (default: use $DISPLAY)")
    p.add_argument("--out", help="where runs, logs and cores go (default: a new temporary folder)")
    args = p.parse_args()
    replay_lines = None
    if args.replay:
        lines = open(args.replay, encoding="utf-8").read().splitlines()
        header = json.loads(lines[0])
        replay_lines = [line for line in lines[1:] if line.strip()]
        args.program = args.program or header["program"]
        args.window, args.template, args.rows, args.seed = header["window"], header["template"], header["rows"], \
            header["seed"]
        args.actions, args.minutes = len(replay_lines), None
    elif not (args.program and args.window and args.seed is not None and (args.actions or args.minutes)):
        p.error("--program, --window, --seed and --actions or --minutes are needed")
    args.program = os.path.abspath(args.program)
    template = args.template
    if KINDS[args.window][0] and not template:
        template = os.path.join(os.path.dirname(args.program), KINDS[args.window][2])
    template = os.path.abspath(template) if template else None
    for tool in ["xdotool"] + (["Xvfb", "openbox"] if args.display else []):
        if not shutil.which(tool):
            print(f"{tool} not found: scripts/install-deps.sh installs it")
            return 77
    out = os.path.abspath(args.out) if args.out else tempfile.mkdtemp(prefix="random-walk-")
    os.makedirs(out, exist_ok=True)
    helpers = start_x(args.display) if args.display else []
    display = args.display or os.environ.get("DISPLAY", "")
    os.environ["DISPLAY"] = display
    try:
        xs = XServer(display)
        # A server the walk started gets its window manager now; one it was given has it already.
        while helpers and not xs.wm_running():
            if helpers[0].poll() is not None:
                helpers[0] = start_wm(display)
            time.sleep(0.1)
        if not xs.wm_running():
            print(f"no window manager runs on {display}: the walk needs one (scripts/xvfb_wm_test.sh starts openbox)")
            return 1
        sandbox = private_mounts_work()
        if not sandbox:
            print("note: no private mount namespace here, so the program's file dialogs can reach the whole disk")
        end = time.monotonic() + args.minutes * 60 if args.minutes else None
        total, runs, faults = 0, 0, []
        while True:
            if end is not None and time.monotonic() >= end:
                break
            if end is None and total >= args.actions:
                break
            runs += 1
            header = dict(window=args.window, seed=args.seed, run=runs, template=template, rows=args.rows,
                          program=args.program, display=display, sandbox=sandbox)
            rng = random.Random(f"{args.seed}/{runs}")
            left = args.run_actions if end is not None else args.actions - total
            played, fault = one_run(args, xs, header, left, rng, replay_lines, out)
            total += played
            if fault:
                faults.append((runs, fault.splitlines()[0]))
                if end is None:
                    break
            if replay_lines is not None:
                break
        print(f"{args.window}: seed {args.seed}, {runs} run(s), {total} actions, {len(faults)} fault(s); logs in {out}")
        for run, what in faults:
            print(f"  run {run}: {what}")
        return 1 if faults else 0
    finally:
        for h in helpers:
            h.terminate()
            h.wait()


if __name__ == "__main__":
    sys.exit(main())
