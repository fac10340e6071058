"""Scanners and cameras from the main frame, against SANE's 'test' backend (a private
configuration with two devices): Ctrl+I shows the device list with both test devices,
OK opens the scan dialog, the Automatic Document Feeder with Scan writes ten images
and the panorama module loads them as one set."""
import os
import re

from lvgui import Display, Program, check, wait_for


def centre(rect):
    return str(rect[0] + rect[2] // 2), str(rect[1] + rect[3] // 2)


def window_with_item(program, item):
    return next((w for w in program.windows() if item in w.get("items", [])), None)


def main():
    with Display() as display, Program("scanner") as program:
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n')
        sane = os.path.join(program.dir, "sane")
        os.makedirs(sane)
        with open(os.path.join(sane, "dll.conf"), "w") as f:
            f.write("test\n")
        with open(os.path.join(sane, "test.conf"), "w") as f:
            f.write("number_of_devices 2\n")
        temp = os.path.join(program.dir, "tmp")
        os.makedirs(temp)
        program.start(display, env={"SANE_CONFIG_DIR": sane, "TMPDIR": temp})
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        frame = program.x_window(display, "^Lumivex$")
        display.xdotool("windowfocus", "--sync", frame[0])
        # Ctrl held until the key is handled: the frame reads the modifiers from the
        # keyboard's state when it takes the key.
        display.xdotool("keydown", "ctrl")
        display.xdotool("key", "i")
        wait_for(lambda: program.window(label="Select Source", shown=True), what="the device list")
        display.xdotool("keyup", "ctrl")

        wait_for(lambda: program.window(label="Select Source", shown=True), what="the device list")
        devices = wait_for(lambda: window_with_item(program, "Noname frontend-tester (test:0)"), what="the devices")
        check(devices["items"] == ["Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"],
              "devices listed: %s" % devices["items"])
        check(devices["selection"] == 0, "the default source is not preselected: %s" % devices)
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Select Source$")[0])
        display.key("Return")

        wait_for(lambda: program.window(label="Scan", shown=True, type="TwainScanDialog"), what="the scan dialog")
        source = wait_for(lambda: window_with_item(program, "Automatic Document Feeder"), what="the source choice")
        # A scroll over the choice takes its next item, as the user's wheel does.
        display.xdotool("mousemove", "--sync", *centre(source["rect"]))
        display.xdotool("click", "5")
        wait_for(lambda: window_with_item(program, "Automatic Document Feeder")["selection"] == 1,
                 what="the feeder to be chosen")
        scan = program.window(label="Scan", type="wxButton")
        display.xdotool("mousemove", "--sync", *centre(scan["rect"]))
        display.xdotool("click", "1")

        folder = os.path.join(temp, "Lumivex-%d" % os.getuid(), "Lumivex")
        trace = program.path("trace_Lumivex.txt")

        def loaded():
            text = open(trace, errors="replace").read() if os.path.exists(trace) else ""
            return re.findall(r"(\d+)\. Load image (.*)", text)
        lines = wait_for(lambda: len(loaded()) >= 10 and loaded(), timeout=60, what="the module to load the images")
        expected = [(str(i), os.path.join(folder, "$$$Twain%02d.bmp" % (i + 1))) for i in range(10)]
        check(lines[:10] == expected, "loaded: %s" % lines)
        check(sorted(os.listdir(folder)) == ["$$$Twain%02d.bmp" % i for i in range(1, 11)],
              "files: %s" % os.listdir(folder))
        # The keyboard is back with the frame once the scan dialog has closed, wherever the
        # pointer is.
        display.xdotool("mousemove", "--sync", "5", "5")
        display.key("alt+x")
        check(program.wait(15) == 0, "Alt+X after the scan dialog: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
