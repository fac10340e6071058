"""The image dialog (Ctrl+N) walking through folders as a user would, with a folder of
photos named IMG_0001.jpg ... IMG_0012.JPG (both cases), an empty folder and two
stitched panoramas (.qxr folders, one stored turned by 90 degrees):

- the file list holds every photo of the folder whatever the case of its extension, and
  the type choice shows the filter's own text;
- a folder item chosen, and a folder entered, start the sequence search: the file box
  offers the numbered set name and the information line counts its images (no "Can't
  get info");
- an empty folder shows no information and no preview; a long failure line leaves the
  file pane and the type choice their widths;
- a panorama folder lists its image as one panorama with the rotation it was stored
  with (none: upright); the slider scrolls along its strip;
- "Reverse" shows only for two images or more, the hand cursor only over a preview."""
import os
import struct
import time

from PIL import Image

from lvgui import Display, Program, check, crop, image_dialog_file_box, mean_difference, wait_for
from lvgui import image_dialog_file_list as file_list, image_dialog_type_choice as type_choice

PHOTOS = ["IMG_%04d.%s" % (n, "jpg" if n <= 6 else "JPG") for n in range(1, 13)]


def record(tag, payload):
    return bytes([len(tag)]) + tag.encode() + struct.pack("<i", len(payload)) + payload


def make_panorama(folder, image_size, rotate=None):
    """A .qxr folder whose "main.xql" names one panorama image, a colour ramp from left to
    right (so that a scrolled view differs from the start)."""
    os.mkdir(folder)
    width, height = image_size
    ramp = Image.new("RGB", image_size)
    ramp.putdata([(255 * x // width, 60, 255 - 255 * x // width) for y in range(height) for x in range(width)])
    ramp.save(os.path.join(folder, "panorama.jpg"))
    stream = record("MAPNAME", bytes([len("panorama.jpg")]) + b"panorama.jpg")
    if rotate is not None:
        stream = record("ROTATE", struct.pack("<f", rotate)) + stream
    with open(os.path.join(folder, "main.xql"), "wb") as out:
        out.write(stream)


def info(program):
    return program.window(id=1188)["label"]


def shown(program, id):
    window = program.window(id=id)
    return bool(window and window["shown"])


def click_item(display, program, name, double=False):
    listing = wait_for(lambda: file_list(program), what="the file list")
    check(name in listing["items"], "%s listed in %s" % (name, listing["items"]))
    x, y, w, h = listing["rects"][listing["items"].index(name)]
    # Apart from an earlier click by more than the double-click time; a synced move to
    # where the pointer is already (a folder chosen, then entered) waits for long.
    time.sleep(0.6)
    display.xdotool("mousemove", str(x + 30), str(y + h // 2))
    time.sleep(0.15)
    display.xdotool("click", "--repeat", "2" if double else "1", "--delay", "80", "1")


def enter_folder(display, program, name, expect):
    """Double-clicks the folder item name; the list then shows the item expect."""
    click_item(display, program, name, double=True)
    wait_for(lambda: expect in (file_list(program) or {}).get("items", []), what="the folder %s entered" % name)


def main():
    with Display() as display, Program("image_dialog_folders") as program:
        root = os.path.join(program.dir, "photos")
        shots = os.path.join(root, "shots")
        os.makedirs(shots)
        os.mkdir(os.path.join(root, "empty"))
        for n, name in enumerate(PHOTOS):
            Image.new("RGB", (160, 120), (20 * n, 90, 160)).save(os.path.join(shots, name))
        make_panorama(os.path.join(root, "ring.qxr"), (1600, 200))
        make_panorama(os.path.join(root, "turned.qxr"), (200, 1600), rotate=90.0)
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n"AutoStitch"=dword:00000000\n'
                            '"AutoPreview"=dword:00000000\n[Recent File List]\n"File1"="%s"\n'
                            % os.path.join(shots, "IMG_0001.jpg"))
        program.start(display)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the frame")
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("ctrl+n")
        dialog = wait_for(lambda: program.window(id=110, shown=True), what="dialog 110 after Ctrl+N")

        # Every photo is listed, lower- and upper-case extensions alike; the type choice
        # keeps the filter's text.
        listing = wait_for(lambda: file_list(program), what="the file list")
        check(sorted(listing["items"][1:]) == sorted(PHOTOS), "the list: %s" % listing["items"])
        choice = type_choice(program)
        check(choice["items"] == ["JPEG Format (*.jpg)"] and choice["selection"] == 0, "the type choice: %s" % choice)
        pane_width = program.window(id=1120)["rect"][2]
        choice_width = choice["rect"][2]
        check(pane_width >= 420, "the file pane's width: %d" % pane_width)
        check(info(program) == "160x120x24", "one photo chosen: %r" % info(program))
        check(program.window(id=1186)["cursor"] == "hand", "the hand over a preview: %s" % program.window(id=1186))
        check(not shown(program, 1190), "no Reverse for one image")

        # Up to the parent: a folder item chosen offers the set it holds.
        enter_folder(display, program, "..", "shots")
        click_item(display, program, "shots")
        wait_for(lambda: image_dialog_file_box(program)["value"] == "shots/IMG_0001#12.jpg",
                 what="the set of the chosen folder (%r)" % image_dialog_file_box(program)["value"])
        wait_for(lambda: info(program) == "160x120x24 Images: 12", what="twelve images (%r)" % info(program))
        check(shown(program, 1190), "Reverse for twelve images")

        # Into the folder: the sequence search on its first photo.
        enter_folder(display, program, "shots", "IMG_0001.jpg")
        wait_for(lambda: image_dialog_file_box(program)["value"] == "IMG_0001#12.jpg",
                 what="the set name in the box (%r)" % image_dialog_file_box(program)["value"])
        wait_for(lambda: info(program) == "160x120x24 Images: 12", what="the set's information (%r)" % info(program))
        check(shown(program, 1186) and not shown(program, 1187), "the preview shows the set")

        # An empty folder: nothing to tell, no preview, no Reverse.
        enter_folder(display, program, "..", "empty")
        enter_folder(display, program, "empty", "..")
        wait_for(lambda: file_list(program)["items"] == [".."], what="nothing listed in the empty folder")
        wait_for(lambda: image_dialog_file_box(program)["value"] == "", what="an empty box in an empty folder")
        wait_for(lambda: info(program) == "", what="no information for an empty folder (%r)" % info(program))
        check(shown(program, 1187) and not shown(program, 1186), "no preview for an empty folder")
        check(not shown(program, 1190), "no Reverse without images")
        check(program.window(id=1186).get("cursor") == "arrow", "no hand without an image to tell of")

        # A name that cannot be read: the long failure line keeps to its column.
        box = image_dialog_file_box(program)
        x, y, w, h = box["rect"]
        display.xdotool("mousemove", "--sync", str(x + 10), str(y + h // 2))
        display.xdotool("click", "1")
        display.xdotool("type", "--delay", "5", "a_photo_with_a_rather_long_name_that_is_not_there.jpg")
        wait_for(lambda: info(program).startswith("Can't get info image "), what="the failure line (%r)" % info(program))
        time.sleep(0.3)
        check(program.window(id=1120)["rect"][2] == pane_width,
              "the file pane keeps its width: %d, was %d" % (program.window(id=1120)["rect"][2], pane_width))
        check(type_choice(program)["rect"][2] == choice_width, "the type choice keeps its width")
        check(program.window(id=1188)["rect"][2] <= 230, "the line keeps to the column: %s" % program.window(id=1188))
        display.key("ctrl+a", "BackSpace")

        # Panoramas: stored turned, then upright; a panorama is no set to reverse.
        enter_folder(display, program, "..", "ring.qxr")
        click_item(display, program, "turned.qxr")
        wait_for(lambda: info(program) == "Panorama 200x1600x24", what="the turned panorama (%r)" % info(program))
        check(program.window(id=1189)["label"] == "Rotate 90", "stored turned: %r" % program.window(id=1189)["label"])
        click_item(display, program, "ring.qxr")
        wait_for(lambda: info(program) == "Panorama 1600x200x24", what="the panorama (%r)" % info(program))
        check(program.window(id=1189)["label"] == "Rotate", "stored upright: %r" % program.window(id=1189)["label"])
        check(not shown(program, 1190), "no Reverse for a panorama")
        slider = program.window(id=1001)
        # 1600 x 200: the integer part of 8 x 4/3, plus one, views of 64 units.
        check(slider["shown"] and slider["range"] == [0, 10 * 64], "the strip's slider: %s" % slider)

        # The slider scrolls along the strip.
        preview = program.window(id=1186)
        at_start = crop(display.screenshot(os.path.join(program.dir, "start.png")), preview["rect"])
        x, y, w, h = slider["rect"]
        display.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
        display.xdotool("click", "1")
        display.key("End")
        wait_for(lambda: program.window(id=1001)["value"] == 640, what="the slider at the end")
        time.sleep(0.3)
        at_end = crop(display.screenshot(os.path.join(program.dir, "end.png")), preview["rect"])
        check(mean_difference(at_start, at_end) > 40, "the view moved along the strip: %.1f" %
              mean_difference(at_start, at_end))
        # The end of the ramp is red, its start blue.
        r, g, b = at_end.getpixel((at_end.width // 2, at_end.height // 2))
        check(r > b, "the strip's end in view: %s" % ((r, g, b),))

        focus = program.x_window(display, "^Open$")[-1]
        display.xdotool("windowfocus", "--sync", focus)
        display.key("Escape")
        wait_for(lambda: not program.window(id=110, shown=True), what="the dialog to close")
        program.exit_by_keys(display)
    print("ok")


if __name__ == "__main__":
    main()
