"""A ".3d" document with a side ".ini" that defines two windows: opening it empties the
port definitions, reads the side file and loads the scene, so the view shows two
viewports, the left one through the camera "Cam", the right one through "Side", as
"lvtool view frame" draws the scene with that ".ini"; the next document without side
files shows one viewport again, and so does one whose ".cfg" (read after the ".ini")
defines no windows; the two viewports follow a smaller view."""
import os
import shutil

from lvgui import Display, Program, check, crop, fail, mean_difference, wait_for, wait_for_settled_frames
from test_documents import exit_program
from test_play import shot, tool_frame, write_door

CONFIG = "intro show = 0\nauto play mode = 0\n"
SIDE_INI = "window = 0 0 320 480 Cam\nwindow = 320 0 640 480 Side\n"


def same_picture(program, display, reference, name, what):
    view = shot(program, display, name)
    difference = mean_difference(view, reference)
    if difference > 2.0:
        kept = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "gui_document_ports")
        os.makedirs(kept, exist_ok=True)
        view.save(os.path.join(kept, name))
        reference.save(os.path.join(kept, "tool-" + name))
        fail("%s: the view is %.2f levels from the tool's frame (both in %s)" % (what, difference, kept))


def main():
    with Display() as display, Program("document_ports", config=CONFIG) as program:
        door = write_door(program)
        ini = program.path("door.ini")
        with open(ini, "w") as out:
            out.write(SIDE_INI)
        # The same scene three times: with the windows, without side files, and with the
        # windows in its ".ini" but a ".cfg" (read after it) that has none.
        plain, overridden = program.path("plain.3d"), program.path("overridden.3d")
        for copy in (plain, overridden):
            shutil.copy2(door, copy)
        shutil.copy2(ini, program.path("overridden.ini"))
        with open(program.path("overridden.cfg"), "w") as out:
            out.write("auto play mode = 0\n")

        # Only panoramas and projects open from the command line: the scenes are recent files.
        program.set_profile('[Recent File List]\n"File1"="%s"\n"File2"="%s"\n"File3"="%s"\n'
                            % (door, plain, overridden))
        program.start(display)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        size = tuple(program.window(type="ViewWindow")["rect"][2:])
        split, whole = tool_frame(program, door, size, ini=ini), tool_frame(program, plain, size)
        w, h = size
        left, right = crop(split, (0, 0, w // 2, h)), crop(split, (w // 2, 0, w - w // 2, h))
        check(mean_difference(left, right) > 20, "the tool draws both halves alike")
        check(mean_difference(split, whole) > 20, "the tool draws the same with and without the windows")

        # An opened entry moves to the top of the list: door.3d stays first, plain.3d
        # takes its place, overridden.3d stays third.
        cases = [(57616, "door.3d", split, "two viewports"),
                 (57617, "plain.3d", whole, "one viewport after the windows' document"),
                 (57618, "overridden.3d", whole, "one viewport: the .cfg empties the .ini's windows")]
        for command, name, reference, what in cases:
            frames = program.presents()
            program.probe("command %d" % command)
            wait_for(lambda: program.presents() > frames and program.window(id=120)["items"] == ["Cam", "Side"],
                     what="a frame of " + name)
            wait_for_settled_frames(program)
            same_picture(program, display, reference, name.replace(".3d", ".png"), what)

        # door.3d again (the list is overridden, plain, door now), then a smaller window:
        # both viewports follow the view's new size.
        frames = program.presents()
        program.probe("command 57618")
        wait_for(lambda: program.presents() > frames, what="a frame of door.3d again")
        program.probe("command 31002")
        wait_for(lambda: program.window(type="CMainWnd")["rect"][2:] == [640, 480], what="the frame at 640 x 480")
        wait_for_settled_frames(program)
        size = tuple(program.window(type="ViewWindow")["rect"][2:])
        same_picture(program, display, tool_frame(program, door, size, ini=ini), "smaller.png",
                     "two viewports in a smaller view")
        exit_program(program)
    print("ok")


if __name__ == "__main__":
    main()
