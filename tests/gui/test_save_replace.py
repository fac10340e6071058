"""Saving never replaces unasked. Ctrl+S over a loaded pair opens the image dialog in
save mode on "pair.qxr"; a type change gives the name the type's extension ("pair.mov",
and back). The user then types "room.mov" with the QXR type chosen, where a movie and a
page of that name exist already: the save asks about exactly those two files; No keeps
the dialog open and both files as they were; Yes writes the movie and the page (and no
panorama folder), and the status line names the files written."""
import os
import subprocess

from PIL import Image

from lvgui import Display, Program, check, image_dialog_file_box, wait_for
from lvgui import image_dialog_type_choice as type_choice


def click(display, rect):
    # Without --sync: the pointer may be there already (OK pressed twice), where a synced
    # move waits for a long time.
    x, y, w, h = rect
    display.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
    display.xdotool("sleep", "0.15")
    display.xdotool("click", "1")


def choose_type(display, program, key):
    """Opens the type choice and moves to the next (Down) or previous (Up) type."""
    click(display, type_choice(program)["rect"])
    display.xdotool("sleep", "0.5")
    display.key(key, "Return")


def listed(program):
    """The rows of the file control's list."""
    windows = program.windows()
    for w in windows:
        parent = w.get("parent", -1)
        if "rects" in w and parent >= 0 and windows[parent].get("id") == 1120:
            return w["items"]
    return []


def box_value(program):
    return (image_dialog_file_box(program) or {}).get("value")


def ask_box(display):
    return display.windows_named("^Confirm Save As$")


def main():
    with Display() as display, Program("save_replace") as program:
        folder = os.path.join(program.dir, "pair")
        os.mkdir(folder)
        for n in (1, 2):
            Image.new("RGB", (160, 120), (90 + 40 * n, 120, 200)).save(os.path.join(folder, "p%d.jpg" % n))
        movie, page = os.path.join(folder, "room.mov"), os.path.join(folder, "room.html")
        for path, text in ((movie, "an older movie"), (page, "<html>an older page</html>")):
            with open(path, "w") as out:
                out.write(text)
        program.set_profile('[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n'
                            '"Trace"=dword:00000001\n"SaveFormat"=dword:00000000\n"SaveHTML"=dword:00000001\n')
        program.start(display, os.path.join(folder, "p1#2.jpg"))
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 1, what="a frame of the set")

        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("ctrl+s")
        wait_for(lambda: program.window(id=110, shown=True), what="dialog 110 in save mode")
        wait_for(lambda: box_value(program) == "pair.qxr", what="the offered name (%r)" % box_value(program))
        choice = type_choice(program)
        check(choice["items"][0].strip().startswith("QXR File Format") and choice["selection"] == 0,
              "the QXR type chosen: %s" % choice)

        # A type change gives the name the type's extension.
        choose_type(display, program, "Down")
        wait_for(lambda: type_choice(program)["selection"] == 1, what="the QTVR type")
        wait_for(lambda: box_value(program) == "pair.mov", what="the movie's name (%r)" % box_value(program))
        # Each type lists its own files.
        wait_for(lambda: "room.mov" in listed(program), what="the movie listed (%s)" % listed(program))
        check("p1.jpg" not in listed(program), "no photo among movies: %s" % listed(program))
        choose_type(display, program, "Up")
        wait_for(lambda: type_choice(program)["selection"] == 0, what="the QXR type again")
        wait_for(lambda: box_value(program) == "pair.qxr", what="the folder's name (%r)" % box_value(program))
        check("room.mov" not in listed(program), "no movie among panoramas: %s" % listed(program))

        # "room.mov" typed with the QXR type chosen: the movie and its page exist.
        box = image_dialog_file_box(program)
        click(display, box["rect"])
        display.key("ctrl+a", "BackSpace")
        display.xdotool("type", "--delay", "20", "room.mov")
        wait_for(lambda: box_value(program) == "room.mov", what="the typed name")
        click(display, program.window(id=1, shown=True)["rect"])
        wait_for(lambda: ask_box(display), what="the question before replacing")
        asked = [l for l in program.trace_lines() if "already exists" in l or "replace" in l]
        check(any("room.mov already exists" in l for l in asked) and any("room.html already exists" in l for l in asked)
              and not any("room.qxr" in l for l in asked), "asked about the movie and the page: %s" % asked)
        display.xdotool("windowfocus", "--sync", ask_box(display)[-1])
        display.key("Return")  # the default answer: No
        wait_for(lambda: not ask_box(display), what="No to close the question")
        check(program.window(id=110, shown=True) is not None, "No keeps the dialog open")
        check(open(movie).read() == "an older movie" and open(page).read() == "<html>an older page</html>",
              "No leaves the files as they were")

        click(display, program.window(id=1, shown=True)["rect"])
        wait_for(lambda: ask_box(display), what="the question again")
        display.xdotool("windowfocus", "--sync", ask_box(display)[-1])
        display.key("alt+y")
        wait_for(lambda: not program.window(id=110, shown=True), what="Yes to close the dialog")
        wait_for(lambda: os.path.getsize(movie) > 1000, what="the movie written")
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of", "csv=p=0", movie],
                               capture_output=True, text=True)
        check(probe.returncode == 0 and "mov" in probe.stdout, "ffprobe reads the movie: %s %s" % (probe.stdout, probe.stderr))
        wait_for(lambda: "an older page" not in open(page).read(), what="the page written")
        check(not os.path.exists(os.path.join(folder, "room.qxr")), "no panorama folder besides the movie")
        panes = lambda: program.window(id=4000)["panes"]
        wait_for(lambda: "Saved room.mov, room.html" in panes(), what="the files written named (%s)" % panes())
        program.exit_by_keys(display)
    print("ok")


if __name__ == "__main__":
    main()
