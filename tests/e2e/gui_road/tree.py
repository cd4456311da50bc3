"""The program as a screen reader sees it: its accessibility tree, read live over AT-SPI,
and waits on what it shows. Import after the session's buses are up: the library joins the
session bus it finds in the environment when it is first loaded."""

import re
import time
from dataclasses import dataclass
from typing import Callable, Iterator, TypeVar

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

T = TypeVar("T")

# Long enough for a loaded machine; a wait ends as soon as its condition holds.
DEADLINE_S = 60.0
POLL_S = 0.1


class NotFound(AssertionError):
    pass


def wait_until(condition: Callable[[], T], what: str, timeout: float = DEADLINE_S) -> T:
    """The first true value of `condition`, polled until the deadline. A lookup that fails
    on the way (a node that went away while the tree changed) counts as not yet."""
    deadline = time.monotonic() + timeout
    last_error: Exception | None = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except (NotFound, GLib.Error) as error:
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last: {last_error})" if last_error else ""
            raise NotFound(f"not within {timeout:.0f} s: {what}{detail}")
        time.sleep(POLL_S)


@dataclass(frozen=True)
class Node:
    """One accessible object with what the road asks of it."""

    acc: Atspi.Accessible

    @property
    def name(self) -> str:
        return self.acc.get_name() or ""

    @property
    def role(self) -> str:
        return self.acc.get_role_name() or ""

    @property
    def description(self) -> str:
        return self.acc.get_description() or ""

    def states(self) -> set[str]:
        state_set = self.acc.get_state_set()
        return {Atspi.StateType(s).value_nick for s in state_set.get_states()}

    def has(self, state: str) -> bool:
        return state in self.states()

    @property
    def showing(self) -> bool:
        return {"showing", "visible"} <= self.states()

    @property
    def focused(self) -> bool:
        return self.has("focused")

    def children(self) -> list["Node"]:
        count = self.acc.get_child_count()
        found = []
        for i in range(count):
            child = self.acc.get_child_at_index(i)
            if child is not None:
                found.append(Node(child))
        return found

    def walk(self) -> Iterator["Node"]:
        """Every node below this one, depth first, skipping what is not shown."""
        for child in self.children():
            if not child.showing:
                continue
            yield child
            yield from child.walk()

    def extents(self) -> tuple[int, int, int, int]:
        """x, y, width and height on the screen."""
        e = self.acc.get_extents(Atspi.CoordType.SCREEN)
        return e.x, e.y, e.width, e.height

    def centre(self) -> tuple[int, int]:
        x, y, width, height = self.extents()
        return x + width // 2, y + height // 2

    def __str__(self) -> str:
        return f"{self.role} {self.name!r}"


Matcher = str | re.Pattern


def _matches(pattern: Matcher | None, value: str) -> bool:
    if pattern is None:
        return True
    if isinstance(pattern, re.Pattern):
        return pattern.search(value) is not None
    return value == pattern


class PopUps:
    """The pop-up menus the program shows, as a screen reader learns of them: Qt leaves
    pop-ups out of an application's windows and only announces them as they show. Listens
    from its creation on; the announcements are read when asked for."""

    def __init__(self):
        self._heard: list[Atspi.Accessible] = []
        self._menus: list[Node] = []
        self._listener = Atspi.EventListener.new(self._on_showing)
        self._listener.register("object:state-changed:showing")

    def _on_showing(self, event: Atspi.Event) -> None:
        if event.detail1:
            self._heard.append(event.source)

    def menu(self) -> Node | None:
        """The newest pop-up menu that is shown."""
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        heard, self._heard = self._heard, []
        for source in heard:
            try:
                if source.get_role_name() == "popup menu":
                    self._menus.append(Node(source))
            except GLib.Error:
                pass  # gone already
        for menu in reversed(self._menus):
            try:
                if menu.showing:
                    return menu
            except GLib.Error:
                pass
        return None


class App:
    """The program's tree: found by its process id among the desktop's applications."""

    def __init__(self, pid: int):
        self.pid = pid
        self.pop_ups = PopUps()

    def root(self) -> Node:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.pid:
                # Read live: nothing runs the library's event loop to keep a cache fresh.
                app.set_cache_mask(Atspi.Cache.NONE)
                app.clear_cache()
                return Node(app)
        raise NotFound(f"no application with pid {self.pid} on the accessibility bus")

    def window(self) -> Node:
        """The active top-level window: the main window, or a dialog over it."""
        windows = [w for w in self.root().children() if w.showing]
        if not windows:
            raise NotFound("no window shown")
        active = [w for w in windows if w.has("active")]
        return (active or windows)[-1]

    def find_all(self, role: Matcher | None = None, name: Matcher | None = None,
                 within: Node | None = None) -> list[Node]:
        scope = within or self.window()
        return [n for n in scope.walk() if _matches(role, n.role) and _matches(name, n.name)]

    def find(self, role: Matcher | None = None, name: Matcher | None = None,
             within: Node | None = None, timeout: float = DEADLINE_S) -> Node:
        """The one shown node of this role and name, waited for."""
        def one() -> Node | None:
            found = self.find_all(role, name, within)
            if len(found) > 1:
                raise NotFound(f"{len(found)} nodes are {role} {name!r}: "
                               + ", ".join(map(str, found)))
            return found[0] if found else None
        return wait_until(one, f"a {role or 'node'} named {name!r}", timeout)

    def focused(self) -> Node | None:
        """The control with the keyboard focus. A widget whose focus goes to a child of its
        reports the focus too: the deepest one is the control. A tab bar's current tab
        reports the focus whether or not the bar has it, so a page tab counts only while
        its list has the focus."""
        found = None

        def visit(node: Node, parent_focused: bool) -> None:
            nonlocal found
            for child in node.children():
                if not child.showing:
                    continue
                focused = child.focused and (child.role != "page tab" or parent_focused)
                if focused:
                    found = child
                visit(child, focused)
        visit(self.window(), False)
        return found

    def dump(self) -> str:
        """The shown tree as indented lines, for a failure's message."""
        lines = []

        def visit(node: Node, depth: int) -> None:
            lines.append("  " * depth + str(node))
            for child in node.children():
                if child.showing:
                    visit(child, depth + 1)
        try:
            for window in self.root().children():
                visit(window, 0)
        except (NotFound, GLib.Error) as error:
            lines.append(f"(tree unreadable: {error})")
        return "\n".join(lines)
