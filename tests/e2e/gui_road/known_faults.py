"""Faults of the screens that this road has found and that are reported but not mended
yet. Each is printed on every run and fails nothing; take it out with its fix, so that the
road fails if it ever comes back. A fault is written as the road reports it, up to " — "."""

KNOWN_FAULTS = {
    # The header's menu button shows only an icon and has no tooltip; the catalogue has no
    # text to name it with yet.
    "editor: no accessible name: frame 'Brevanta' > push button after 'Undo'",
    # The editor's keys work wherever the focus is, so Space plays instead of pressing the
    # focused button, and the buttons take no Return.
    "keyboard: push button 'Brevanta' does nothing on Return",
}


def split_known(faults: list[str]) -> tuple[list[str], list[str]]:
    """The faults listed above, and the others."""
    known = [f for f in faults if f.split(" — ")[0] in KNOWN_FAULTS]
    return known, [f for f in faults if f not in known]
