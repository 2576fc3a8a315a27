"""What the Python test suites share: a private tmux server whose pane runs
the tool and is read back as rows of coloured cells, a bare pseudo-terminal
read byte for byte, the tool's fixed screen texts as a user sees them, and the
runner of a suite's unittest cases, which skips them where a program they
drive is missing.

Used by tests/terminal (the POSIX build in tmux and on a pseudo-terminal),
tests/terminal_win32 (the Windows build on Wine's console in tmux),
tests/wav_reader, tests/e2e/list_json_test.py and the check of the Windows
executable in packaging/.
"""
import os
import re
import shlex
import struct
import subprocess
import sys
import time
import unittest
from typing import Callable, Dict, List, NamedTuple, Optional, Tuple

# ---------------------------------------------------------------------------
# Screen cells: a pane captured with `capture-pane -p -e`.

# tmux writes only SGR sequences into a capture; anything else would mean the
# capture is not what this reader understands.
_SGR = re.compile(r"\x1b\[([0-9;:]*)m")

# Foreground colours as SGR codes: a Windows console colour comes out of Wine
# as the same code.
DEFAULT = None
GREEN = 32
MAGENTA = 35
BRIGHT_RED = 91
BRIGHT_YELLOW = 93


class Cell(NamedTuple):
    char: str
    # SGR foreground code (30-37, 90-97), an indexed (1000 + n) or direct
    # (("rgb", r, g, b)) colour, or DEFAULT.
    fg: object


class Row:
    def __init__(self, cells: List[Cell]):
        self.cells = cells

    @property
    def text(self) -> str:
        return "".join(cell.char for cell in self.cells)

    def first_column(self) -> Optional[int]:
        """0-based column of the first visible character."""
        for column, cell in enumerate(self.cells):
            if not cell.char.isspace():
                return column
        return None

    def colours(self, start: int = 0, end: Optional[int] = None) -> set:
        """Foreground colours of the visible characters in [start, end)."""
        return {cell.fg for cell in self.cells[start:end] if not cell.char.isspace()}

    def __repr__(self) -> str:
        return f"Row({self.text!r})"


def _apply_sgr(params: str, fg):
    codes = [int(p) if p else 0 for p in re.split(r"[;:]", params)]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0 or code == 39:
            fg = DEFAULT
        elif 30 <= code <= 37 or 90 <= code <= 97:
            fg = code
        elif code == 38 and i + 2 < len(codes) and codes[i + 1] == 5:
            fg = 1000 + codes[i + 2]
            i += 2
        elif code == 38 and i + 4 < len(codes) and codes[i + 1] == 2:
            fg = ("rgb",) + tuple(codes[i + 2:i + 5])
            i += 4
        elif code == 48 and i + 1 < len(codes):
            # A background colour: its arguments are skipped, it is not looked at.
            i += 2 if codes[i + 1] == 5 else 4
        i += 1
    return fg


def parse_capture(captured: str) -> List[Row]:
    """Rows of the capture, top to bottom. tmux carries the colour state from
    one row into the next, so the capture is read as one stream."""
    rows: List[Row] = []
    fg = DEFAULT
    for line in captured.split("\n"):
        cells: List[Cell] = []
        at = 0
        while at < len(line):
            if line[at] == "\x1b":
                match = _SGR.match(line, at)
                if match is None:
                    raise ValueError(f"unexpected escape sequence in capture: {line[at:at + 12]!r}")
                fg = _apply_sgr(match.group(1), fg)
                at = match.end()
                continue
            cells.append(Cell(line[at], fg))
            at += 1
        rows.append(Row(cells))
    return rows


def rows_showing(rows: List[Row], text: str) -> List[Row]:
    """The rows that show `text`, whatever their indentation."""
    return [row for row in rows if row.text.strip() == text]


def only_row(rows: List[Row], text: str) -> Row:
    """The one row that shows `text`, whatever its indentation."""
    found = rows_showing(rows, text)
    if len(found) != 1:
        screen = "\n".join(row.text for row in rows)
        raise AssertionError(f"{len(found)} rows show {text!r}; screen:\n{screen}")
    return found[0]


def screen_text(rows: List[Row]) -> str:
    return "\n".join(row.text.rstrip() for row in rows)


# ---------------------------------------------------------------------------
# The tool's fixed screen texts, spelt out here on their own (not taken from
# the tool's sources), so that the suites check the tool from outside.

TITLE = "Quillfen"
WIDTH = 80

BANNER = [
    "Quillfen Utility v1.0",
    "Written by Quillfen Works, 2026",
    "------------ mailto: quillfen@example.org ------------",
]
HEADINGS = [
    "<******************** Error codes *******************>",
    "<***************** Some information *****************>",
]
# (label, description) of each row of the usage screen's list of error codes.
ERROR_CODES = [
    ("01: ", "Specified file was not recognized by extractor as valid RAS file."),
    ("02: ", "File is not found by program."),
    ("03: ", "Directory cannot be created. Disk may be full or write protected."),
    ("xx: ", "Other damned Vantro errors."),
]


def centred_column(text: str) -> int:
    return (WIDTH - len(text)) // 2


def progress_title(position: int, size: int) -> str:
    return f"{TITLE} - Searching [position {position} from {size}]"


# ---------------------------------------------------------------------------
# The pane: a tmux server of its own whose one pane runs the tool.

# Every wait is bounded: a tool that hangs fails the test instead of stalling it.
WAIT_SECONDS = 10.0
POLL_SECONDS = 0.05
COMMAND_SECONDS = 10.0

# allow-rename lets the pane's shell report the tool's end through the window
# name (see ToolPane). remain-on-exit keeps a pane whose shell died unexpectedly
# readable for the failure message. The status line would take a row from the
# pane.
_CONFIG = """\
set -g default-shell /bin/sh
set -g status off
set -g remain-on-exit on
set -g allow-rename on
set -g history-limit 1000
"""

_SESSION = "tool"
_ENDED = "ended "

# The title the pane's shell sets before it starts the tool.
SHELL_TITLE = "shell title"


class PaneState(NamedTuple):
    title: str
    cursor_visible: bool
    dead: bool
    window_name: str
    width: int
    height: int
    alternate_screen: bool


class ToolPane:
    """The pane's shell runs the tool, then keeps the pane alive.

    The pane must outlive the tool: tmux clears the cursor flag of a pane whose
    process has ended, so the cursor state the tool left behind could not be
    read from a dead pane. After the tool, the shell sets the window name to
    "ended STATUS" with an escape sequence; it passes through the same pty as
    the tool's own output, so once tmux shows it, every byte the tool wrote has
    been taken in. The window name is the one piece of state the tool never
    touches.
    """

    def __init__(self, server: "TmuxServer", pid_file: str):
        self._server = server
        self._pid_file = pid_file

    def state(self) -> PaneState:
        fields = self._server.command(
            "display-message", "-p", "-t", _SESSION,
            "\t".join(["#{pane_title}", "#{cursor_flag}", "#{pane_dead}", "#{window_name}",
                       "#{pane_width}", "#{pane_height}", "#{alternate_on}"])).rstrip("\n").split("\t")
        title, cursor, dead, window_name, width, height, alternate = fields
        return PaneState(title, cursor == "1", dead == "1", window_name, int(width), int(height),
                         alternate == "1")

    def rows(self) -> List[Row]:
        """The whole screen with its history, as rows of coloured cells."""
        return parse_capture(
            self._server.command("capture-pane", "-p", "-e", "-S", "-", "-t", _SESSION))

    def send_keys(self, *keys: str) -> None:
        self._server.command("send-keys", "-t", _SESSION, *keys)

    def ended_status(self) -> Optional[int]:
        """The tool's exit status as the shell saw it (128 + N when killed by
        signal N), or None while it runs."""
        name = self.state().window_name
        return int(name[len(_ENDED):]) if name.startswith(_ENDED) else None

    def wait_for_end(self, seconds: float = WAIT_SECONDS) -> int:
        return wait_until(self.ended_status, "the tool to end", self._describe, seconds)

    def wait_for_state(self, what: str, probe: Callable[[PaneState], bool]) -> None:
        wait_until(lambda: probe(self.state()), what, self._describe)

    def wait_for_row(self, text: str, seconds: float = WAIT_SECONDS) -> None:
        wait_until(lambda: bool(rows_showing(self.rows(), text)), f"a row reading {text!r}",
                   self._describe, seconds)

    def tool_pid(self) -> int:
        def written_pid() -> Optional[int]:
            try:
                with open(self._pid_file) as f:
                    text = f.read().strip()
            except FileNotFoundError:
                return None
            return int(text) if text else None
        return wait_until(written_pid, "the tool's process id", self._describe)

    def _describe(self) -> str:
        try:
            return f"{self.state()}\nscreen:\n{screen_text(self.rows()).rstrip()}"
        except (subprocess.SubprocessError, ValueError) as error:
            return f"(pane unreadable: {error})"


class TmuxServer:
    """A tmux server of its own, on a socket in `workdir`, so parallel tests and
    the user's own tmux never meet. Killed on exit, which hangs up the pane."""

    def __init__(self, tmux: str, workdir: str, height: int = 24):
        self._tmux = tmux
        self._workdir = workdir
        self._height = height
        self._socket = os.path.join(workdir, "tmux.sock")
        self._config = os.path.join(workdir, "tmux.conf")
        with open(self._config, "w") as f:
            f.write(_CONFIG)
        self._env = dict(os.environ)
        # Inside someone's tmux session the client would otherwise refuse to
        # create a session.
        self._env.pop("TMUX", None)
        self._started = False

    def __enter__(self) -> "TmuxServer":
        return self

    def __exit__(self, *exc) -> None:
        if self._started:
            subprocess.run(self._base() + ["kill-server"], env=self._env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=COMMAND_SECONDS)

    def command(self, *args: str) -> str:
        result = subprocess.run(self._base() + list(args), env=self._env, capture_output=True,
                                text=True, timeout=COMMAND_SECONDS)
        if result.returncode != 0:
            raise subprocess.SubprocessError(
                f"tmux {' '.join(args[:2])} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def start_tool(self, tool: List[str], args: List[str], cwd: str) -> ToolPane:
        """Starts the command `tool` (the program, after any emulator or Wine)
        with `args`."""
        pid_file = os.path.join(self._workdir, "tool.pid")
        # The inner shell records its own pid and becomes the tool, so the pid is
        # the tool's. The outer shell catches SIGINT: Ctrl+C reaches the whole
        # foreground process group, and the shell has to outlive the tool to
        # report how it ended. A caught signal is reset for the programs it
        # starts, so the tool still sees SIGINT as not ignored.
        script = " ".join([
            "trap : INT;",
            r"printf '\033]2;%s\033\\' " + shlex.quote(SHELL_TITLE) + ";",
            "sh -c 'echo $$ > \"$0\"; exec \"$@\"'",
            shlex.quote(pid_file), *map(shlex.quote, tool), *map(shlex.quote, args), ";",
            r"""printf '\033k""" + _ENDED + r"""%s\033\\' "$?";""",
            "exec sleep 600",  # holds the pane open until the server is killed
        ])
        self._new_session(cwd, script)
        return ToolPane(self, pid_file)

    def start_shell(self, cwd: str) -> ToolPane:
        """An interactive shell with job control, as a user has: Ctrl+Z stops
        the job in the foreground and `fg` continues it. Its prompt is "$ "."""
        script = " ".join([
            r"printf '\033]2;%s\033\\' " + shlex.quote(SHELL_TITLE) + ";",
            "exec env PS1='$ ' sh -i",
        ])
        self._new_session(cwd, script)
        return ToolPane(self, os.path.join(self._workdir, "tool.pid"))

    def _new_session(self, cwd: str, script: str) -> None:
        self._started = True
        self.command("new-session", "-d", "-x", str(WIDTH), "-y", str(self._height), "-s",
                     _SESSION, "-c", cwd, script)

    def _base(self) -> List[str]:
        return [self._tmux, "-S", self._socket, "-f", self._config]


class FinishedRun(NamedTuple):
    status: int
    pane: PaneState
    rows: List[Row]


def run_once(tmux: str, tool: List[str], args: List[str], workdir: str, height: int,
               seconds: float = WAIT_SECONDS) -> FinishedRun:
    """Runs the tool once in a pane of its own and reads the pane at its end."""
    with TmuxServer(tmux, workdir, height) as server:
        pane = server.start_tool(tool, args, cwd=workdir)
        status = pane.wait_for_end(seconds)
        return FinishedRun(status, pane.state(), pane.rows())


def wait_until(probe: Callable[[], object], what: str, describe: Callable[[], str],
               seconds: float = WAIT_SECONDS):
    """Polls `probe` until it gives something other than None or False."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value is not None and value is not False:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {seconds:g} s waiting for {what}\n"
                                 f"{describe()}")
        time.sleep(POLL_SECONDS)


# ---------------------------------------------------------------------------
# A pseudo-terminal read byte for byte, where a pane would interpret them.


class PtyRun(NamedTuple):
    status: int
    output: bytes


def run_on_pty(command: List[str], cwd: str, env: dict,
               seconds: float = WAIT_SECONDS) -> PtyRun:
    """Runs `command` with standard input, output and error on a new
    pseudo-terminal in raw mode (no line end is translated), and returns every
    byte it wrote there."""
    import pty
    import select
    import tty
    controller, terminal = pty.openpty()
    tty.setraw(terminal)
    try:
        process = subprocess.Popen(command, cwd=cwd, env=env, stdin=terminal, stdout=terminal,
                                   stderr=terminal, start_new_session=True)
    finally:
        os.close(terminal)
    output = bytearray()
    deadline = time.monotonic() + seconds
    try:
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                process.kill()
                raise AssertionError(f"timed out after {seconds:g} s waiting for {command[0]}; "
                                     f"it wrote {bytes(output)!r}")
            ready, _, _ = select.select([controller], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(controller, 4096)
            except OSError:  # EIO: every holder of the terminal has gone
                break
            if not chunk:
                break
            output += chunk
        return PtyRun(process.wait(timeout=seconds), bytes(output))
    finally:
        os.close(controller)


# ---------------------------------------------------------------------------
# Running the checks.

# The exit status that CTest reads as a skipped test (SKIP_RETURN_CODE).
SKIPPED = 77


def wave_of(length: int, fill: bytes) -> bytes:
    """A wave of `length` bytes: its header, then `fill`."""
    return b"RIFF" + struct.pack("<I", length - 8) + b"WAVE" + fill * (length - 12)


def waves_in_order(folder: str, waves: List[bytes]) -> Tuple[int, str]:
    """What one wave at a time can leave at any moment: waves 1..K whole and
    at most the next begun, nothing else. (K, "") or (-1, why)."""
    names = sorted(os.listdir(folder))
    for number in range(1, len(names) + 1):
        name = f"wave{number}.wav"
        if name not in names or number > len(waves):
            return -1, f"the folder holds {names}"
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        if data != waves[number - 1]:
            if number < len(names) or not waves[number - 1].startswith(data):
                return -1, f"{name} ({len(data)} bytes) is neither whole nor begun"
            return number - 1, ""
    return len(names), ""


def missing_program(needs: Dict[str, str]) -> Optional[str]:
    """Why one of the programs in `needs` (its name -> the path configured or
    found for it) cannot be run, or None when each can."""
    for name, path in needs.items():
        if not path or path.endswith("-NOTFOUND"):
            return f"{name} was not found; install it and configure again"
        if not os.access(path, os.X_OK):
            return f"{name} cannot be run from {path}"
    return None


def run_unittest(unittest_args: List[str], program: str,
                 needs: Optional[Dict[str, str]] = None) -> int:
    """Runs the unittest cases of __main__ named in `unittest_args` (all when
    none is); 0 only when they passed and at least one ran. Where a program
    that they drive, named in `needs`, is missing, none runs: SKIPPED, and the
    reason on standard error."""
    reason = missing_program(needs or {})
    if reason is not None:
        print(f"skipped: {reason}", file=sys.stderr)
        return SKIPPED
    result = unittest.main(argv=[program] + unittest_args, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1
