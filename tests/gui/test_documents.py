"""Documents: three panoramas opened one after another are listed in the File menu most
recent first after a restart, and kept as "Recent File List" File1-File3; a recent entry
opens its file (and moves up); a ".gif" opens as a bitmap button whose click sends 33001
to the panorama module; an entry whose file is gone leaves the list."""
import os
import re
import shutil

from PIL import Image

from lvgui import Display, Program, check, wait_for
from test_view_scene import make_room

CONFIG = "intro show = 0\nauto play mode = 0\n"


def frame_of(program):
    return wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")


def recent_items(program):
    items = program.probe("menus")["menus"][0]["items"]
    return [(i["id"], i["label"]) for i in items if 57616 <= i["id"] <= 57624]


def stored_recent(program):
    text = program.read_profile()
    section = text.split("[Recent File List]", 1)[1].split("\n[", 1)[0] if "[Recent File List]" in text else ""
    return dict(re.findall(r'"(File\d)"="([^"]*)"', section))


def exit_program(program):
    program.probe("command 57665")
    check(program.wait(10) == 0, "exit: " + program.stderr)


def main():
    with Display() as display, Program("documents", config=CONFIG) as program:
        room = make_room(program)
        names = []
        for name in ("a.qxr", "b.qxr", "c.qxr"):
            copy = program.path(name)
            shutil.copytree(room, copy)
            names.append(copy)
        for path in names:
            program.start(display, path)
            frame_of(program)
            wait_for(lambda: program.presents() >= 2, what="frames of " + path)
            program.exit_by_keys(display)
        check(stored_recent(program) == {"File1": names[2], "File2": names[1], "File3": names[0]},
              "the profile keeps %r" % stored_recent(program))

        program.start(display)
        frame_of(program)
        expected = [(57616 + i, "&%d %s" % (i + 1, p)) for i, p in enumerate(reversed(names))]
        check(recent_items(program) == expected, "the File menu lists %r" % recent_items(program))
        program.probe("command 57618")  # the third entry: a.qxr
        # The program writes the list value by value: the whole new list counts, not its
        # first value alone.
        moved = {"File1": names[0], "File2": names[2], "File3": names[1]}
        wait_for(lambda: stored_recent(program) == moved,
                 what="a.qxr to move up, the others after it")
        wait_for(lambda: recent_items(program)[0][1] == "&1 " + names[0], what="the menu to follow")
        program.exit_by_keys(display)

        picture = program.path("door.gif")
        Image.new("P", (64, 48), 3).save(picture)
        gone = program.path("gone.3d")
        program.set_profile('[Settings]\n"Trace"=dword:00000001\n[Recent File List]\n"File1"="%s"\n"File2"="%s"\n'
                            % (picture, gone))
        program.start(display)
        frame_of(program)
        program.probe("command 57617")  # gone.3d cannot be opened: it leaves the list
        # The scene loader says so in a box captioned like the frame.
        boxes = wait_for(lambda: display.windows_named("^Lumivex$")[1:], what="the loader's box")
        display.xdotool("windowfocus", "--sync", boxes[-1])
        display.key("Return")
        wait_for(lambda: "File2" not in stored_recent(program), what="the missing file to leave the list")
        program.probe("command 57616")
        view = wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 1, what="a frame of the picture")
        x, y, w, h = view["rect"]
        display.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
        display.xdotool("click", "1")
        wait_for(lambda: any("button 33001" in l for l in program.trace_lines()), what="33001 from the bitmap button")
        # The module answers the command with its image dialog.
        found = wait_for(lambda: display.windows_named("^Open$"), what="the module's image dialog")
        display.xdotool("windowfocus", "--sync", found[-1])
        display.key("Escape")
        program.exit_by_keys(display)
    print("ok")


if __name__ == "__main__":
    main()
