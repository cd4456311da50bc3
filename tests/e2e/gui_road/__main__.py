"""python3 -m gui_road <path of the brevanta program> [unittest arguments]"""

import sys
import unittest
from pathlib import Path

from .test_road import UserRoadTest

if len(sys.argv) < 2:
    sys.exit(__doc__)
UserRoadTest.program = Path(sys.argv[1]).resolve()
unittest.main(module="gui_road.test_road", argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
