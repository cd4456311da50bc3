"""The user's road through the program, step by step, and the faults met on the way that
do not stop it: controls without a name, and controls the keyboard cannot reach or press."""

import re
import sys
import time
from pathlib import Path
from typing import Callable

from .hands import Hands
from .names import unnamed_controls
from .session import Session
from .tree import App, Node, wait_until

ELAPSED = re.compile(r"^(\d\d+):(\d\d)$")
PAUSED = re.compile(r"^(\d\d+:\d\d) · paused$")
# A control goes by the name of the label beside it.
NOT_A_LABEL = re.compile(r"^(?!label$)")
# How long a pressed control may take to answer before the road takes it that the key did
# nothing and clicks instead.
KEY_ANSWER_S = 20.0
# How long the work a user starts may take on a loaded machine: transcribing or exporting a
# take of ten seconds.
WORK_S = 180.0
TRANSCRIBE = "Transcribe on this computer (audio never leaves it)"
# The desktop settings portal's "color-scheme" values.
PREFERS_DARK = 1
PREFERS_LIGHT = 2
# How far round a control its focus may be drawn, and how long drawing it may take.
FOCUS_MARGIN = 4
FOCUS_SHOW_S = 5.0


def log(line: str) -> None:
    print(f"{time.strftime('%H:%M:%S')} {line}", file=sys.stderr, flush=True)


def lightness(picture: bytes) -> float:
    """The mean of a picture's raw RGB bytes, from 0 (black) to 1 (white)."""
    return sum(picture) / (255 * len(picture))


def seconds_of(text: str) -> int:
    match = ELAPSED.match(text)
    if not match:
        raise ValueError(f"not a time: {text!r}")
    return int(match[1]) * 60 + int(match[2])


class Road:
    def __init__(self, session: Session):
        self.session = session
        self.app = App(session.app_process.pid)
        self.hands = Hands(self.app, session.app_process.pid)
        self.faults: list[str] = []
        self._named_screens: set[str] = set()

    # What every step does --------------------------------------------------------------

    def arrive(self, screen: str, window: Node | None = None) -> None:
        """Checks the names of what the screen (or a pop-up `window` over it) shows, once
        per screen."""
        if screen in self._named_screens:
            return
        log(f"on the {screen}")
        self._named_screens.add(screen)
        for control in unnamed_controls(window or self.app.window()):
            self.faults.append(f"{screen}: no accessible name: {control}")

    def use(self, control: Node, answer: Callable[[], object], key: str = "space") -> None:
        """Operates `control` from the keyboard, Tab to it then `key`, and waits for its
        `answer`. A control off the Tab chain, or one the key does not press, is a fault;
        the road then goes on with a click on it."""
        what = str(control)  # the control may be gone once pressed
        if self.reach(control):
            self.hands.key(key)
            log(f"{key} on {what}")
            try:
                wait_until(answer, f"{what} to answer {key}", KEY_ANSWER_S)
                return
            except AssertionError:
                self.faults.append(f"keyboard: {what} does nothing on {key} (window {self.hands.window_size()})")
        self.hands.click(control)
        log(f"click on {what}")
        wait_until(answer, f"{what} to answer a click")

    def reach(self, control: Node) -> bool:
        """Moves the focus to `control` with Tab; false, and a fault, when Tab never
        reaches it. A control that looks the same with the focus as without it is a fault
        too: the user cannot see where the focus is."""
        box = self._around(control)
        before = None if control.focused else self.hands.picture(*box)
        try:
            self.hands.tab_to(control)
        except AssertionError as error:
            self.faults.append(f"keyboard: {control} is not reached with Tab — {error}")
            return False
        if before is not None:
            try:
                wait_until(lambda: self.hands.picture(*box) != before,
                           f"{control} to show the focus", FOCUS_SHOW_S)
            except AssertionError:
                self.faults.append(f"keyboard: {control} does not show the focus")
        return True

    def _around(self, control: Node) -> tuple[int, int, int, int]:
        """The control's box and the margin round it, within the screen."""
        x, y, width, height = control.extents()
        screen_width, screen_height = self.hands.screen_size()
        left, top = max(0, x - FOCUS_MARGIN), max(0, y - FOCUS_MARGIN)
        right = min(screen_width, x + width + FOCUS_MARGIN)
        bottom = min(screen_height, y + height + FOCUS_MARGIN)
        return left, top, max(1, right - left), max(1, bottom - top)

    def choose_from_menu(self, opener: Node, entry: str, screen: str) -> None:
        """Opens the menu behind `opener` and chooses `entry` with the arrow keys and
        Return, as a keyboard user does; an entry the arrows do not reach is a fault, and
        the road then clicks it."""
        self.use(opener, self.app.pop_ups.menu, key="Return")
        menu = self.app.pop_ups.menu()
        self.arrive(screen, menu)
        item = self.app.find("menu item", entry, within=menu)
        try:
            self.hands.step_focus_to(item, "Down",
                                     lambda: next((n for n in menu.children() if n.focused), None))
            self.hands.key("Return")
            log(f"Return on {item}")
        except AssertionError as error:
            self.faults.append(f"keyboard: {item} is not reached with the arrow keys — {error}")
            self.hands.click(item)
            log(f"click on {item}")
        wait_until(lambda: self.app.pop_ups.menu() is None, "the menu to close")

    def palette_window(self) -> None:
        try:
            wait_until(self.at_palette_size(), "the window at the palette's size")
        except AssertionError as error:
            raise AssertionError(f"{error}; it is {self.hands.window_size()}") from None

    def button(self, name: str | re.Pattern, within: Node | None = None) -> Node:
        return self.app.find("push button", name, within)

    def shows(self, role: str | None, name: str | re.Pattern) -> Callable[[], list[Node]]:
        """A condition: a node of this role and name is shown."""
        return lambda: self.app.find_all(role, name)

    def at_size(self, width: int, height: int) -> Callable[[], bool]:
        return lambda: self.hands.window_size() == (width, height)

    def at_palette_size(self) -> Callable[[], bool]:
        """420 × 640, or taller where the palette's lines need more at the desktop's fonts."""
        def fits() -> bool:
            size = self.hands.window_size()
            return size is not None and size[0] == 420 and size[1] >= 640
        return fits

    # 1. Record -----------------------------------------------------------------------

    def record_a_take(self) -> Path:
        """Records the display for 4 s, pauses for 2 s, records 4 s more and stops; gives
        the take the saved card names."""
        self.button("Start recording")
        self.hands.activate_window()
        self.palette_window()
        self.arrive("palette")

        self.use(self.button("Change"), self._dialog)
        picker = self._dialog()
        self.arrive("source picker")
        self.use(self.button(re.compile(r"^Display "), within=picker),
                 lambda: self.button("Change").description.startswith("Display "))

        self.use(self.button("Start recording"), self.shows("push button", re.compile("^Stop")))
        self.elapsed_at_least(4)
        self.use(self.button(re.compile(r"^Pause")), self.shows("label", PAUSED))
        paused_at = time.monotonic()
        paused = seconds_of(PAUSED.match(self.app.find("label", PAUSED).name)[1])
        self.arrive("palette while paused")
        time.sleep(max(0.0, paused_at + 2 - time.monotonic()))  # the road's own pause
        self.use(self.button(re.compile(r"^Resume")), self.shows("label", ELAPSED))
        self.elapsed_at_least(paused + 4)
        take = self.stop_recording()
        self.arrive("palette with a saved take")
        return take

    def stop_recording(self) -> Path:
        """Stops; gives the take once the saved card shows its file name."""
        before = set(self._takes())
        self.use(self.button(re.compile(r"^Stop")),
                 self.shows("push button", "Start recording"))
        take = wait_until(lambda: next(iter(set(self._takes()) - before), None),
                          "the take in the recordings folder", 120)
        self.app.find("label", take.name, timeout=120)
        return take

    def elapsed_at_least(self, seconds: int) -> None:
        def reached() -> bool:
            return any(seconds_of(n.name) >= seconds for n in self.app.find_all("label", ELAPSED))
        wait_until(reached, f"{seconds} s recorded on the status line")

    # 2. Cut -------------------------------------------------------------------------

    def open_in_editor(self, take: Path) -> None:
        """Opens the take from the saved card."""
        self.use(self.button("Cut"), self.at_size(1100, 740))
        self.app.find("label", take.name)
        self.clips(2)
        self.arrive("editor")

    def play_and_pause(self) -> None:
        """Space plays the cut and its time runs on; Space again pauses it."""
        def playhead() -> str:
            return self.app.find(None, re.compile(r"^[\d:.]+/[\d:.]+$")).name.split("/")[0]
        before = playhead()
        self.hands.key("space")
        wait_until(lambda: playhead() != before, "the time running on")
        self.hands.key("space")

    def split_lift_and_bring_back(self) -> None:
        """Splits the first clip a second after the playhead, lifts a segment out with a click on its tab
        and Backspace, and brings it back."""
        self.hands.key("shift+Right")
        self.hands.key("b")
        self.clips(3)
        segment = self.app.find("page tab", "Segment 2")
        self.hands.click(segment)
        wait_until(lambda: segment.has("selected"), "the clicked segment selected")
        self.hands.key("BackSpace")
        self.app.find("label", re.compile(r'^Deleted "'))
        self.clips(2)
        self.hands.key("ctrl+z")
        self.clips(3)

    def clips(self, count: int) -> Node:
        """The editor's meta line, once it counts `count` clips."""
        return self.app.find("label", re.compile(rf" · {count} clips$"))

    def leave_the_editor(self, back_to: str, arrived: Callable[[], bool]) -> None:
        # Space plays in the editor wherever the focus is; Return is the key left to press
        # a button with.
        self.use(self.button(back_to), arrived, key="Return")

    # 3. Transcribe and look -----------------------------------------------------------

    def transcribe(self) -> None:
        """Transcribes the take from the header's menu and reads its lines in the
        transcript's drawer."""
        self.choose_from_menu(self.button("More actions"), TRANSCRIBE, "editor's menu")
        rib = self.button("Transcript")
        transcript = self.shows("list", "Transcript")
        self.use(rib, transcript, key="Return")
        self.arrive("editor with the transcript")
        lines = wait_until(lambda: self.app.find_all("list item", None, transcript()[0]),
                           "the transcript's lines", WORK_S)
        log(f"{len(lines)} lines, the first: {lines[0].name!r}")
        # The drawer stays open until its rib is pressed again, over the look panel.
        self.use(rib, lambda: not transcript(), key="Return")

    def choose_a_ground(self) -> None:
        """Gives the cut the second ground on the look panel."""
        self.use(self.button("Look"), self.shows("check box", "Ground 2"), key="Return")
        self.arrive("editor with the look panel")
        ground = self.app.find("check box", "Ground 2")
        self.use(ground, lambda: ground.has("checked"), key="Return")

    # 4. Hand off ----------------------------------------------------------------------

    def hand_off_a_plain_file(self, take: Path) -> Path:
        """Hands the cut off as a plain file and closes the sheet; gives the file once the
        file manager has been asked to show it beside the take."""
        self.use(self.button("Hand off"), self._dialog, key="Return")
        sheet = self._dialog()
        self.arrive("hand-off sheet")
        cut = take.with_name(f"{take.stem} — cut.mp4")
        card = self.button("Plain file", within=sheet)

        def shown() -> bool:
            return cut in self.session.shown_in_file_manager()
        # The export may outlast the key's answer: the card busy is the answer.
        self.use(card, lambda: shown() or not card.has("sensitive"))
        wait_until(shown, f"{cut.name} shown in the file manager", WORK_S)
        self.hands.key("Escape")
        wait_until(lambda: self._dialog() is None, "the hand-off sheet to close")
        return cut

    # 5. Library -----------------------------------------------------------------------

    def find_the_take_in_the_library(self, take: Path) -> None:
        """Lists the take, searches past it and back, opens it in the editor and comes
        back to the palette."""
        self.use(self.button("Library"), self.at_size(980, 700))
        self.button(take.stem)
        self.arrive("library")
        search = self.app.find(re.compile(r"^(text|entry)$"), "Search titles and transcripts…")
        if not self.reach(search):
            self.hands.click(search)
        query = "zebraquartz"  # in no title and no transcript
        self.hands.type(query)
        self.app.find("label", f'Nothing matches "{query}" in any title or transcript.')
        self.hands.key("ctrl+a", "BackSpace")
        self.use(self.button(take.stem), self.at_size(1100, 740))
        self.app.find("label", take.name)
        self.leave_the_editor("Library", self.at_size(980, 700))
        self.button(take.stem)
        self.use(self.button("Brevanta"), self.at_palette_size())

    # 6. Settings ----------------------------------------------------------------------

    def record_at_60_fps(self) -> Path:
        """Chooses 60 frames a second in the settings and records 3 s; gives the take."""
        self.use(self.button("Settings"), self.at_size(640, 700))
        self.arrive("settings")
        self.choose("Frame rate", "60", of=2, index=1)
        self.use(self.button("Brevanta"), self.at_palette_size())
        self.use(self.button("Start recording"), self.shows("push button", re.compile("^Stop")))
        self.elapsed_at_least(3)
        return self.stop_recording()

    def choose(self, choice: str, segment: str, of: int, index: int) -> None:
        """Picks `segment` of a row of segments named `choice`. A choice that shows its
        segments to no screen reader is a fault; the road then clicks where the segment
        is drawn, the `index`th of `of` equal parts."""
        row = self.app.find(NOT_A_LABEL, choice)
        found = self.app.find_all(None, segment, row)
        if found:
            self.use(found[0], lambda: found[0].has("checked"))
            return
        self.faults.append(f"settings: the choice {choice!r} shows no segment {segment!r} "
                           "to a screen reader or to Tab")
        x, y, width, height = row.extents()
        self.hands.click_at(x + width * (2 * index + 1) // (2 * of), y + height // 2)

    # 7. The desktop's look -------------------------------------------------------------

    def follow_the_desktop_into_dark_and_back(self) -> None:
        """The desktop turns dark while the program runs, and light again: the palette's
        title turns with it."""
        title = self.app.find("label", "Brevanta").extents()
        self.session.announce_colour_scheme(PREFERS_DARK)
        wait_until(lambda: lightness(self.hands.picture(*title)) < 0.3,
                   "the palette in the dark theme")
        self.session.announce_colour_scheme(PREFERS_LIGHT)
        wait_until(lambda: lightness(self.hands.picture(*title)) > 0.7,
                   "the palette in the light theme again")

    # What the road reads besides the tree -----------------------------------------------

    def _dialog(self) -> Node | None:
        window = self.app.window()
        return window if window.role == "dialog" else None

    def _takes(self) -> list[Path]:
        """The finished takes in the recordings folder."""
        folder = self.session.recordings_dir
        takes = folder.glob("*.mp4") if folder.is_dir() else []
        return [t for t in takes if ".recording-part-" not in t.name]
