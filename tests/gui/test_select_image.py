"""Select Image mode on a loaded ring: a click on the main bar's Select Image button
(33013) sends the command, and the module presses the button and shows " Select Image";
a drag over the view moves the image under the pointer (pane 1 names the image moved
while the button is held, and the picture changes), after which the module goes back to
Select Camera; Ctrl+Z puts the image back (the picture as before)."""
import os
import re
import time

from lvgui import Display, Program, check, crop, mean_difference, wait_for, wait_for_settled_frames
from test_documents import exit_program
from test_status import start_on_ring, tool

CONFIG = "intro show = 0\nauto play mode = 0\n"
SELECT_CAMERA, SELECT_IMAGE = 33012, 33013


def centre(rect):
    x, y, w, h = rect
    return str(x + w // 2), str(y + h // 2)


def status(program):
    return program.window(id=4000)["panes"][1]


def check_select_image_drag(display, program, frame, images=6):
    """The session above on the frame's view (X window frame), a ring of images on screen."""
    view = program.window(type="ViewWindow", shown=True)
    shot = lambda name: crop(display.screenshot(os.path.join(program.dir, name + ".png")), view["rect"])
    display.xdotool("mousemove", "--sync", *centre(tool(program, SELECT_IMAGE)["rect"]))
    display.xdotool("click", "1")
    wait_for(lambda: tool(program, SELECT_IMAGE)["pressed"] and not tool(program, SELECT_CAMERA)["pressed"],
             what="the module to press Select Image")
    check(status(program) == " Select Image", "pane 1 reads %r in Select Image mode" % status(program))
    # The pointer over the middle of the view first: the image under it is the one moved.
    # (Not on the very pixel the drag starts from: xdotool's synchronous move to where the
    # pointer already is waits for a motion that never comes.)
    x, y, w, h = view["rect"]
    cx, cy = x + w // 2, y + h // 2
    display.xdotool("mousemove", "--sync", str(cx - 10), str(cy))
    time.sleep(0.2)
    wait_for_settled_frames(program)
    before = shot("before_move")
    display.xdotool("mousemove", "--sync", str(cx), str(cy))
    display.xdotool("mousedown", "1")
    time.sleep(0.1)
    display.xdotool("mousemove", "--sync", str(cx + 40), str(cy))
    # While the button is held the module moves its current image and says which.
    moving = wait_for(lambda: re.match(r"Image (\d+)  : angle ", status(program)), what="the module to move an image")
    check(1 <= int(moving.group(1)) <= images, "pane 1 names image %s" % moving.group(1))
    display.xdotool("mouseup", "1")
    wait_for(lambda: tool(program, SELECT_CAMERA)["pressed"] and not tool(program, SELECT_IMAGE)["pressed"],
             what="Select Camera again after the drag")
    wait_for_settled_frames(program)
    moved = shot("moved")
    check(mean_difference(moved, before) > 3, "the drag in Select Image mode moved nothing (%.2f levels)"
          % mean_difference(moved, before))
    display.xdotool("windowfocus", "--sync", frame)
    display.key("ctrl+z")
    wait_for(lambda: mean_difference(shot("moved_back"), before) < 1, timeout=10,
             what="Ctrl+Z to put the image back (%.2f levels off)" % mean_difference(shot("moved_back"), before))


def main():
    with Display() as display, Program("select_image", config=CONFIG) as program:
        start_on_ring(display, program, 320, 240, seed=5)
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 2, what="frames of the ring")
        check(tool(program, SELECT_CAMERA)["pressed"], "Select Camera is not the mode after loading")
        check_select_image_drag(display, program, program.x_window(display, "^Lumivex$")[0])
        exit_program(program)
    print("ok")


if __name__ == "__main__":
    main()
