"""The image dialog in the program's window: Ctrl+N opens dialog 110 on the folder of the
last recent file, IMG_0012 of a numbered series; OK offers the whole series in the file
box ("IMG_0012#9.JPG") and a second OK loads its nine images. F3 then shows "Panorama
Info" with the set's count; F9 opens "Options", whose OK writes the pages' values to the
settings and closes it; Alt+X ends the program."""
import os
import re

from PIL import Image

from lvgui import Display, Program, image_dialog_file_box, check, wait_for


def focus(display, pattern):
    found = wait_for(lambda: display.windows_named(pattern), what="a window named %s" % pattern)
    display.xdotool("windowfocus", "--sync", found[-1])
    return found[-1]


def main():
    with Display() as display, Program("image_dialog") as program:
        folder = os.path.join(program.dir, "seq")
        os.mkdir(folder)
        for n in range(12, 21):
            Image.new("RGB", (160, 120), (40 + 10 * n, 90, 160)).save(os.path.join(folder, "IMG_%04d.JPG" % n))
        first = os.path.join(folder, "IMG_0012.JPG")
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n"AutoStitch"=dword:00000000\n'
                            '"AutoPreview"=dword:00000000\n[Recent File List]\n"File1"="%s"\n' % first)
        program.start(display)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the frame")
        focus(display, "^Lumivex$")
        display.key("ctrl+n")
        wait_for(lambda: program.window(id=110, shown=True), what="dialog 110 after Ctrl+N")
        check(program.window(id=110, shown=True)["label"] == "Open", "the dialog's caption")
        box = wait_for(lambda: image_dialog_file_box(program), what="the file box")
        check(box.get("value") == "IMG_0012.JPG", "the file box starts with %r" % box.get("value"))
        check(program.window(id=1188)["label"] == "160x120x24", "the information: %r" % program.window(id=1188)["label"])
        focus(display, "^Open$")
        display.key("Return")
        wait_for(lambda: (image_dialog_file_box(program) or {}).get("value") == "IMG_0012#9.JPG", what="the numbered set name")
        display.key("Return")
        wait_for(lambda: not program.window(id=110, shown=True), what="the dialog to close")
        loaded = lambda: [l for l in program.trace_lines() if re.search(r"\d+\. Load image .*IMG_00\d\d\.JPG", l)]
        wait_for(lambda: len(loaded()) == 9, what="nine images loaded (%d)" % len(loaded()))
        stored = program.read_profile()
        check("IMG_0012#9.JPG" in stored, "the set name is kept as the last one")
        wait_for(lambda: program.presents() >= 1, what="a frame of the set")

        # The keys go on reaching the frame once the modal dialog has closed (its Ctrl was
        # let go while the dialog ran).
        display.key("F3")
        focus(display, "^Panorama Info$")
        wait_for(lambda: any("Images number" in l and ":  9" in l for l in program.trace_lines()),
                 what="the info box's lines in the trace")
        display.key("Return")
        # F9 goes to the frame once the box has gone (a loaded machine may take a while)
        # and the program has given the keyboard back to its frame: a key pressed before
        # that would go nowhere.
        wait_for(lambda: not display.windows_named("^Panorama Info$"), what="the info box to close")
        frame = program.x_window(display, "^Lumivex$")[-1]
        wait_for(lambda: display.xdotool("getwindowfocus").strip() == frame,
                 what="the frame to take the keyboard back")

        display.key("F9")
        sheet = wait_for(lambda: program.window(label="Options", shown=True), what="the Options sheet after F9")
        check(program.window(id=1023, shown=True).get("value") == "380", "Save Panel shows the panel width")
        display.xdotool("windowactivate", "--sync", focus(display, "^Options$"))
        ok = program.window(id=1, label="OK", shown=True)
        x, y, w, h = ok["rect"]
        display.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
        display.xdotool("click", "1")
        wait_for(lambda: not program.window(label="Options", shown=True), what="OK to close the sheet")
        stored = program.read_profile()
        check(re.search(r'"ActivePage"=dword:0+\b', stored) is not None, "OK remembers the page: %s" % stored)
        check('"InitialPosX"' in stored and '"SaveFormat"' in stored, "OK writes the settings")
        display.key("alt+x")
        check(program.wait(15) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
