"""What plays on the test desktop while the user records, and what the road reads back
from the files it made."""

import json
import subprocess
from pathlib import Path


class Backdrop:
    """A moving test pattern in a window at the screen's top left corner, and a tone with a
    spoken sentence over it, played into the default sink (whose monitor is the system
    sound) over and over, until the context ends."""

    SENTENCE = "Hello world. This recording shows the road of a take."

    def __init__(self, work_dir: Path):
        self.work_dir = work_dir
        self._players: list[subprocess.Popen] = []

    def __enter__(self) -> "Backdrop":
        speech = self.work_dir / "speech.wav"
        subprocess.run(["espeak-ng", "-s", "140", "-w", str(speech), self.SENTENCE], check=True,
                       capture_output=True)
        self._start("pattern", ["ffplay", "-loglevel", "error", "-nostdin", "-an", "-noborder",
                                "-left", "0", "-top", "0", "-window_title", "pattern",
                                "-f", "lavfi", "-i", "testsrc2=size=480x270:rate=30"])
        self._start("sound", ["ffmpeg", "-loglevel", "error", "-nostdin", "-re",
                              "-f", "lavfi", "-i", "sine=frequency=3000:sample_rate=48000",
                              "-stream_loop", "-1", "-i", str(speech),
                              "-filter_complex", "[0]volume=0.2[tone];[tone][1]amix=inputs=2",
                              "-f", "pulse", "-buffer_duration", "100", "default"])
        return self

    def _start(self, name: str, command: list[str]) -> None:
        with open(self.work_dir / f"{name}.log", "ab") as log:
            self._players.append(subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                                  stdin=subprocess.DEVNULL,
                                                  start_new_session=True))

    def __exit__(self, *exc) -> None:
        for player in self._players:
            player.kill()
            player.wait()


def video_stream(path: Path) -> dict:
    """What ffprobe says of the file's video stream."""
    out = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_streams",
                          "-select_streams", "v:0", str(path)], check=True, capture_output=True,
                         text=True).stdout
    streams = json.loads(out)["streams"]
    if not streams:
        raise AssertionError(f"{path.name} has no video")
    return streams[0]


def frame_rate(path: Path) -> float:
    """The rate the video stream gives for its frames."""
    numerator, denominator = video_stream(path)["r_frame_rate"].split("/")
    return int(numerator) / int(denominator)


def colour_at(path: Path, x: int, y: int) -> tuple[int, int, int]:
    """The red, green and blue of one pixel of the file's first frame."""
    # Converted before the crop: a crop of one pixel cannot halve the chroma planes.
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-frames:v", "1",
                              "-vf", f"format=rgb24,crop=1:1:{x}:{y}", "-f", "rawvideo",
                              "-pix_fmt", "rgb24", "-"], capture_output=True)
    pixel = decoded.stdout
    if decoded.returncode != 0 or len(pixel) != 3:
        raise AssertionError(f"{path.name} gave no frame: "
                             + decoded.stderr.decode(errors="replace"))
    return pixel[0], pixel[1], pixel[2]
