"""The user's keyboard and pointer: real key and button events from the X test extension
(xdotool), sent to the program's active window."""

import os
import subprocess
from typing import Callable

from .tree import App, Node, wait_until

# A screen has fewer stops than this; more Tabs than it means the control is not on the
# Tab chain.
MAX_TABS = 80
# How long one Tab may take to move the focus on a loaded machine.
FOCUS_MOVE_S = 10.0


def xdotool(*args: str) -> str:
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout


def _identity(node: Node | None) -> tuple | None:
    """What tells one control from another while the tree is read live."""
    if node is None:
        return None
    return (node.role, node.name, node.extents())


class Hands:
    def __init__(self, app: App, pid: int):
        self.app = app
        self.pid = pid

    def _windows(self, *name: str) -> list[str]:
        """The program's shown top-level windows, oldest first."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid),
                                *(("--name", *name) if name else ())],
                               capture_output=True, text=True).stdout
        return found.split()

    def activate_window(self) -> None:
        """Brings the program's newest shown window to the front with the keyboard focus,
        as a click on it would: key events go to the active window."""
        windows = wait_until(self._windows, "a window of the program on screen")
        xdotool("windowactivate", "--sync", windows[-1])

    def window_size(self) -> tuple[int, int] | None:
        """The size of the program's main window, as the X server has it."""
        windows = self._windows("^Brevanta$")
        if not windows:
            return None
        shape = xdotool("getwindowgeometry", "--shell", windows[0])
        values = dict(line.split("=", 1) for line in shape.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def screen_size(self) -> tuple[int, int]:
        width, height = xdotool("getdisplaygeometry").split()
        return int(width), int(height)

    def picture(self, x: int, y: int, width: int, height: int) -> bytes:
        """The screen's pixels in the box, as raw RGB."""
        return subprocess.run(["ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0",
                               "-video_size", f"{width}x{height}",
                               "-i", f"{os.environ['DISPLAY']}+{x},{y}", "-frames:v", "1",
                               "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                              check=True, capture_output=True).stdout

    def key(self, *keys: str) -> None:
        xdotool("key", "--clearmodifiers", *keys)

    def type(self, text: str) -> None:
        xdotool("type", "--clearmodifiers", "--delay", "30", text)

    def click(self, node: Node) -> None:
        self.click_at(*node.centre())

    def click_at(self, x: int, y: int) -> None:
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("click", "1")

    def tab_to(self, target: Node) -> None:
        """Moves the keyboard focus with Tab until `target` has it, as a keyboard-only
        user does; fails once the focus has gone round the whole chain without it."""
        self.step_focus_to(target, "Tab", self.app.focused)

    def step_focus_to(self, target: Node, key: str, focused: Callable[[], Node | None]) -> None:
        """Presses `key` until `target` has the focus that `focused` reads; fails once the
        focus has gone round all its stops without it."""
        wanted = _identity(target)
        stops: list[tuple | None] = []
        names: list[str] = []
        for _ in range(MAX_TABS):
            node = focused()
            here = _identity(node)
            if here == wanted:
                return
            if here in stops:
                break  # round the chain once
            stops.append(here)
            names.append(str(node))
            self.key(key)
            try:
                wait_until(lambda: _identity(focused()) != here,
                           f"the focus to move on {key}", FOCUS_MOVE_S)
            except AssertionError:
                if here is not None:
                    break  # the focus stays put: the chain has one stop
        raise AssertionError("the stops were: " + ", ".join(names))
