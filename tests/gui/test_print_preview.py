"""Print preview (57609) of the panorama the module composes from a loaded ring: the
preview window opens with the module's pages, and the program goes on to end normally.
A panorama 1000 rows high, whose preview the module composes smaller (512 rows) than
the image the pages are laid out for, shows its first page's bands in the preview.
Printing itself (GTK's dialog, to a PDF file) is test_print_pages.py's."""
import os
import subprocess
import time

from lvgui import Display, Program, check, crop, wait_for
from test_print_pages import COLOURS, make_panorama

SOURCE = os.environ.get("LV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def check_tall_panorama():
    with Display() as display, Program("print_preview_tall") as program:
        panorama = os.path.join(program.dir, "tall.jpg")
        make_panorama(panorama, 4000, 1000)
        program.start(display, panorama)
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 2, timeout=20, what="frames of the panorama")
        program.probe("command 57609")
        preview = wait_for(lambda: program.window(label="Print Preview", shown=True), timeout=30,
                           what="the print preview")
        shot_path = os.path.join(program.dir, "preview.png")

        def bands_shown():
            # The page drawn in the preview: the first slice's full colours (the upper half
            # begins red, yellow, green, cyan); a preview that failed shows a white page.
            shot = crop(display.screenshot(shot_path), preview["rect"])
            counts = [sum(1 for p in shot.getdata() if max(abs(a - b) for a, b in zip(p, c)) < 40) for c in COLOURS]
            return all(n > 500 for n in counts[:4]) and counts
        wait_for(bands_shown, timeout=20, step=0.3, what="the first page's bands in the preview")
        program.probe("command 57665")
        check(program.wait(15) == 0, "exit after the preview: " + program.stderr)


def main():
    with Display() as display, Program("print_preview") as program:
        ring = os.path.join(program.dir, "ring")
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tools/ringgen/ringgen.py"), "--count", "6",
                        "--width", "160", "--height", "120", "--seed", "3", ring], check=True, capture_output=True)
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n')
        program.start(display, os.path.join(ring, "IMG_0001#6.jpg"))
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 2, timeout=20, what="frames of the ring")
        program.probe("command 57609")
        preview = wait_for(lambda: program.window(label="Print Preview", shown=True), timeout=30,
                           what="the print preview")
        check(preview["rect"][2] > 100, "preview window too small: %s" % preview["rect"])
        def prepared():
            trace = open(program.path("trace_Lumivex.txt"), errors="replace").read()
            return "FilePrintPreview" in trace and "CView::OnPreparePrinting" in trace and "OnPrint" in trace
        wait_for(prepared, what="the preview to ask the module for its panorama")
        program.probe("command 57665")
        check(program.wait(15) == 0, "exit after the preview: " + program.stderr)
    check_tall_panorama()
    print("ok")


if __name__ == "__main__":
    main()
