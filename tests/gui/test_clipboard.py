"""The scene on the clipboard: Copy (57634) offers "Vantor 3D data", a chunk file of the
shown scene (read back by xclip and loaded by lvtool: the same node tree as the file it
was opened from); "Lumivex /paste" takes a scene another
program serves ("lvtool scene copy A --serve") and shows it; plain text on the clipboard
keeps Paste from running; Cut then Paste brings the scene back."""
import os
import subprocess
import time

from lvgui import BIN, Display, Program, check, crop, mean_difference, wait_for, wait_for_settled_frames
from test_documents import exit_program
from test_view_scene import make_room

CONFIG = "intro show = 0\nauto play mode = 0\n"
FORMAT = "Vantor 3D data"


def xclip(display, *args, data=None):
    return subprocess.run(["xclip", "-selection", "clipboard", *args], env={**os.environ, "DISPLAY": display.name},
                          input=data, capture_output=True, timeout=10)


def view_shot(program, display, name):
    wait_for_settled_frames(program)
    view = program.window(type="ViewWindow")
    return crop(display.screenshot(program.path(name)), view["rect"])


def node_tree(path):
    """The node records of a chunk file as lvtool prints them (the shown scene's cameras and
    materials carry what the scene stream set on them)."""
    out = subprocess.run([os.path.join(BIN, "lvtool"), "scene", "load", path], capture_output=True, text=True,
                         timeout=60)
    check(out.returncode == 0, "lvtool scene load %s: %s" % (path, out.stderr))
    text = out.stdout
    check("tree:" in text and "materials:" in text, "no node tree in %s" % path)
    return text.split("tree:", 1)[1].split("materials:", 1)[0]


def pasted(program, count):
    return sum("End Pasting Base" in l for l in program.trace_lines()) >= count


def main():
    with Display() as display, Program("clipboard", config=CONFIG) as program:
        room = make_room(program)
        scene = program.path("room.3d")
        run = subprocess.run([os.path.join(BIN, "lvtool"), "scene", "convert", room, scene, "--plain"],
                             capture_output=True, text=True, timeout=60)
        check(run.returncode == 0, "lvtool scene convert: " + run.stdout + run.stderr)
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n')

        program.start(display, room)
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 2, what="frames of the scene")
        shown = view_shot(program, display, "shown.png")
        program.probe("command 57634")
        copied = wait_for(lambda: (lambda r: r.stdout if r.returncode == 0 and r.stdout else None)(
            xclip(display, "-t", FORMAT, "-o")), what="the scene on the clipboard")
        targets = xclip(display, "-t", "TARGETS", "-o").stdout.decode(errors="replace").split()
        check(FORMAT.split()[0] in targets, "the clipboard offers %r" % targets)
        with open(program.path("copied.3d"), "wb") as f:
            f.write(copied)
        check(node_tree(program.path("copied.3d")) == node_tree(scene), "the clipboard's scene has another node tree")

        program.probe("command 57635")  # cut: the scene leaves the view
        wait_for(lambda: mean_difference(view_shot(program, display, "cut.png"), shown) > 10, what="the view to empty")
        empty = view_shot(program, display, "cut.png")
        program.probe("command 57637")
        wait_for(lambda: pasted(program, 1), what="the paste")
        # The panorama module set up its own view of the scene it built; the pasted scene
        # is shown by the viewer alone, so it is only compared with the empty view.
        check(mean_difference(view_shot(program, display, "pasted.png"), empty) > 1, "nothing pasted into the view")

        # xclip in the foreground (-quiet) keeps offering the text until it is ended here.
        text = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet", "-i"], stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env={**os.environ, "DISPLAY": display.name})
        try:
            text.stdin.write(b"just some text")
            text.stdin.close()
            wait_for(lambda: xclip(display, "-o").stdout == b"just some text", what="the text on the clipboard")
            program.probe("command 57637")
            program.probe("ping")
            time.sleep(0.5)
            check(not pasted(program, 2), "pasted while the clipboard held text")
        finally:
            text.terminate()
            text.wait(5)
        exit_program(program)

        server = subprocess.Popen([os.path.join(BIN, "lvtool"), "scene", "copy", scene, "--serve", "10"],
                                  env={**os.environ, "DISPLAY": display.name}, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        try:
            check(server.stdout.readline().startswith("copied"), "lvtool scene copy did not copy")
            earlier = sum("End Pasting Base" in l for l in program.trace_lines())
            program.start(display, "/paste")
            wait_for(lambda: pasted(program, earlier + 1) and program.presents() >= 2, what="the served scene pasted")
            check(mean_difference(view_shot(program, display, "served.png"), empty) > 1, "the served scene is not shown")
            exit_program(program)
        finally:
            server.terminate()
            server.wait(10)
    print("ok")


if __name__ == "__main__":
    main()
