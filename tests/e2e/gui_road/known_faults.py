"""Faults of the screens that this road has found and that are reported but not mended
yet. Each is printed on every run and fails nothing; take it out with its fix, so that the
road fails if it ever comes back. A fault is a pattern of what the road reports, up to
" — "."""

import re

KNOWN_FAULTS: list[re.Pattern] = []


def split_known(faults: list[str]) -> tuple[list[str], list[str]]:
    """The faults listed above, and the others."""
    known = [f for f in faults if any(p.match(f.split(" — ")[0]) for p in KNOWN_FAULTS)]
    return known, [f for f in faults if f not in known]
