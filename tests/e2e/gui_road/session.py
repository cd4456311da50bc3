"""The program started as a user starts it, on the test desktop, with a screen reader's
view of it: a private session bus with the accessibility bus on it, a private HOME, and
the program itself. Everything started here is ended here, by its own process id."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from urllib.parse import unquote, urlparse


class Session:
    """A context manager: on entry the buses run and the program is up; on exit every
    process it started is ended and the private HOME is removed (kept when `keep` is set,
    for a look after a failure)."""

    def __init__(self, program: Path, language: str = "en"):
        self.program = program
        self.language = language
        self.home = Path(tempfile.mkdtemp(prefix="bvgui."))
        self.log_path = self.home / "brevanta.log"
        self.keep = False
        self._processes: list[subprocess.Popen] = []
        self._bus_pid: int | None = None
        self.app_process: subprocess.Popen | None = None

    # Folders a user has -------------------------------------------------------------

    @property
    def recordings_dir(self) -> Path:
        return self.home / "Videos" / "Brevanta"

    @property
    def _shown_items_path(self) -> Path:
        return self.home / "file-manager-shown.txt"

    def shown_in_file_manager(self) -> list[Path]:
        """The files the program asked the file manager to show, oldest first."""
        try:
            uris = self._shown_items_path.read_text().split()
        except FileNotFoundError:
            return []
        return [Path(unquote(urlparse(uri).path)) for uri in uris]

    def announce_colour_scheme(self, scheme: int) -> None:
        """The desktop's settings portal announces its colour scheme on the session bus:
        1 prefers dark, 2 prefers light."""
        subprocess.run(["dbus-send", "--session", "--type=signal",
                        "/org/freedesktop/portal/desktop",
                        "org.freedesktop.portal.Settings.SettingChanged",
                        "string:org.freedesktop.appearance", "string:color-scheme",
                        f"variant:uint32:{scheme}"],
                       check=True, capture_output=True)

    def _environment(self) -> dict[str, str]:
        env = dict(os.environ)
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                     "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            env.pop(name, None)
        runtime = self.home / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        (self.home / "tmp").mkdir(exist_ok=True)
        # The sound server stays the desktop's: its socket is in the original runtime folder.
        if "PULSE_RUNTIME_PATH" not in env and "XDG_RUNTIME_DIR" in env:
            env["PULSE_RUNTIME_PATH"] = env["XDG_RUNTIME_DIR"] + "/pulse"
        locale = {"en": "en_US.UTF-8", "de": "de_DE.UTF-8", "ja": "ja_JP.UTF-8"}[self.language]
        env.update({
            "HOME": str(self.home),
            "XDG_RUNTIME_DIR": str(runtime),
            "TMPDIR": str(self.home / "tmp"),
            "LANG": locale,
            "LANGUAGE": self.language,
            "QT_ACCESSIBILITY": "1",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        })
        return env

    # Buses --------------------------------------------------------------------------

    def _start_buses(self, env: dict[str, str]) -> None:
        # A session bus of our own, so neither the desktop's nor another run's screen
        # reader tree is seen; the accessibility bus is registered on it.
        out = subprocess.run(["dbus-launch", "--sh-syntax"], env=env, check=True,
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            if "=" not in line:
                continue
            name, _, value = line.rstrip(";").partition("=")
            value = value.strip("'")
            if name == "DBUS_SESSION_BUS_ADDRESS":
                env[name] = value
            elif name == "DBUS_SESSION_BUS_PID":
                self._bus_pid = int(value)
        if "DBUS_SESSION_BUS_ADDRESS" not in env or self._bus_pid is None:
            raise RuntimeError("dbus-launch gave no bus: " + out)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env,
                    self.home / "at-spi.log")
        # This process reads the tree over the same buses.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            probe = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                env=env, capture_output=True, text=True)
            if probe.returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("the accessibility bus did not come up")

    def _spawn(self, command: list[str], env: dict[str, str], log: Path) -> subprocess.Popen:
        with open(log, "ab") as out:
            process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT,
                                       cwd=self.home, start_new_session=True)
        self._processes.append(process)
        return process

    # Lifetime -----------------------------------------------------------------------

    def __enter__(self) -> "Session":
        try:
            env = self._environment()
            self._start_buses(env)
            # The desktop's file manager, which a hand-off asks to show the file it made.
            self._spawn([sys.executable, str(Path(__file__).with_name("file_manager.py")),
                         str(self._shown_items_path)], env, self.home / "file-manager.log")
            self.app_process = self._spawn([str(self.program)], env, self.log_path)
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self._stop()

    def app_output(self) -> str:
        try:
            return self.log_path.read_text(errors="replace")
        except OSError as error:
            return str(error)

    def assert_running(self) -> None:
        if self.app_process is not None and self.app_process.poll() is not None:
            raise AssertionError(f"brevanta ended with {self.app_process.returncode}:\n"
                                 + self.app_output()[-4000:])

    def _stop(self) -> None:
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if self._bus_pid is not None:
            try:
                os.kill(self._bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if not self.keep:
            shutil.rmtree(self.home, ignore_errors=True)
