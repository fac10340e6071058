"""The file prompt in the program's window: Ctrl+S over a loaded pair opens the image
dialog in save mode ("Save", "Panorama Files") offering the set's folder name; OK
writes the panorama folder under that name and remembers the path. The Options sheet's
Preview then renders the set with its page "preview.html" and leaves the sheet open."""
import os

from lvgui import Display, Program, image_dialog_file_box, check, click, make_pair, wait_for


def main():
    with Display() as display, Program("save_prompt") as program:
        folder = os.path.join(program.dir, "pair")
        pair = make_pair(folder)
        program.set_profile('[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n"Trace"=dword:00000001\n')
        program.start(display, pair)
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 1, what="a frame of the set")

        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("ctrl+s")
        dialog = wait_for(lambda: program.window(id=110, shown=True), what="dialog 110 in save mode")
        check(dialog["label"] == "Save", "the caption: %r" % dialog["label"])
        check(program.window(id=1195)["label"] == "Panorama Files", "the title: %r" % program.window(id=1195)["label"])
        box = wait_for(lambda: image_dialog_file_box(program), what="the file box")
        check(box.get("value") == "pair.qxr", "the offered name: %r" % box.get("value"))
        click(display, program.window(id=1, shown=True))
        wait_for(lambda: not program.window(id=110, shown=True), what="the dialog to close")
        written = os.path.join(folder, "pair.qxr")
        wait_for(lambda: os.path.exists(os.path.join(written, "main.xql")), what="the panorama folder written")
        wait_for(lambda: any(n.lower().endswith(".jpg") for n in os.listdir(written)), what="the panorama image in the folder")
        check('"Path.qxr"="%s"' % written in program.read_profile(), "the path remembered")

        display.key("F9")
        wait_for(lambda: program.window(label="Options", shown=True), what="the Options sheet")
        click(display, program.window(id=0x3021, shown=True))
        # The preview is rendered with its page in the program's private temporary
        # folder (under the test's own TMPDIR), and the page is what the desktop is asked
        # to open once the panorama folder's scene file is closed.
        page = os.path.join(program.temp_folder(), "preview.html")
        wait_for(lambda: any(l.endswith(":saveHTML " + page) for l in program.trace_lines()), what="the preview page")
        wait_for(lambda: program.opened(), what="the preview opened")
        check(program.opened() == [page], "opened: %r" % program.opened())
        check(os.path.isfile(page), "no page at " + page)
        check(not os.path.exists(os.path.join(program.dir, "preview.html")), "a page in the working folder")
        check(program.window(label="Options", shown=True) is not None, "Preview keeps the sheet open")
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("alt+x")
        check(program.wait(20) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
