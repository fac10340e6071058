"""Print preview (57609) of the panorama the module composes from a loaded ring: the
preview window opens with the module's pages, and the program goes on to end normally.
Printing itself (GTK's dialog) is not run here."""
import os
import subprocess
import time

from lvgui import Display, Program, check, wait_for

SOURCE = os.environ.get("LV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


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
    print("ok")


if __name__ == "__main__":
    main()
