"""Keys pressed for real reach the frame and the panorama module after modal dialogs have
closed, with the pointer away from the frame (no window manager runs, so only the
program itself gives the keyboard back to its frame): Ctrl+N opens the image dialog on
the folder of a generated ring, "IMG_0001#12.jpg" in its file box and Return (OK) load
the twelve images; Space right after starts the stitching and Escape stops it; F3 shows
"Panorama Info"; after its OK, F9 opens "Options" and Escape there closes it (modeless);
Alt+X then ends the program with status 0."""
import os
import re
import subprocess

from lvgui import Display, Program, check, image_dialog_file_box, wait_for

SOURCE = os.environ.get("LV_SOURCE_DIR", "")
OUTSIDE = ("5", "5")  # a screen corner the frame never covers


def centre(rect):
    return str(rect[0] + rect[2] // 2), str(rect[1] + rect[3] // 2)


def stitch_button(program):
    return next(tool for window in program.windows() for tool in window.get("tools", []) if tool["id"] == 33019)


def main():
    with Display() as display, Program("keys_after_dialogs") as program:
        ring = os.path.join(program.dir, "ring")
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tools/ringgen/ringgen.py"), "--count", "12",
                        "--width", "160", "--height", "120", "--seed", "3", ring], check=True, capture_output=True)
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n"AutoStitch"=dword:00000000\n'
                            '"AutoPreview"=dword:00000000\n[Recent File List]\n"File1"="%s"\n'
                            % os.path.join(ring, "IMG_0001.jpg"))
        program.start(display)
        frame = program.x_window(display, "^Lumivex$")[-1]
        frame_rect = wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the frame")["rect"]
        check(not (frame_rect[0] <= 5 < frame_rect[0] + frame_rect[2] and frame_rect[1] <= 5 < frame_rect[1] + frame_rect[3]),
              "the frame covers the corner the pointer waits in: %s" % frame_rect)
        display.xdotool("windowfocus", "--sync", frame)
        display.key("ctrl+n")
        wait_for(lambda: program.window(id=110, shown=True), what="dialog 110 after Ctrl+N")
        box = wait_for(lambda: image_dialog_file_box(program), what="the file box")
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Open$")[-1])
        display.xdotool("mousemove", "--sync", *centre(box["rect"]))
        display.xdotool("click", "1")
        display.xdotool("key", "ctrl+a")
        display.xdotool("type", "IMG_0001#12.jpg")
        wait_for(lambda: (image_dialog_file_box(program) or {}).get("value") == "IMG_0001#12.jpg", what="the name typed")
        display.xdotool("mousemove", "--sync", *OUTSIDE)
        traced = len(program.trace_lines())
        display.key("Return")
        wait_for(lambda: not program.window(id=110, shown=True), what="the dialog to close on OK")

        def since(pattern):
            return [l for l in program.trace_lines()[traced:] if re.search(pattern, l)]
        # Space at once, while the images may still be loading.
        display.key("space")
        wait_for(lambda: since(r"CQXRmain::button 33019"), what="Space to reach the module")
        wait_for(lambda: len(since(r"\d+\. Load image .*IMG_00\d\d\.jpg")) == 12, timeout=60, what="twelve images")
        wait_for(lambda: since(r"OnStitching"), what="the stitching to start")
        wait_for(lambda: stitch_button(program)["pressed"], what="the Stitch button pressed while stitching")
        display.key("Escape")
        wait_for(lambda: not stitch_button(program)["pressed"], what="Escape to stop the stitching")

        display.key("F3")
        wait_for(lambda: since(r"OnInfo"), what="F3 to reach the module")
        box = wait_for(lambda: display.windows_named("^Panorama Info$"), what="the info box")
        display.xdotool("windowfocus", "--sync", box[-1])
        display.key("Return")
        wait_for(lambda: not display.windows_named("^Panorama Info$"), what="the info box to close")

        display.key("F9")
        wait_for(lambda: program.window(label="Options", shown=True), what="F9 to open Options")
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Options$")[-1])
        display.key("Escape")
        wait_for(lambda: not program.window(label="Options", shown=True), what="Escape to close Options")

        display.key("alt+x")
        check(program.wait(15) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
