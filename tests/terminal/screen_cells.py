"""A tmux pane captured with `capture-pane -p -e`, read back as rows of cells
that each know their foreground colour."""

import re
from typing import List, NamedTuple, Optional

# tmux writes only SGR sequences into a capture; anything else would mean the
# capture is not what this reader understands.
_SGR = re.compile(r"\x1b\[([0-9;:]*)m")

DEFAULT = None
GREEN = 32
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
