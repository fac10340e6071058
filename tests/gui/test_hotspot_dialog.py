"""Hotspots in the program's window: Insert over a loaded set opens the hotspot dialog
184 with every control and the default picture in its preview; a click on the preview
opens the image dialog 110 on that picture with the link's name in its hint: Cancel there
keeps the picture, a picture chosen there shows in the preview; Return (OK) closes 184 and
a click in the view places the link with that picture, so the next Insert offers "Hotspot 2"; Escape
(Cancel) closes it; the frame's Undo (Ctrl+Z) takes the placing back, so Insert offers
"Hotspot 1" again. A transparency that is no number stops OK with one "Please enter a
number." box, and the dialog stays open."""
import time
import os


from PIL import Image

from hotspots import insert, start_on_pair
from lvgui import Display, Program, check, crop, image_dialog_file_box, wait_for, wait_for_settled_frames

CONTROLS = {  # id: label ("" when the control shows none)
    1197: None, 1198: None, 1131: None, 1023: None, 1207: None,
    1175: "<", 1176: ">", 1203: "Transparency",
    1201: "Image", 1200: "Solid", 1202: "Wire",
    1: "OK", 2: "Cancel", 7: "Delete",
}
SPOT_CENTRE = (220, 30, 20)
# The picture chosen in the image dialog: a colour neither the set nor the spot has.
CHOSEN = (30, 200, 60)


def dialog_shown(program):
    return program.window(id=184, shown=True)


def controls_of(windows, dialog_index):
    return {w["id"]: w for w in windows if w.get("parent") == dialog_index}


def near(pixel, colour, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def click(display, window):
    x, y, w, h = window["rect"]
    display.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
    display.xdotool("click", "1")


def preview_centre(display, program, rect, name):
    x, y, w, h = rect
    shot = display.screenshot(os.path.join(program.dir, name + ".png"))
    return crop(shot, (x + w // 2 - 1, y + h // 2 - 1, 3, 3)).getpixel((1, 1))


def control_in(program, dialog_id, control_id):
    """The shown control control_id of the shown dialog dialog_id (184 and 110 share ids)."""
    windows = program.windows()
    index = next(i for i, w in enumerate(windows) if w.get("id") == dialog_id and w.get("shown"))
    found = controls_of(windows, index).get(control_id)
    check(found is not None and found.get("shown"), "dialog %d shows no control %d" % (dialog_id, control_id))
    return found


def open_picture_choice(display, program, preview):
    """A click on the preview of an IMAGE link: the image dialog 110 once it shows."""
    click(display, preview)
    return wait_for(lambda: program.window(id=110, shown=True), what="dialog 110 after a click on the preview")


def choose_picture(display, program, preview, picture):
    """In dialog 110 over 184: Cancel keeps the picture; a picture typed into its file box
    and Open makes it the preview's."""
    dialog = open_picture_choice(display, program, preview)
    check(dialog["label"] == "Open", "the image dialog's caption: %r" % dialog["label"])
    hint = program.window(id=1195, shown=True)
    check(hint and hint["label"] == "Hotspot 1 Image Selection\n",
          "the hint names the link and its URL: %r" % (hint or {}).get("label"))
    box = wait_for(lambda: image_dialog_file_box(program), what="the file box")
    check(box.get("value") == "Spot12.tga", "it starts at the link's picture: %r" % box.get("value"))
    click(display, control_in(program, 110, 2))
    wait_for(lambda: not program.window(id=110, shown=True), what="Cancel to close dialog 110")
    # The preview is drawn again once the closed dialog no longer covers it.
    wait_for(lambda: near(preview_centre(display, program, preview["rect"], "cancelled"), SPOT_CENTRE),
             what="the default spot in the preview after Cancel in the image dialog")

    open_picture_choice(display, program, preview)
    box = wait_for(lambda: image_dialog_file_box(program), what="the file box")
    click(display, box)
    display.key("ctrl+a")
    display.xdotool("type", "--delay", "5", picture)
    wait_for(lambda: (image_dialog_file_box(program) or {}).get("value") == picture, what="the typed name")
    click(display, control_in(program, 110, 1))
    wait_for(lambda: not program.window(id=110, shown=True), what="Open to close dialog 110")
    wait_for(lambda: near(preview_centre(display, program, preview["rect"], "chosen"), CHOSEN),
             what="the chosen picture in the preview")


def boxes(display, main_window):
    """The visible windows captioned like the frame, the frame left out: the message boxes."""
    return [w for w in display.windows_named("^Lumivex$") if w != main_window]


def check_one_number_box(display, program, main_window):
    """Letters in the transparency and OK: one box, then the dialog again."""
    edit = control_in(program, 184, 1023)
    click(display, edit)
    display.key("ctrl+a")
    display.xdotool("type", "abc")
    display.key("Return")
    box = wait_for(lambda: boxes(display, main_window), what="the box for a transparency that is no number")[-1]
    display.xdotool("windowfocus", "--sync", box)
    display.key("Return")
    wait_for(lambda: not boxes(display, main_window), what="the box to close")
    time.sleep(1.0)  # a second box would show by now
    check(not boxes(display, main_window), "a second box followed the first")
    check(dialog_shown(program), "the dialog closed although its transparency is no number")
    display.xdotool("windowfocus", "--sync", program.x_window(display, "^Hotspot 1$")[-1])


def main():
    # A still scene, whose frames settle, so the placed link's picture can be looked for.
    with Display() as display, Program("hotspot_dialog", config="auto play mode = 0\n") as program:
        view = start_on_pair(display, program)
        picture = os.path.join(program.dir, "chosen.jpg")
        Image.new("RGB", (64, 64), CHOSEN).save(picture, quality=95)
        main_window = program.x_window(display, "^Lumivex$")[-1]

        dialog = insert(program, display, main_window)
        check(dialog["label"] == "Hotspot 1", "the caption is the link's name: %r" % dialog["label"])
        windows = program.windows()
        index = next(i for i, w in enumerate(windows) if w.get("id") == 184 and w.get("shown"))
        found = controls_of(windows, index)
        for cid, label in CONTROLS.items():
            check(cid in found, "dialog 184 has no control %d" % cid)
            if label is not None:
                check(found[cid]["label"] == label, "control %d reads %r" % (cid, found[cid]["label"]))
        check(found[1198].get("items") == ["", " _self", " _blank", " _parent", " _top"],
              "the targets offered: %r" % found[1198].get("items"))
        check(len(found[1197].get("items", [])) == 2, "the URLs offered: %r" % found[1197].get("items"))
        check(found[1023].get("value") == "0", "the transparency shown: %r" % found[1023].get("value"))
        x, y, w, h = found[1207]["rect"]
        shot = display.screenshot(os.path.join(program.dir, "dialog.png"))
        centre = crop(shot, (x + w // 2 - 1, y + h // 2 - 1, 3, 3)).getpixel((1, 1))
        check(near(centre, SPOT_CENTRE), "the preview's centre shows the default spot: %r" % (centre,))
        choose_picture(display, program, found[1207], picture)

        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Hotspot 1$")[-1])
        display.key("Return")
        wait_for(lambda: not dialog_shown(program), what="the dialog to close on Return")
        # After OK the new link waits for the click that places it; it shows the picture.
        display.press_move_release(view["rect"][0] + view["rect"][2] // 2, view["rect"][1] + view["rect"][3] // 2)
        wait_for_settled_frames(program)
        shot = crop(display.screenshot(os.path.join(program.dir, "placed.png")), view["rect"])
        chosen = sum(1 for p in shot.getdata() if near(p, CHOSEN, 40))
        check(chosen > 50, "the placed link shows the chosen picture: %d pixels" % chosen)
        dialog = insert(program, display, main_window)
        check(dialog["label"] == "Hotspot 2", "OK did not keep the link: %r" % dialog["label"])
        display.key("Escape")
        wait_for(lambda: not dialog_shown(program), what="the dialog to close")
        # Ctrl+Z: the placed link was recorded as added; one step back it is gone.
        display.xdotool("windowfocus", "--sync", main_window)
        display.key("ctrl+z")
        # (Insert, pressed after it, comes to the frame after it too.)
        dialog = insert(program, display, main_window)
        check(dialog["label"] == "Hotspot 1", "after one undo step the next link is %r" % dialog["label"])
        check_one_number_box(display, program, main_window)
        display.key("Escape")
        wait_for(lambda: not dialog_shown(program), what="the dialog to close")
        display.xdotool("windowfocus", "--sync", main_window)
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
