"""The image dialog walked by typing folder paths into its file box, as a user who knows
where the photos are would (Ctrl+N, a path, Return or the button):

- a folder of photos reached by its typed path offers its set and counts its images; an
  empty one shows no information at all (no "Can't get info image /path/empty/");
- Open with a folder path in the box goes there and the dialog stays;
- a photo clicked while ".." is still highlighted (the control then empties the box) is
  what Open takes: the set that starts there is offered, a second Open loads it;
- Save with a folder path in the box goes there too, and writes no hidden ".qxr"
  panorama or page into it; a name typed then is saved there."""
import os
import time

from PIL import Image

from lvgui import Display, Program, check, image_dialog_file_box, wait_for
from lvgui import image_dialog_file_list as file_list

PHOTOS = ["IMG_0001.jpg", "IMG_0002.JPG", "IMG_0003.Jpg"]


def info(program):
    return program.window(id=1188)["label"]


def box_value(program):
    return (image_dialog_file_box(program) or {}).get("value")


def click_at(display, rect, x_offset=None):
    # Without --sync: the pointer may be there already, where a synced move waits long.
    x, y, w, h = rect
    display.xdotool("mousemove", str(x + (w // 2 if x_offset is None else x_offset)), str(y + h // 2))
    display.xdotool("sleep", "0.15")
    display.xdotool("click", "1")


def type_into_box(display, program, text, then=None):
    """Replaces the box's text; then presses Return or clicks the button with id then."""
    click_at(display, image_dialog_file_box(program)["rect"])
    display.key("ctrl+a", "BackSpace")
    display.xdotool("type", "--delay", "5", text)
    wait_for(lambda: box_value(program) == text, what="%r typed (%r)" % (text, box_value(program)))
    if then is None:
        display.key("Return")
    else:
        click_at(display, program.window(id=then, shown=True)["rect"])


def listed_folder(program, folder):
    """The folder the control shows (its path label), without a closing separator."""
    return wait_for(lambda: any(w.get("label", "").rstrip("/") == folder.rstrip("/") and w.get("shown")
                                for w in program.windows() if w.get("class") == "wxStaticText"),
                    what="the folder %s shown" % folder)


def main():
    with Display() as display, Program("image_dialog_typed") as program:
        root = os.path.join(program.dir, "photos")
        shots, empty, out = (os.path.join(root, name) for name in ("shots", "empty", "out"))
        for folder in (shots, empty, out):
            os.makedirs(folder)
        for n, name in enumerate(PHOTOS):
            Image.new("RGB", (160, 120), (40 * n, 90, 160)).save(os.path.join(shots, name))
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n"AutoStitch"=dword:00000000\n'
                            '"AutoPreview"=dword:00000000\n"SaveFormat"=dword:00000000\n"SaveHTML"=dword:00000001\n')
        program.start(display)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the frame")
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("ctrl+n")
        wait_for(lambda: program.window(id=110, shown=True), what="dialog 110 after Ctrl+N")

        # A typed folder path and Return: the control goes there, the box offers the set.
        type_into_box(display, program, shots + "/")
        wait_for(lambda: box_value(program) == "IMG_0001#3.jpg", what="the set offered (%r)" % box_value(program))
        wait_for(lambda: info(program) == "160x120x24 Images: 3", what="three images (%r)" % info(program))

        # An empty folder: nothing to tell.
        type_into_box(display, program, empty + "/")
        wait_for(lambda: file_list(program)["items"] == [".."], what="the empty folder listed")
        wait_for(lambda: box_value(program) == "", what="an empty box (%r)" % box_value(program))
        wait_for(lambda: info(program) == "", what="no information for an empty folder (%r)" % info(program))
        check(program.window(id=1187)["shown"] and not program.window(id=1186)["shown"], "no preview")

        # Open with a folder path in the box goes there; the dialog stays.
        type_into_box(display, program, shots, then=1)
        wait_for(lambda: "IMG_0002.JPG" in file_list(program)["items"], what="the photos listed")
        wait_for(lambda: box_value(program) == "IMG_0001#3.jpg", what="the set offered (%r)" % box_value(program))
        check(program.window(id=110, shown=True) is not None, "Open on a folder keeps the dialog")

        # A photo clicked beside the highlighted "..": Open offers the set from there, a
        # second Open loads it.
        listing = file_list(program)
        time.sleep(0.6)
        click_at(display, listing["rects"][listing["items"].index("IMG_0002.JPG")], x_offset=30)
        wait_for(lambda: listing["items"].index("IMG_0002.JPG") in file_list(program)["selected"],
                 what="the photo selected")
        wait_for(lambda: info(program) == "160x120x24", what="the photo's information (%r)" % info(program))
        click_at(display, program.window(id=1, shown=True)["rect"])
        wait_for(lambda: box_value(program) == "IMG_0002#2.JPG", what="the set from the photo (%r)" % box_value(program))
        click_at(display, program.window(id=1, shown=True)["rect"])
        wait_for(lambda: not program.window(id=110, shown=True), what="the second Open to close the dialog")
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view of the set")

        # Save with a folder path in the box: the control goes there, nothing is written.
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("ctrl+s")
        wait_for(lambda: program.window(id=110, shown=True, label="Save"), what="dialog 110 in save mode")
        type_into_box(display, program, out + "/", then=1)
        listed_folder(program, out)
        wait_for(lambda: box_value(program) == "", what="the box emptied for a name (%r)" % box_value(program))
        time.sleep(0.5)
        check(program.window(id=110, shown=True) is not None, "Save on a folder keeps the dialog")
        check(os.listdir(out) == [], "nothing written into the folder: %s" % os.listdir(out))
        type_into_box(display, program, "room", then=1)
        wait_for(lambda: not program.window(id=110, shown=True), what="the save under the typed name")
        wait_for(lambda: os.path.isdir(os.path.join(out, "room.qxr")), what="room.qxr written")
        panes = lambda: program.window(id=4000)["panes"]
        wait_for(lambda: "Saved room.qxr, room.html" in panes(), what="the files written named (%s)" % panes())
        check(not [f for f in os.listdir(out) if f.startswith(".")], "no hidden outputs: %s" % os.listdir(out))
        program.exit_by_keys(display)
    print("ok")


if __name__ == "__main__":
    main()
