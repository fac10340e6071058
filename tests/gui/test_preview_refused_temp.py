"""The preview when the private temporary folder is refused: "Lumivex-<uid>" under
TMPDIR exists with its group and other bits set. The Options sheet's Preview writes into
a folder of the program's own beside it ("Lumivex-<uid>.XXXXXX", mode 0700), never into
the folder the program was started from, has the desktop open the page there, and the
folder is gone once the program has ended."""
import os
import stat

from lvgui import Display, Program, check, click, make_pair, wait_for


def main():
    with Display() as display, Program("preview_refused_temp") as program:
        folder = os.path.join(program.dir, "pair")
        pair = make_pair(folder)
        refused = program.temp_folder()
        os.mkdir(refused)
        os.chmod(refused, 0o755)
        program.set_profile('[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n')
        before = set(os.listdir(program.dir)) | {"stdout.txt", "stderr.txt", "opened.txt"}
        program.start(display, pair)
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 1, what="a frame of the set")

        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("F9")
        wait_for(lambda: program.window(label="Options", shown=True), what="the Options sheet")
        click(display, program.window(id=0x3021, shown=True))
        wait_for(lambda: program.opened(), what="the preview opened")
        page = program.opened()[0]
        own = os.path.dirname(page)
        check(os.path.basename(page) == "preview.html", "opened: %r" % program.opened())
        check(os.path.dirname(own) == program.tmp and os.path.basename(own).startswith(os.path.basename(refused) + "."),
              "the preview is not in a folder of the program's own beside the refused one: %s" % page)
        mode = os.lstat(own).st_mode
        check(stat.S_ISDIR(mode) and stat.S_IMODE(mode) == 0o700, "the folder's mode: %o" % mode)
        check(os.path.isfile(page), "no page at " + page)
        check(any(n.endswith(".qxr") for n in os.listdir(own)), "no panorama folder beside the page")
        check(os.listdir(refused) == [], "files in the refused folder: %s" % os.listdir(refused))
        added = set(os.listdir(program.dir)) - before
        check(not added, "files in the working folder: %s" % sorted(added))

        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("alt+x")
        check(program.wait(20) == 0, "Alt+X: " + program.stderr)
        check(not os.path.exists(own), "the program's own folder is left behind: " + own)
    print("ok")


if __name__ == "__main__":
    main()
