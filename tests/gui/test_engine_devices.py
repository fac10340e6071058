"""The full-screen device of an engine with a second interface: the frame's end keeps the
name the engine reports under "FullScreen" "Device"; the next start selects that device
before the engine is created; a saved name the engine does not know is asked for, leaves
the engine's own choice, and is replaced by the engine's device at the end."""
import os
import re

from lvgui import DEVICE_ENGINE, Display, Program, check, wait_for
from test_documents import exit_program

CONFIG = "intro show = 0\nauto play mode = 0\n"


def saved_device(program):
    # Section names match whatever their letter case: "Fullscreen" and "FullScreen" are one.
    section = None
    for line in program.read_profile().splitlines():
        if line.startswith("["):
            section = line.strip("[]").lower()
        elif section == "fullscreen":
            found = re.match(r'"Device"="([^"]*)"', line)
            if found:
                return found.group(1)
    return None


def selections(log):
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [line.strip() for line in f]


def run_once(program, display, log):
    program.start(display, env={"LV_APPTEST_ENGINE_LOG": log})
    wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
    exit_program(program)


def main():
    check(DEVICE_ENGINE != "", "no stand-in engine with a second interface")
    with Display() as display, Program("engine_devices", config=CONFIG, engines=(DEVICE_ENGINE,)) as program:
        log = program.path("engine.log")
        run_once(program, display, log)
        check(selections(log) == [], "a device selected with none saved: %r" % selections(log))
        check(saved_device(program) == "Stand-in Card", "the profile keeps the device %r" % saved_device(program))

        run_once(program, display, log)
        check(selections(log) == ["select Stand-in Card"], "the saved device was not selected: %r" % selections(log))

        text = program.read_profile().replace('"Device"="Stand-in Card"', '"Device"="Gone Card"')
        program.set_profile(text)
        run_once(program, display, log)
        check(selections(log)[-1:] == ["select Gone Card"], "the unknown device was not asked for: %r" % selections(log))
        check(saved_device(program) == "Stand-in Card", "after an unknown device the profile keeps %r"
              % saved_device(program))
    print("ok")


if __name__ == "__main__":
    main()
