"""Hotspots in the program's window: Insert over a loaded set opens the hotspot dialog
184 with every control and the default picture in its preview; Return (OK) closes it and
a click in the view places the link, so the next Insert offers "Hotspot 2"; Escape
(Cancel) closes it; the frame's Undo (Ctrl+Z) takes the placing back, so Insert offers
"Hotspot 1" again."""
import os


from hotspots import insert, start_on_pair
from lvgui import Display, Program, check, crop, wait_for

CONTROLS = {  # id: label ("" when the control shows none)
    1197: None, 1198: None, 1131: None, 1023: None, 1207: None,
    1175: "<", 1176: ">", 1203: "Transparency",
    1201: "Image", 1200: "Solid", 1202: "Wire",
    1: "OK", 2: "Cancel", 7: "Delete",
}
SPOT_CENTRE = (220, 30, 20)


def dialog_shown(program):
    return program.window(id=184, shown=True)


def controls_of(windows, dialog_index):
    return {w["id"]: w for w in windows if w.get("parent") == dialog_index}


def main():
    with Display() as display, Program("hotspot_dialog") as program:
        start_on_pair(display, program)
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
        check(all(abs(a - b) <= 8 for a, b in zip(centre, SPOT_CENTRE)),
              "the preview's centre shows the default spot: %r" % (centre,))

        display.key("Return")
        wait_for(lambda: not dialog_shown(program), what="the dialog to close on Return")
        # After OK the new link waits for the click that places it.
        view = program.window(type="ViewWindow", shown=True)
        display.press_move_release(view["rect"][0] + view["rect"][2] // 2, view["rect"][1] + view["rect"][3] // 2)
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
        display.key("Escape")
        wait_for(lambda: not dialog_shown(program), what="the dialog to close")
        display.xdotool("windowfocus", "--sync", main_window)
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
