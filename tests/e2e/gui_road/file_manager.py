"""The desktop's file manager, as far as the program asks it to show files: it owns the file
manager's name on the session bus it is started on and writes each item it is asked to show
to a file, one URI a line. Run as a program: file_manager.py <file of shown items>"""

import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.FileManager1"
PATH = "/org/freedesktop/FileManager1"
INTERFACE = f"""
<node>
  <interface name="{NAME}">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
  </interface>
</node>"""


def main(shown_path: str) -> None:
    interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]

    def on_call(connection, sender, path, interface_name, method, parameters, invocation):
        uris, _ = parameters.unpack()
        with open(shown_path, "a") as shown:
            shown.writelines(uri + "\n" for uri in uris)
        invocation.return_value(None)

    def on_bus(connection, name):
        connection.register_object(PATH, interface, on_call, None, None)

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, None, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main(sys.argv[1])
