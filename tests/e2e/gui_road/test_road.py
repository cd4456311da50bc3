"""A person's whole road through the real program, driven through what a person has: the
screen reader's tree to find controls, the keyboard and the pointer to use them."""

import sys
import tempfile
import unittest
from pathlib import Path

from .known_faults import split_known
from .media import Backdrop, colour_at, frame_rate
from .road import Road
from .session import Session


# The look's second ground, which the road chooses, as red, green and blue; the encoder's
# colour conversion may move each by a few steps.
SECOND_GROUND = (0xC8, 0xCF, 0xD6)
ENCODER_STEPS = 8


class UserRoadTest(unittest.TestCase):
    program: Path  # set by __main__

    def test_the_road_with_keyboard_and_screen_reader(self):
        with tempfile.TemporaryDirectory(prefix="bvgui-media.") as media, \
                Backdrop(Path(media)), Session(self.program) as session:
            road = Road(session)
            try:
                take = road.record_a_take()
                road.open_in_editor(take)
                road.play_and_pause()
                road.split_lift_and_bring_back()
                road.transcribe()
                road.choose_a_ground()
                cut = road.hand_off_a_plain_file(take)
                # A corner lies in the padding around the picture, so it shows the ground.
                corner = colour_at(cut, 4, 4)
                self.assertTrue(all(abs(c - g) <= ENCODER_STEPS
                                    for c, g in zip(corner, SECOND_GROUND)),
                                f"the cut's corner is {corner}, not the ground {SECOND_GROUND}")
                road.leave_the_editor("Brevanta", road.at_palette_size())
                road.find_the_take_in_the_library(take)
                self.assertEqual(frame_rate(road.record_at_60_fps()), 60)
                road.follow_the_desktop_into_dark_and_back()
            except BaseException:
                # What the user saw, and what the program said, when the road broke.
                print(road.app.dump(), file=sys.stderr)
                print(session.app_output()[-6000:], file=sys.stderr)
                raise
            finally:
                session.assert_running()
                known, new = split_known(road.faults)
                for fault in known:
                    print(f"known fault: {fault}", file=sys.stderr)
                if new:
                    self.fail("controls a screen reader or keyboard user cannot use:\n"
                              + "\n".join(new))
