#!/usr/bin/python3
"""The real program as a screen reader and a keyboard user meet it: its accessibility tree, the
events it sends while a take is recorded, paused, resumed and saved, and the keyboard paths
through the window, all read over the AT-SPI bus of a private X display and session bus.

usage: a11y_test.py <path to vospa-recorder>

Every expectation is a row of a table below; one process runs them all, prints PASS or FAIL for
each, and ends with "N passed, N failed". Exit 77 when the virtual display or pyatspi is missing
(a failure instead when VOSPA_REQUIRE_AUDIO=1). VOSPA_A11Y_TRACE=1 prints every event received.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SOUND_SERVER_SCRIPT = os.path.join(HERE, "..", "..", "scripts", "sound-server.sh")
APP_NAME = "Vospa Audio Recorder"

# One allowance for everything the program does in answer to a key: the AT-SPI round trips, the
# sound server starting a stream, Qt's event compression. Nothing below waits longer than this
# for an answer, except start-up, which loads the codecs and the history first.
ALLOWANCE = 5.0
STARTUP_ALLOWANCE = 20.0
# Stop comes this long after Start, so that the saved take has a length of whole seconds to
# announce ("Saved <file>, 0:02").
SAVE_AFTER_SECONDS = 2.0
# The role the input level meter answers with.
LEVEL_ROLE = "progress bar"  # Qt 6.4 has no level bar role; a meter is a progress bar
# Our own deadline, under the test's TIMEOUT, so that we clean up before ctest kills us.
OVERALL_DEADLINE = 160.0

TRACE = os.environ.get("VOSPA_A11Y_TRACE") == "1"


def required():
    return os.environ.get("VOSPA_REQUIRE_AUDIO") == "1"


def missing(what):
    if required():
        print("FAIL setup: %s (required, VOSPA_REQUIRE_AUDIO=1)" % what)
        sys.exit(1)
    print("SKIP: %s" % what)
    sys.exit(SKIP)


# ---------------------------------------------------------------------------------------------
# Processes: every one we start is in its own process group, dies with us (PDEATHSIG) and is
# ended in reverse order of start, also when a check raises or a signal arrives.

try:
    import ctypes

    _libc = ctypes.CDLL(None, use_errno=True)
except OSError:
    _libc = None


def _child_setup():
    os.setsid()
    if _libc is not None:
        _libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Processes:
    def __init__(self):
        self.started = []  # (name, Popen)
        self.stoppers = []  # (name, callable) for daemons that are not our children

    def start(self, name, argv, **kw):
        p = subprocess.Popen(argv, preexec_fn=_child_setup, **kw)
        self.started.append((name, p))
        return p

    def stop(self, p, gentle=5.0):
        if p.poll() is not None:
            return
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            p.wait(gentle)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            p.wait()

    def cleanup(self):
        for name, p in reversed(self.started):
            try:
                self.stop(p)
            except Exception as e:  # keep going: every other process still has to go
                print("cleanup: %s: %s" % (name, e), file=sys.stderr)
        self.started = []
        for name, stop in reversed(self.stoppers):
            try:
                stop()
            except Exception as e:
                print("cleanup: %s: %s" % (name, e), file=sys.stderr)
        self.stoppers = []


# A signal may arrive while the main loop runs one of our event callbacks, where PyGObject would
# swallow the exception: the number is kept so that the next wait raises it again.
_stopped_by = []


def _on_signal(signum, _frame):
    _stopped_by.append(signum)
    raise SystemExit(128 + signum)


def _raise_if_stopped():
    if _stopped_by:
        raise SystemExit(128 + _stopped_by[0])


# ---------------------------------------------------------------------------------------------
# The environment: private folders (when not run through run-isolated.sh), X display, session
# bus, AT-SPI bus, sound server.


def private_folders(root):
    if os.environ.get("VOSPA_TEST_ROOT"):
        return
    home = os.path.join(root, "home")
    env = {
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
        "LANGUAGE": "",
        "LC_ALL": "C.UTF-8",
    }
    for k in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        os.makedirs(env[k], exist_ok=True)
    os.makedirs(os.path.join(home, "Music"), exist_ok=True)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    os.environ.update(env)


def start_display(procs, root):
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        missing("Xvfb is not installed (apt-get install xvfb)")
    if not shutil.which("xdotool"):
        missing("xdotool is not installed (apt-get install xdotool)")
    r, w = os.pipe()
    p = procs.start("Xvfb", [xvfb, "-displayfd", str(w), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp", "-noreset"],
                    pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=open(
                        os.path.join(root, "xvfb.log"), "w"))
    os.close(w)
    number = b""
    deadline = time.monotonic() + STARTUP_ALLOWANCE
    import select
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([r], [], [], 0.2)
        if ready:
            chunk = os.read(r, 64)
            if not chunk:
                break
            number += chunk
    os.close(r)
    if not number.strip():
        raise RuntimeError("Xvfb gave no display number (exit %s)" % p.poll())
    os.environ["DISPLAY"] = ":" + number.decode().strip()


def start_buses(procs, root):
    dbus = shutil.which("dbus-daemon")
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not dbus or not os.access(launcher, os.X_OK):
        missing("dbus-daemon or the AT-SPI bus launcher is not installed (at-spi2-core)")
    p = procs.start("session bus", [dbus, "--session", "--nofork", "--print-address=1"],
                    stdout=subprocess.PIPE, stderr=open(os.path.join(root, "dbus.log"), "w"))
    address = p.stdout.readline().decode().strip()
    if not address:
        raise RuntimeError("the session bus gave no address")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    procs.start("AT-SPI bus", [launcher, "--launch-immediately"],
                stdout=subprocess.DEVNULL, stderr=open(os.path.join(root, "atspi.log"), "w"))


def start_sound_server(procs, root):
    if os.environ.get("PULSE_SERVER"):
        return
    if not shutil.which("pulseaudio"):
        missing("no PULSE_SERVER and pulseaudio is not installed")
    out = subprocess.run(["bash", SOUND_SERVER_SCRIPT, "start", os.path.join(root, "pulse")],
                         stdout=subprocess.PIPE, check=True, timeout=60).stdout.decode()
    m = re.search(r"PULSE_SERVER=(\S+?);.*VOSPA_PA_PID=(\d+)", out)
    if not m:
        raise RuntimeError("sound-server.sh said: %r" % out)
    os.environ["PULSE_SERVER"] = m.group(1)
    pid = m.group(2)
    procs.stoppers.append(("sound server", lambda: subprocess.run(
        ["bash", SOUND_SERVER_SCRIPT, "stop", pid], timeout=30)))


# ---------------------------------------------------------------------------------------------
# AT-SPI access. pyatspi is imported only once the private session bus exists: it connects to
# the accessibility bus as it loads.

pyatspi = None
GLib = None
Atspi = None


def import_atspi():
    global pyatspi, GLib, Atspi
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi as _Atspi, GLib as _GLib
        import pyatspi as _pyatspi
    except (ImportError, ValueError) as e:
        missing("pyatspi is not available to %s (%s)" % (sys.executable, e))
    pyatspi, GLib, Atspi = _pyatspi, _GLib, _Atspi


def pump(seconds):
    """Runs the main loop, which delivers the AT-SPI events, for at most `seconds`."""
    ctx = GLib.MainContext.default()
    done = []
    GLib.timeout_add(max(1, int(seconds * 1000)), lambda: done.append(1) and False)
    while not done:
        ctx.iteration(True)
        _raise_if_stopped()
        for log in _event_logs:
            log.process()


def wait_until(predicate, allowance=ALLOWANCE):
    """The predicate's first true value, or None once the allowance is over. The main loop runs
    in between, so events keep arriving and the program's state is read afresh each round."""
    deadline = time.monotonic() + allowance
    while True:
        try:
            value = predicate()
        except Exception:  # an object that went away while we looked: look again
            value = None
        if value:
            return value
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        pump(min(0.05, left))


def role(o):
    try:
        return o.getRoleName()
    except Exception:
        return "?"


def name(o):
    try:
        return o.name or ""
    except Exception:
        return ""


def description(o):
    try:
        return o.description or ""
    except Exception:
        return ""


def states(o):
    try:
        return {pyatspi.stateToString(s) for s in o.getState().getStates()}
    except Exception:
        return set()


def children(o):
    try:
        n = o.childCount
    except Exception:
        return []
    out = []
    for i in range(n):
        try:
            c = o.getChildAtIndex(i)
        except Exception:
            c = None
        if c is not None:
            out.append(c)
    return out


def walk(o, depth=0, limit=40):
    yield o
    if depth < limit:
        for c in children(o):
            yield from walk(c, depth + 1, limit)


def find_all(root, want_role=None, want_name=None, prefix=None, where=None):
    found = []
    for o in walk(root):
        if want_role is not None and role(o) not in (
                (want_role,) if isinstance(want_role, str) else want_role):
            continue
        n = name(o)
        if want_name is not None and n != want_name:
            continue
        if prefix is not None and not n.startswith(prefix):
            continue
        if where is not None and not where(o):
            continue
        found.append(o)
    return found


def find_one(root, **kw):
    found = find_all(root, **kw)
    return found[0] if found else None


def relation_targets(o, relation):
    out = []
    try:
        for r in o.getRelationSet():
            if r.getRelationType() == relation:
                out.extend(r.getTarget(i) for i in range(r.getNTargets()))
    except Exception:
        pass
    return out


def extents(o):
    e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def describe(o):
    rels = []
    for rel, label in ((pyatspi.RELATION_LABELLED_BY, "labelled-by"),):
        t = relation_targets(o, rel)
        if t:
            rels.append("%s=%r" % (label, [name(x) for x in t]))
    return "[%s] %r desc=%r states=%s %s" % (role(o), name(o), description(o),
                                             ",".join(sorted(states(o))), " ".join(rels))


def dump(o, depth=0, limit=12, out=None):
    lines = out if out is not None else []
    lines.append("    " + "  " * depth + describe(o))
    if depth < limit:
        for c in children(o):
            dump(c, depth + 1, limit, lines)
    return lines


# ---------------------------------------------------------------------------------------------
# Events: every one received is kept with what its source said at that moment (a short alert
# may be hidden again before a check looks at it).

EVENT_TYPES = (
    "object:state-changed:showing",
    "object:state-changed:focused",
    "object:state-changed:expanded",
    "object:state-changed:collapsed",
    "object:state-changed:checked",
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
    "object:value-changed",
    "object:text-changed",
    "object:children-changed",
    "focus:",
    "window:create",
)


class Event:
    __slots__ = ("type", "source", "role", "name", "detail1", "data", "value", "at")

    def __str__(self):
        v = "" if self.value is None else " value=%s" % self.value
        return "%s [%s] %r detail1=%s data=%r%s" % (self.type, self.role, self.name,
                                                    self.detail1, self.data, v)


class EventLog:
    """The callback takes down only what the event carries. libatspi delivers events inside
    its own blocking calls too, so a callback that asked the program anything would run nested
    in another one's call; the questions (role, name, value) are asked by process(), from the
    wait loop, right after the event arrives."""

    def __init__(self, pid):
        self.pid = pid
        self.raw = []
        self.events = []
        self.types_seen = {}
        _event_logs.append(self)

    def __call__(self, ev):
        try:
            if ev.source is not None:
                data = ev.any_data
                self.raw.append((str(ev.type), ev.source, ev.detail1,
                                 data if isinstance(data, (str, int, float)) else None))
        except SystemExit:
            pass  # raised again by the next wait (see _on_signal)
        except Exception:
            if TRACE:
                traceback.print_exc()

    def process(self):
        while self.raw:
            type_, src, detail1, data = self.raw.pop(0)
            try:
                if src.get_process_id() != self.pid:
                    continue
            except Exception:
                continue
            e = Event()
            e.type, e.source, e.detail1, e.data = type_, src, detail1, data
            e.role = role(src)
            e.name = name(src)
            e.value = None
            if "value" in e.type:
                try:
                    e.value = src.queryValue().currentValue
                except Exception:
                    pass
            e.at = time.monotonic()
            self.events.append(e)
            key = (e.type, e.role)
            self.types_seen[key] = self.types_seen.get(key, 0) + 1
            if TRACE:
                print("  event: %s" % e)

    def mark(self):
        self.process()
        return len(self.events)

    def since(self, mark):
        self.process()
        return self.events[mark:]


_event_logs = []


# ---------------------------------------------------------------------------------------------
# The program under test.


class Program:
    def __init__(self, procs, path, log_path, data_home=None):
        self.procs = procs
        env = dict(os.environ)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("QT_ACCESSIBILITY", None)
        if data_home:
            env["XDG_DATA_HOME"] = data_home
        self.proc = procs.start("vospa-recorder", [path], env=env, stdout=open(log_path, "w"),
                                stderr=subprocess.STDOUT)
        self.log_path = log_path
        self.app = None

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for a in children(desktop):
            try:
                if a.get_process_id() == self.proc.pid and name(a) == APP_NAME:
                    return a
            except Exception:
                continue
        return None

    def wait_ready(self):
        """The application and its main window on the bus, the window showing."""
        def ready():
            if self.proc.poll() is not None:
                raise RuntimeError("the program ended at start (exit %s)" % self.proc.returncode)
            app = self.find_app()
            if app is None:
                return None
            f = self.frame_of(app)
            return app if f is not None and "showing" in states(f) else None
        deadline = time.monotonic() + STARTUP_ALLOWANCE
        while time.monotonic() < deadline:
            app = ready()
            if app:
                self.app = app
                return app
            pump(0.1)
        raise RuntimeError("the program did not appear on the AT-SPI bus within %gs; its log:\n%s"
                           % (STARTUP_ALLOWANCE, self.log_tail()))

    @staticmethod
    def frame_of(app):
        for c in children(app):
            if role(c) == "frame" and name(c) == APP_NAME:
                return c
        return None

    @property
    def frame(self):
        return self.frame_of(self.app)

    def log_tail(self, lines=30):
        try:
            with open(self.log_path, errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def end(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.procs.stop(self.proc, gentle=1)


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=10)


def click(o):
    x, y, w, h = extents(o)
    xdotool("mousemove", x + w // 2, y + h // 2, "click", "1")


def key(*keys):
    xdotool("key", "--clearmodifiers", *keys)


# ---------------------------------------------------------------------------------------------
# Checks. Each check returns None when met, else the reason; a raised exception fails it too.


class Failure(Exception):
    pass


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def run(self, check_name, fn, context=None):
        started = time.monotonic()
        try:
            reason = fn()
        except Failure as e:
            reason = str(e)
        except Exception:
            reason = traceback.format_exc()
        if reason:
            self.failed.append(check_name)
            print("FAIL %s: %s" % (check_name, reason))
            if context is not None:
                try:
                    lines = context()
                    if lines:
                        print("\n".join(lines))
                except Exception as e:
                    print("    (no tree: %s)" % e)
        else:
            self.passed += 1
            print("PASS %s" % check_name)
        if TRACE:
            print("  (%.1fs)" % (time.monotonic() - started))
        sys.stdout.flush()


# ---- The tree at rest ----------------------------------------------------------------------

def by(role_=None, name_=None, prefix=None):
    return lambda app: find_all(app, want_role=role_, want_name=name_, prefix=prefix)


def has_states(*wanted, absent=()):
    def check(o):
        s = states(o)
        miss = [w for w in wanted if w not in s]
        extra = [a for a in absent if a in s]
        if miss or extra:
            return "states %s: missing %s, unexpected %s" % (sorted(s), miss, extra)
    return check


def description_has(text, start=False):
    def check(o):
        d = description(o)
        if not (d.startswith(text) if start else text in d):
            return "description %r does not %s %r" % (d, "start with" if start else "contain",
                                                       text)
    return check


def value_range(lo, hi):
    def check(o):
        try:
            v = o.queryValue()
        except Exception:
            return "no Value interface"
        if (v.minimumValue, v.maximumValue) != (lo, hi):
            return "range %s..%s, expected %s..%s" % (v.minimumValue, v.maximumValue, lo, hi)
    return check


def labelled_by(label):
    def check(o):
        targets = relation_targets(o, pyatspi.RELATION_LABELLED_BY)
        if not any(role(t) == "label" and name(t) == label for t in targets):
            return "labelled by %r, expected the label %r" % ([name(t) for t in targets], label)
    return check


def inside(container_role):
    def check(o):
        p, hops = o, 0
        while p is not None and hops < 30:
            try:
                p = p.parent
            except Exception:
                p = None
            if p is not None and role(p) == container_role:
                return None
            hops += 1
        return "not inside a %r" % container_role
    return check


def labelled_control(control_role, label):
    """The control of that role labelled by that label: found by its relation, since its own
    name is its current value."""
    def find(app):
        return [o for o in find_all(app, want_role=control_role)
                if labelled_by(label)(o) is None]
    return find


# name, how to find the candidates, what each must show. A row passes when one candidate meets
# every test (the first one's reasons are reported otherwise).
TREE = [
    ("tree: Start button", by("push button", "Start"), []),
    ("tree: Pause button", by("push button", "Pause"), []),
    ("tree: Stop button", by("push button", "Stop"), []),
    ("tree: More button expandable and expanded", by("push button", "More"),
     [has_states("expandable", "expanded", absent=("collapsed",)), description_has("Ctrl+M")]),
    ("tree: file name label named by its text", by("label", prefix="Filename :"), []),
    ("tree: duration label named by its text", by("label", prefix="Duration :"), []),
    ("tree: input level bar with its range", by(LEVEL_ROLE, "Input level"),
     [value_range(-60.0, 0.0)]),
    ("tree: Recent Records list", by("list", "Recent Records"), []),
    ("tree: input device combo labelled", labelled_control("combo box", "Input Device"), []),
    ("tree: output format combo labelled", labelled_control("combo box", "Output Format"), []),
    ("tree: skin combo labelled", labelled_control("combo box", "Skin"), []),
    ("tree: destination field labelled", labelled_control("text", "Destination Folder"), []),
    ("tree: announcer alert in the status bar, quiet", by("alert"),
     [inside("status bar"), has_states(absent=("showing",))]),
]


def tree_check(app, finder, tests):
    def run():
        candidates = finder(app)
        if not candidates:
            return "no such object"
        first = None
        for o in candidates:
            reasons = [r for r in (t(o) for t in tests) if r]
            if not reasons:
                return None
            if first is None:
                first = "%s: %s" % (describe(o), "; ".join(reasons))
        return first
    return run


# ---- Events while recording ---------------------------------------------------------------

class Expect:
    """Something the event log must show after a step's keys."""

    def met(self, events, app):
        raise NotImplementedError


class Announced(Expect):
    """An alert that became showing (or was renamed while showing) with this text."""

    def __init__(self, equals=None, prefix=None, contains=None):
        self.equals, self.prefix, self.contains = equals, prefix, contains

    def fits(self, text):
        text = text or ""
        return ((self.equals is None or text == self.equals)
                and (self.prefix is None or text.startswith(self.prefix))
                and (self.contains is None or self.contains in text))

    def met(self, events, app):
        for e in events:
            if e.role != "alert":
                continue
            if e.type.endswith("state-changed:showing") and e.detail1 == 1 and self.fits(e.name):
                return e.name
            if e.type.endswith("accessible-name") and self.fits(e.data or e.name) and \
                    "showing" in states(e.source):
                return e.data or e.name

    def __str__(self):
        parts = [("= %r" % self.equals) if self.equals else None,
                 ("starting %r" % self.prefix) if self.prefix else None,
                 ("containing %r" % self.contains) if self.contains else None]
        return "an alert showing " + " and ".join(p for p in parts if p)


class Renamed(Expect):
    """A name-change event from an object of this role whose new name fits."""

    def __init__(self, role_, equals=None, prefix=None, other_than=None):
        self.role, self.equals, self.prefix, self.other_than = role_, equals, prefix, other_than

    def met(self, events, app):
        for e in events:
            if e.role == self.role and e.type.endswith("accessible-name"):
                new = e.data if isinstance(e.data, str) else e.name
                if self.equals is not None and new != self.equals:
                    continue
                if self.prefix is not None and not new.startswith(self.prefix):
                    continue
                if self.other_than is not None and new == self.other_than:
                    continue
                return new

    def __str__(self):
        return "a name change on a %s to %s" % (
            self.role, repr(self.equals) if self.equals else "%r..." % self.prefix)


class LevelRises(Expect):
    """Value changes from the level bar, one of them above its floor."""

    def __init__(self, floor):
        self.floor = floor

    def met(self, events, app):
        values = [e.value for e in events
                  if e.role == LEVEL_ROLE and "value" in e.type and e.value is not None]
        if values and max(values) > self.floor:
            return "max %s" % max(values)

    def __str__(self):
        return "value changes from the level bar rising above %s" % self.floor


# Each step: its name, the keys pressed, and what must follow within the allowance.
RECORDING = [
    ("recording: ctrl+r announces the start", "ctrl+r",
     [Announced(equals="Recording started")]),
    ("recording: the duration label sends its new text", None,
     [Renamed("label", prefix="Duration : 0:", other_than="Duration : 0:0")]),
    ("recording: the level bar rises and sends value changes", None, [LevelRises(-60.0)]),
    ("recording: ctrl+p announces the pause, Pause becomes Resume", "ctrl+p",
     [Announced(equals="Recording paused"), Renamed("push button", equals="Resume")]),
    ("recording: ctrl+p again announces the resume, Resume becomes Pause", "ctrl+p",
     [Announced(equals="Recording resumed"), Renamed("push button", equals="Pause")]),
    ("recording: ctrl+s announces the saved file", "ctrl+s",
     [Announced(prefix="Saved ", contains=".mp3, 0:")]),
]


def recent_list(app):
    lists = find_all(app, want_role="list", prefix="Recent Records")
    return lists[0] if lists else None


def recent_items(app):
    lst = recent_list(app)
    return [c for c in children(lst) if role(c) == "list item"] if lst else []


def focus_window(prog):
    """Clicks the status bar's clock: the window takes the keyboard (no window manager here)
    without any control of ours reacting to the click."""
    clock = find_one(prog.app, want_role="label", want_name="Date and time") or \
        find_one(prog.app, want_role="status bar")
    if clock is None:
        raise Failure("no status bar to click into")
    click(clock)
    if not wait_until(lambda: "active" in states(prog.frame)):
        raise Failure("the window did not become active after a click: %s" % describe(prog.frame))


def run_recording(prog, log, results):
    app = prog.app
    items_before = len(recent_items(app))
    results.run("keys: a click gives the window the keyboard", lambda: focus_window(prog))
    step_started = None
    mark = log.mark()
    for check_name, keys, expects in RECORDING:
        if keys:
            if keys == "ctrl+s" and step_started is not None:
                # Saved lengths below one second read "0:00"; let the take reach a length first.
                left = SAVE_AFTER_SECONDS - (time.monotonic() - step_started)
                if left > 0:
                    pump(left)
            mark = log.mark()
            key(keys)
            if keys == "ctrl+r":
                step_started = time.monotonic()
        step_mark = mark

        def run(expects=expects, step_mark=step_mark):
            got = wait_until(lambda: all(x.met(log.since(step_mark), app) for x in expects))
            if got:
                return None
            unmet = [str(x) for x in expects if not x.met(log.since(step_mark), app)]
            return "not seen within %gs: %s" % (ALLOWANCE, "; ".join(unmet))

        def context(step_mark=step_mark):
            evs = [e for e in log.since(step_mark)
                   if e.role in ("alert", "label", "push button", LEVEL_ROLE)]
            lines = ["    events since the step (%d of %d shown):" % (min(len(evs), 40),
                                                                    len(evs))]
            lines += ["      %s" % e for e in evs[-40:]]
            lines += ["    status bar:"] + sum(
                (dump(s, 1, 3) for s in find_all(app, want_role="status bar")), [])
            return lines
        results.run(check_name, run, context)

    def one_more_item():
        got = wait_until(lambda: len(recent_items(app)) == items_before + 1)
        if not got:
            return "%d items, expected %d" % (len(recent_items(app)), items_before + 1)
        items = recent_items(app)
        bad = [describe(i) for i in items if not name(i).endswith(".mp3")
               or not description(i).startswith("Recorded on")]
        if bad:
            return "items not named by their file or described by their date: %s" % bad
        # The file the announcement named ("Saved <file>, <length>") is the one listed.
        saved = [e.name[len("Saved "):].rpartition(", ")[0] for e in log.since(0)
                 if e.role == "alert" and e.name.startswith("Saved ")]
        if saved and saved[-1] not in [name(i) for i in items]:
            return "no item named %r (the saved file); items: %s" % (
                saved[-1], [name(i) for i in items])
    results.run("recording: the Recent list has one more item, named by file and date",
                one_more_item, lambda: dump(recent_list(app), 0, 2) if recent_list(app) else
                ["    no Recent Records list"])


# ---- Keyboard paths ------------------------------------------------------------------------

def more_button(app):
    return find_one(app, want_role="push button", want_name="More")


def window_height(prog):
    return extents(prog.frame)[3]


def expanded(prog):
    s = states(more_button(prog.app))
    return "expanded" in s and "collapsed" not in s


def collapsed(prog):
    s = states(more_button(prog.app))
    return "collapsed" in s and "expanded" not in s


def toggle_with_ctrl_m(prog, want_collapsed):
    """Presses ctrl+m and waits for the window to change height and for More to say so.
    Returns what did not happen: (the height, More's state), None for each that did."""
    before = window_height(prog)
    key("ctrl+m")

    def shape_ok():
        h = window_height(prog)
        return h < before if want_collapsed else h > before

    def state_ok():
        return collapsed(prog) if want_collapsed else expanded(prog)
    wait_until(lambda: shape_ok() and state_ok())
    word = "collapsed" if want_collapsed else "expanded"
    shape = None if shape_ok() else "after ctrl+m the window is %d high (was %d), not %s" % (
        window_height(prog), before, "lower" if want_collapsed else "higher")
    state = None if state_ok() else "after ctrl+m More's states are %s, not %s" % (
        sorted(states(more_button(prog.app))), word)
    return shape, state


def problems(*reasons):
    return "; ".join(r for r in reasons if r) or None


def around_more(prog):
    return lambda: ["    " + describe(more_button(prog.app)) if more_button(prog.app)
                    else "    no More button",
                    "    frame extents %s" % (extents(prog.frame),)]


def check_collapse_expand(prog):
    focus_window(prog)
    start = None if expanded(prog) else "More's states at the start are %s, not expanded" % (
        sorted(states(more_button(prog.app))))
    return problems(start, *toggle_with_ctrl_m(prog, True), *toggle_with_ctrl_m(prog, False))


def page_tab(app, title):
    return find_one(app, want_role="page tab", want_name=title)


def open_page(prog, title):
    tab = page_tab(prog.app, title)
    if tab is None:
        raise Failure("no page tab %r" % title)
    click(tab)
    if not wait_until(lambda: "selected" in states(tab) or "focused" in states(tab)):
        raise Failure("the page %r did not open: %s" % (title, describe(tab)))


def is_focus_gain(e):
    return e.type.startswith("focus:") or (e.type.endswith("state-changed:focused")
                                           and e.detail1 == 1)


def check_collapse_from_lower_half(prog, log):
    app = prog.app
    open_page(prog, "Settings")
    field = labelled_control("text", "Destination Folder")(app)
    field = field[0] if field else find_one(app, want_role="text", want_name="Destination Folder")
    if field is None:
        return "no destination field"
    if not wait_until(lambda: "showing" in states(field)):
        return "the destination field is not showing on the Settings page"
    click(field)
    if not wait_until(lambda: "focused" in states(field)):
        return "the destination field did not take the focus: %s" % describe(field)
    mark = log.mark()
    shape, _ = toggle_with_ctrl_m(prog, True)
    if shape:
        return shape
    # Qt says where the focus went with a focus event; a window that keeps the focus itself
    # may say nothing, so the wait ends either way once the allowance is over.
    wait_until(lambda: any(is_focus_gain(e) for e in log.since(mark)))
    gains = [e for e in log.since(mark) if is_focus_gain(e)]
    if "focused" in states(field) and "showing" not in states(field):
        hidden = "the hidden destination field keeps the focus"
    elif gains and gains[-1].role != "frame" and "showing" not in states(gains[-1].source):
        hidden = "the focus went to a hidden %s" % describe(gains[-1].source)
    else:
        hidden = None
    back, _ = toggle_with_ctrl_m(prog, False)
    return problems(hidden, back)


def popup_menu(app, log):
    """The popup menu showing now. Qt does not list a QMenu among the application's children,
    so the menu is found through the event that showed it, else among the top-level windows."""
    seen = []
    for e in reversed(log.since(0)):
        if e.role in MENU_ROLES and e.type.endswith("state-changed:showing") and e.detail1 == 1:
            seen.append(e.source)
    for top in children(app):
        seen.extend(o for o in walk(top, limit=2) if role(o) in MENU_ROLES)
    for o in seen:
        if "showing" in states(o):
            return o
    return None


MENU_ROLES = ("popup menu", "menu")


def menu_items(menu):
    return [name(o).replace("&", "").rstrip(". \u2026") for o in walk(menu, limit=3)
            if role(o) in ("menu item", "check menu item", "radio menu item")]


MENU_ITEMS = ("Preview", "Location", "Clear")


def check_menu_key(prog, log, keys):
    def run():
        app = prog.app
        lst = recent_list(app)
        if lst is None or "focused" not in states(lst) and not any(
                "focused" in states(i) for i in recent_items(app)):
            return "the Recent list is not focused: %s" % (describe(lst) if lst else "no list")
        key(keys)
        menu = wait_until(lambda: popup_menu(app, log))
        if not menu:
            return "no popup menu showing after %s" % keys
        names = menu_items(menu)
        missing_items = [m for m in MENU_ITEMS if not any(n.startswith(m) for n in names)]
        key("Escape")
        closed = wait_until(lambda: popup_menu(app, log) is None)
        if missing_items:
            return "the menu holds %s; missing %s" % (names, missing_items)
        if not closed:
            return "Escape did not close the menu"
    return run


def check_return_previews(prog):
    app = prog.app
    key("Return")
    playing = wait_until(lambda: find_one(app, want_role="label", prefix="Playing "))
    stop = find_one(app, want_role="push button", want_name="Stop the preview")
    if not playing:
        return "no label named 'Playing ...' within %gs" % ALLOWANCE
    if stop is None or "showing" not in states(stop):
        return "the preview's Stop button is not showing: %s" % (describe(stop) if stop else
                                                                  "none")


def prepare_recent(prog):
    """The Recent page open, the list focused and its newest item checked, by clicking it as a
    user would."""
    open_page(prog, "Recent")
    items = recent_items(prog.app)
    if not items:
        raise Failure("the Recent list has no items to work on")
    item = items[-1]
    if not wait_until(lambda: "showing" in states(item)):
        raise Failure("the newest item is not showing: %s" % describe(item))
    click(item)
    lst = recent_list(prog.app)
    if not wait_until(lambda: "focused" in states(lst) or "focused" in states(item)):
        raise Failure("the Recent list did not take the focus: %s" % describe(lst))
    if not wait_until(lambda: {"checked", "selected"} & states(item)):
        raise Failure("the clicked item is not checked: %s" % describe(item))


def check_started_collapsed(prog):
    start = None if collapsed(prog) else \
        "More's states at the start are %s, not collapsed (Data.ini says collapse=1)" % (
            sorted(states(more_button(prog.app))))
    focus_window(prog)
    return problems(start, *toggle_with_ctrl_m(prog, False))


# ---------------------------------------------------------------------------------------------

def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    if not os.access(program, os.X_OK):
        print("FAIL setup: no program at %s" % program)
        return 1
    started_at = time.monotonic()
    signal.signal(signal.SIGTERM, _on_signal)
    signal.signal(signal.SIGINT, _on_signal)
    signal.signal(signal.SIGALRM, _on_signal)
    signal.alarm(int(OVERALL_DEADLINE))
    # Should a call into the program block past our own deadline, show where we were.
    import faulthandler
    faulthandler.dump_traceback_later(OVERALL_DEADLINE + 5, exit=False)
    root = tempfile.mkdtemp(prefix="vospa-a11y.", dir=os.environ.get("VOSPA_TEST_ROOT"))
    procs = Processes()
    results = Results()
    try:
        private_folders(root)
        start_display(procs, root)
        start_buses(procs, root)
        import_atspi()
        start_sound_server(procs, root)

        # The program: everything but the collapsed start runs on one copy, in order, since
        # the Recent list's item comes from the recording.
        prog = Program(procs, program, os.path.join(root, "program.log"))
        log = EventLog(prog.proc.pid)
        pyatspi.Registry.registerEventListener(log, *EVENT_TYPES)
        Atspi.get_desktop(0).set_cache_mask(Atspi.Cache.NONE)
        app = prog.wait_ready()

        # The whole tree once, under the first row that fails; the others point to it.
        tree_shown = []

        def tree_context():
            if tree_shown:
                return ["    (the tree is shown under the first failed tree row)"]
            tree_shown.append(1)
            return dump(prog.frame, 0, 14)
        for check_name, finder, tests in TREE:
            results.run(check_name, tree_check(app, finder, tests), tree_context)

        run_recording(prog, log, results)

        results.run("keys: ctrl+m collapses and expands the window",
                    lambda: check_collapse_expand(prog), around_more(prog))
        results.run("keys: ctrl+m from the lower half leaves no hidden focus",
                    lambda: check_collapse_from_lower_half(prog, log), around_more(prog))

        def recent_context():
            lst = recent_list(prog.app)
            return (dump(lst, 0, 2) if lst else ["    no Recent list"]) + [
                "    top-level: %s" % [describe(c) for c in children(prog.app)]]

        def recent_checks():
            yield "keys: shift+F10 on the Recent list opens its menu", check_menu_key(
                prog, log, "shift+F10")
            yield "keys: the Menu key on the Recent list opens its menu", check_menu_key(
                prog, log, "Menu")
            yield "keys: Return on the checked record previews it", lambda: \
                check_return_previews(prog)
        try:
            prepare_recent(prog)
            ready = None
        except Failure as e:
            ready = str(e)
        for check_name, fn in recent_checks():
            results.run(check_name, (lambda r=ready: r) if ready else fn, recent_context)

        prog.end()

        # A window that starts collapsed: its own data folder, written before the start.
        second = []

        def started_collapsed():
            data_home = os.path.join(root, "collapsed-data")
            settings = os.path.join(data_home, "Quorvel", "VospaAudioRecorder")
            os.makedirs(settings)
            with open(os.path.join(settings, "Data.ini"), "w") as f:
                f.write("[FORMSIZE]\ncollapse=1\n")
            prog2 = Program(procs, program, os.path.join(root, "program2.log"), data_home)
            second.append(prog2)
            log.pid = prog2.proc.pid
            prog2.wait_ready()
            return check_started_collapsed(prog2)
        results.run("keys: a window started collapsed expands with ctrl+m", started_collapsed,
                    lambda: around_more(second[0])() if second and second[0].app else [])
        if second:
            second[0].end()

        if TRACE:
            print("event types received (type, source role): count")
            for (t, r), n in sorted(log.types_seen.items()):
                print("  %s [%s]: %d" % (t, r, n))
    except SystemExit as e:
        if not (isinstance(e.code, int) and e.code >= 128):
            raise  # a skip, or a missing piece that is required
        signum = e.code - 128
        print("FAIL: %s after %.0fs" % (
            "our own deadline passed" if signum == signal.SIGALRM else "stopped by signal %d"
            % signum, time.monotonic() - started_at))
        results.failed.append("signal")
    except Exception:
        print("FAIL setup: %s" % traceback.format_exc())
        results.failed.append("setup")
    finally:
        signal.alarm(0)
        faulthandler.cancel_dump_traceback_later()
        if results.failed:
            for log_name in ("program.log", "program2.log"):
                path = os.path.join(root, log_name)
                if os.path.exists(path) and os.path.getsize(path):
                    with open(path, errors="replace") as f:
                        tail = f.readlines()[-25:]
                    print("%s (last lines):\n    %s" % (log_name, "    ".join(tail)))
        procs.cleanup()
        shutil.rmtree(root, ignore_errors=True)
    print("%d passed, %d failed" % (results.passed, len(results.failed)))
    return 1 if results.failed else 0


if __name__ == "__main__":
    sys.exit(main())
