"""The tool in a real terminal: a private tmux server with one 80x24 pane whose
screen, title and cursor state can be read back while and after the tool runs."""

import os
import shlex
import subprocess
import time
from typing import Callable, List, NamedTuple, Optional

from screen_cells import Row, parse_capture

WIDTH = 80
HEIGHT = 24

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


# The title the pane's shell sets before it starts the tool: the one the tool
# must give back when it ends.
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

    def wait_for_end(self) -> int:
        return wait_until(self.ended_status, "the tool to end", self._describe)

    def wait_for_state(self, what: str, probe: Callable[[PaneState], bool]) -> None:
        wait_until(lambda: probe(self.state()), what, self._describe)

    def wait_for_row(self, text: str) -> None:
        wait_until(lambda: any(row.text.strip() == text for row in self.rows()),
                   f"a row reading {text!r}", self._describe)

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
            screen = "\n".join(row.text for row in self.rows()).rstrip()
            return f"{self.state()}\nscreen:\n{screen}"
        except (subprocess.SubprocessError, ValueError) as error:
            return f"(pane unreadable: {error})"


class TmuxServer:
    """A tmux server of its own, on a socket in `workdir`, so parallel tests and
    the user's own tmux never meet. Killed on exit, which hangs up the pane."""

    def __init__(self, tmux: str, workdir: str):
        self._tmux = tmux
        self._workdir = workdir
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
        """Starts the command `tool` (the program, after any emulator) with `args`."""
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
            "exec sleep 300",  # holds the pane open until the server is killed
        ])
        self._started = True
        self.command("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT), "-s", _SESSION,
                     "-c", cwd, script)
        return ToolPane(self, pid_file)

    def start_shell(self, cwd: str) -> ToolPane:
        """An interactive shell with job control, as a user has: Ctrl+Z stops
        the job in the foreground and `fg` continues it. Its prompt is "$ "."""
        script = " ".join([
            r"printf '\033]2;%s\033\\' " + shlex.quote(SHELL_TITLE) + ";",
            "exec env PS1='$ ' sh -i",
        ])
        self._started = True
        self.command("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT), "-s", _SESSION,
                     "-c", cwd, script)
        return ToolPane(self, os.path.join(self._workdir, "tool.pid"))

    def _base(self) -> List[str]:
        return [self._tmux, "-S", self._socket, "-f", self._config]


def wait_until(probe: Callable[[], object], what: str, describe: Callable[[], str]):
    """Polls `probe` until it gives something other than None or False."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        value = probe()
        if value is not None and value is not False:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {WAIT_SECONDS:g} s waiting for {what}\n"
                                 f"{describe()}")
        time.sleep(POLL_SECONDS)
