"""Play commands on a scene with a moving door: 205 starts the track, the frame slider
advances and the picture changes, 201-204 are disabled while it plays and 205 pressed;
205 again stops (200 pressed); the camera selector lists the scene's cameras, and
choosing the second one and then the first again shows what "lvtool view frame" draws
through each of them."""
import os
import subprocess
import sys
import time

from lvgui import BIN, Display, Program, check, crop, fail, mean_difference, wait_for, wait_for_settled_frames
from test_documents import exit_program

sys.path.insert(0, os.path.join(os.environ.get("LV_SOURCE_DIR", ""), "scene", "tests"))
from importer_scripts import Script, c, colour, f, i, s, t, vec, start, finish, node_records  # noqa: E402

CONFIG = "intro show = 0\nauto play mode = 0\n"


def door_mesh(sc):
    sc.msg("FACE", i(2), c(0), c(7), s(0), s(1), s(2), c(0), c(7), s(0), s(2), s(3))
    sc.msg("VERT", i(4), *(vec(-3, 0, -4) + vec(3, 0, -4) + vec(3, 0, 4) + vec(-3, 0, 4)))


def door_scene():
    """Two cameras looking along +y at a red, self-lit door that moves x 0..10 over frames
    0..10 of 20, the second from six times as far."""
    nodes = [
        ("Cam", "CAMERA", "", "Side", "", (0, 0, 0), [("TARGET", t("Aim")), ("FOV", f(60.0))]),
        ("Side", "CAMERA", "", "door", "", (0, -60, 0), [("TARGET", t("Aim")), ("FOV", f(60.0))]),
        ("door", "OBJECT", "", "Aim", "", (0, 10, 0),
         [("TMOV", s(2), s(0), *vec(0, 10, 0), s(10), *vec(10, 10, 0))]),
        ("Aim", "TARGET", "", "", "", (0, 100, 0), []),
    ]
    sc = Script()
    start(sc)
    sc.msg("INFO.TRACK", s(20))
    sc.msg("INFO.OBJECT", s(1))
    sc.msg("INFO.MATERIAL", s(1), t("Red"))
    sc.msg("ENVIRONMENT.AMBIENT", colour(255, 255, 255))
    sc.open("MATERIAL.Red")
    sc.msg("AMBIENT", colour(255, 0, 0))
    sc.msg("DIFFUSE", colour(255, 0, 0))
    sc.msg("SELF", c(255))
    sc.open("..")
    sc.msg("INFO.CAMERA", s(2), t("Cam"), t("Side"))
    sc.msg("INFO.NODE", s(len(nodes)), *[t(n[0]) for n in nodes])
    node_records(sc, nodes, door_mesh)
    finish(sc)
    return sc.text()


def tools(program, bar):
    return {tool["id"]: tool for tool in program.window(id=bar)["tools"]}


def shot(program, display, name):
    return crop(display.screenshot(program.path(name)), program.window(type="ViewWindow")["rect"])


def write_door(program, name="door.3d"):
    """The door scene as a ".3d" file in the program's folder; its path."""
    script = program.path("door.txt")
    with open(script, "w") as out:
        out.write(door_scene())
    door = program.path(name)
    run = subprocess.run([os.path.join(BIN, "lvtool"), "scene", "import", script, "--save", door, "--plain"],
                         capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, "lvtool scene import: " + run.stdout + run.stderr)
    return door


def tool_frame(program, scene, size, camera=None, ini=None):
    """The scene's first frame as "lvtool view frame" draws it, through the camera named,
    with the configuration file given."""
    out = program.path("tool-%s-%s.png" % (os.path.basename(scene), camera or "default"))
    command = [os.path.join(BIN, "lvtool"), "view", "frame", scene, out, "--size", "%dx%d" % size]
    if camera:
        script = program.path("camera-%s.txt" % camera)
        with open(script, "w") as f:
            f.write('DATA.CURRENT.CAMERA = "%s"\n' % camera)
        command += ["--script", script]
    if ini:
        command += ["--ini", ini]
    run = subprocess.run(command, capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, "lvtool view frame: " + run.stdout + run.stderr)
    from PIL import Image
    return Image.open(out).convert("RGB")


def choose_camera(program, display, key, index):
    x, y, w, h = program.window(id=120)["rect"]
    # No --sync: it waits for a motion that never comes when the pointer is there already.
    display.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
    display.xdotool("click", "1")
    time.sleep(0.5)
    display.key(key)
    display.key("Return")
    wait_for(lambda: program.window(id=120)["selection"] == index, what="camera %d chosen in the selector" % index)


def wait_for_picture(program, display, reference, what):
    """Waits until the view shows the reference (at most 2 grey levels apart)."""
    end = time.monotonic() + 10
    while True:
        difference = mean_difference(shot(program, display, "camera.png"), reference)
        if difference <= 2.0:
            return
        if time.monotonic() > end:
            fail("%s: the view stays %.2f levels from the tool's frame" % (what, difference))
        time.sleep(0.2)


def main():
    with Display() as display, Program("play", config=CONFIG) as program:
        door = write_door(program)
        program.set_profile('[Recent File List]\n"File1"="%s"\n' % door)
        program.start(display)
        wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")
        program.probe("command 57616")
        selector = wait_for(lambda: (lambda w: w if w and w["items"] == ["Cam", "Side"] else None)(
            program.window(id=120)), what="the cameras in the selector")
        check(selector["selection"] == 0, "the selector shows %r" % selector)
        wait_for_settled_frames(program)
        still = shot(program, display, "still.png")
        slider = program.window(id=32817)
        check(slider["range"] == [0, 20] and slider["value"] == 0, "the slider before play: %r" % slider)

        program.probe("command 205")
        wait_for(lambda: program.window(id=32817)["value"] > 2, what="the slider to advance")
        play, frame = tools(program, 4002), tools(program, 4003)
        check(play[205]["pressed"] and not play[200]["pressed"], "205 is not shown pressed while playing")
        check(not any(play[i]["enabled"] for i in (203, 204)) and not any(frame[i]["enabled"] for i in (201, 202)),
              "201-204 enabled while playing")
        check(mean_difference(shot(program, display, "playing.png"), still) > 0.5, "the door did not move")
        program.probe("command 205")
        wait_for(lambda: tools(program, 4002)[200]["pressed"], what="200 pressed once stopped")
        check(tools(program, 4003)[201]["enabled"], "201 still disabled after stopping")
        stopped = program.window(id=32817)["value"]
        time.sleep(0.5)
        check(program.window(id=32817)["value"] == stopped, "the slider moves after stopping")

        # Back at the first frame, each camera shows what the tool draws through it; the
        # drop-down list closes over the view, which must not keep the old picture around it.
        program.probe("command 203")
        wait_for(lambda: program.window(id=32817)["value"] == 0, what="the slider at the start")
        size = tuple(program.window(type="ViewWindow")["rect"][2:])
        through_side, through_cam = tool_frame(program, door, size, "Side"), tool_frame(program, door, size)
        check(mean_difference(through_side, through_cam) > 20, "the tool draws the same through both cameras")
        choose_camera(program, display, "Down", 1)
        wait_for_picture(program, display, through_side, "the picture through Side")
        choose_camera(program, display, "Up", 0)
        wait_for_picture(program, display, through_cam, "the picture through Cam again")
        exit_program(program)
    print("ok")


if __name__ == "__main__":
    main()
