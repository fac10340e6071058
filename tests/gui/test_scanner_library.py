"""Scanners and cameras without a usable SANE library: the program opens SANE by its
soname through the library search path, so a folder on LD_LIBRARY_PATH holding a
"libsane.so.1" without SANE's entry points makes the loader come back empty without
touching the system. "Scanners and Cameras..." (43100) stays
disabled (the frame's menu carries 43100 only), and Ctrl+I shows no device list. With the genuine library (SANE's 'test'
backend) 43100 is enabled, which shows that the probe reads the item's real state."""
import os
import subprocess
import time

from lvgui import Display, Program, check, wait_for


def sane_items(program):
    """The acquisition items of the menu bar, id: enabled."""
    items = {}
    for menu in program.probe("menus")["menus"]:
        for item in menu["items"]:
            if item["id"] in (43100, 43101):
                items[item["id"]] = item["enabled"]
    return items


def items_of_open_file_menu(program, display):
    """The File menu opened as the user opens it (Alt+F): the frame brings its items up to
    date when a menu opens (its update handler leaves its line in the trace), not before."""
    trace = program.path("trace_Lumivex.txt")

    def updated():
        return os.path.exists(trace) and "OnUpdateFileSelectsource" in open(trace, errors="replace").read()
    frame = program.x_window(display, "^Lumivex$")
    # The open menu is a window of its own captioned like the frame. Escape waits for it
    # (pressed before the menu has the keyboard it would not close it), and the keys
    # after this wait for it to close (the open menu would take them).
    menu = lambda: [w for w in display.windows_named("^Lumivex$") if w not in frame]
    display.xdotool("windowfocus", "--sync", frame[0])
    display.key("alt+f")
    wait_for(updated, what="the File menu's update")
    wait_for(menu, what="the File menu to open")
    items = sane_items(program)
    display.key("Escape")
    wait_for(lambda: not menu(), what="Escape to close the File menu")
    return items


def stub_library(folder):
    """A shared library named like SANE's that exports none of its functions."""
    os.makedirs(folder)
    source = os.path.join(folder, "stub.c")
    with open(source, "w") as f:
        f.write("int lumivex_not_sane(void) { return 0; }\n")
    built = subprocess.run(["cc", "-shared", "-fPIC", "-Wl,-soname,libsane.so.1", "-o",
                            os.path.join(folder, "libsane.so.1"), source], capture_output=True, text=True)
    check(built.returncode == 0, "cc: " + built.stderr)


def sane_config(folder):
    os.makedirs(folder)
    with open(os.path.join(folder, "dll.conf"), "w") as f:
        f.write("test\n")
    with open(os.path.join(folder, "test.conf"), "w") as f:
        f.write("number_of_devices 2\n")


def run(display, name, env, expect_enabled):
    with Program(name) as program:
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n')
        sane = os.path.join(program.dir, "sane")
        sane_config(sane)
        environment = {"SANE_CONFIG_DIR": sane}
        if "stub" in env:
            stub = os.path.join(program.dir, "nolib")
            stub_library(stub)
            environment["LD_LIBRARY_PATH"] = stub + (":" + os.environ["LD_LIBRARY_PATH"]
                                                     if os.environ.get("LD_LIBRARY_PATH") else "")
        program.start(display, env=environment)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        items = items_of_open_file_menu(program, display)
        check(items.get(43100) == expect_enabled and not items.get(43101),
              "%s: acquisition items enabled: %r" % (name, items))
        if not expect_enabled:
            frame = program.x_window(display, "^Lumivex$")
            display.xdotool("windowfocus", "--sync", frame[0])
            display.xdotool("keydown", "ctrl")
            display.xdotool("key", "i")
            display.xdotool("keyup", "ctrl")
            program.probe("ping")
            time.sleep(0.5)
            program.probe("ping")
            check(program.window(label="Select Source", shown=True) is None,
                  "Ctrl+I showed the device list without a library")
        program.exit_by_keys(display)


def main():
    with Display() as display:
        run(display, "scanner_nolib", {"stub": True}, expect_enabled=False)
        run(display, "scanner_lib", {}, expect_enabled=True)
    print("ok")


if __name__ == "__main__":
    main()
