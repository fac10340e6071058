"""The panorama module's dialogs in the chosen language: with a German language file, F9's
"Options" sheet shows its caption, its buttons and the controls of its General page in
German; Ctrl+N's image dialog shows "Rotate" in German, and a step of its spin keeps the
German word before the angle."""
import os
import re

from PIL import Image

from lvgui import Display, Program, check, wait_for

# A test language file in code page 1252: the Options sheet (its General page a dialog of
# its own inside it) and the word of the image dialog's rotation label.
LANGUAGE_FILE = (
    '{\r\nLANGUAGE {\r\n  German {\r\n'
    '    DIALOG {\r\n'
    '      "Options" = "Optionen"\r\n'
    '      "Options" {\r\n'
    '        "Cancel" = "Abbrechen"\r\n'
    '        "General Options" { "Save HTML" = "HTML speichern" }\r\n'
    '      }\r\n'
    '      "Open" { "Rotate" = "Drehen" }\r\n'
    '    }\r\n  }\r\n}\r\n}\r\n').encode("cp1252")


def centre(rect):
    return str(rect[0] + rect[2] // 2), str(rect[1] + rect[3] // 2)


def main():
    with Display() as display, Program("panorama_dialogs_language", config="auto play mode = 0\n") as program:
        with open(program.path("Lumivex.lng"), "wb") as f:
            f.write(LANGUAGE_FILE)
        folder = os.path.join(program.dir, "seq")
        os.mkdir(folder)
        for n in (1, 2):
            Image.new("RGB", (160, 120), (60 * n, 90, 160)).save(os.path.join(folder, "IMG_%04d.JPG" % n))
        program.set_profile('[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n'
                            '[Recent File List]\n"File1"="%s"\n' % os.path.join(folder, "IMG_0001.JPG"))
        program.start(display, env={"LANG": "de_DE.UTF-8"})
        frame = program.x_window(display, "^Lumivex$")[-1]
        display.xdotool("windowfocus", "--sync", frame)

        display.key("F9")
        sheet = wait_for(lambda: program.window(type="panoui::COptionsSheet", shown=True), what="the Options sheet")
        check(sheet["label"] == "Optionen", "the sheet's caption: %r" % sheet["label"])
        check(program.window(id=2, type="wxButton", shown=True)["label"] == "Abbrechen", "the sheet's Cancel")
        check(program.window(id=1155, shown=True)["label"] == "HTML speichern", "the General page's Save HTML")
        check(program.window(id=1, type="wxButton", shown=True)["label"] == "OK", "a text without a translation")
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Optionen$")[-1])
        display.key("Escape")
        wait_for(lambda: not program.window(type="panoui::COptionsSheet", shown=True), what="the sheet to close")

        display.xdotool("windowfocus", "--sync", frame)
        display.key("ctrl+n")
        wait_for(lambda: program.window(id=110, shown=True), what="dialog 110 after Ctrl+N")
        label = wait_for(lambda: program.window(id=1189, shown=True), what="the rotation label")
        check(label["label"] == "Drehen", "the rotation label: %r" % label["label"])
        spin = program.window(id=1167, shown=True)
        x, y, w, h = spin["rect"]
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Open$")[-1])
        display.xdotool("mousemove", "--sync", str(x + w - 4), str(y + h // 2))
        display.xdotool("click", "1")
        wait_for(lambda: re.fullmatch(r"Drehen (90|270)", program.window(id=1189)["label"]),
                 what="the spin's angle after the German word (%r)" % program.window(id=1189)["label"])
        display.key("Escape")
        wait_for(lambda: not program.window(id=110, shown=True), what="the dialog to close")
        program.exit_by_keys(display)
    print("ok")


if __name__ == "__main__":
    main()
