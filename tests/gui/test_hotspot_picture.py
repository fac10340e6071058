"""Hotspots in the picture: a project whose links the panorama module takes over when the
file closes shows them in the view: a SOLID link straight ahead fills its area with its
colour (the colour's low byte is red), and an IMAGE link above it shows the program's
default spot picture, Hotspot/Spot12.tga."""
import os
import shutil
import subprocess

from PIL import Image

from lvgui import BIN, Display, Program, check, crop, wait_for, wait_for_settled_frames

GREEN = (0, 255, 0)
SPOT_YELLOW = (255, 220, 0)


def make_project(program):
    """The module's scene of a two-photograph set (as `lvtool pano scene` prints it),
    written as a project with two links by `lvtool xql save`."""
    pair = os.path.join(program.dir, "pair")
    os.mkdir(pair)
    for n in (1, 2):
        Image.new("RGB", (160, 120), (90, 120, 200)).save(os.path.join(pair, "p%d.jpg" % n))
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LUMIVEX_PROFILE"] = os.path.join(program.dir, "tool-profile.ini")
    scene = subprocess.run([os.path.join(BIN, "lvtool"), "pano", "scene", os.path.join(pair, "p1#2.jpg")],
                           cwd=program.dir, env=env, capture_output=True, text=True, timeout=60)
    check(scene.returncode == 0, "lvtool pano scene: " + scene.stderr)
    spot = program.path(os.path.join("Hotspot", "Spot12.tga"))
    links = [
        'LINK.Ahead.URL = "ahead.html", ""', "LINK.Ahead.TYPE = SOLID", "LINK.Ahead.COLOR = 0x0000FF00",
        "LINK.Ahead.AREA = 0.0, 0.0, 12.0, 12.0",
        'LINK.Above.URL = "above.html", ""', "LINK.Above.TYPE = IMAGE", 'LINK.Above.IMAGE = "%s"' % spot,
        "LINK.Above.AREA = 0.0, 14.0, 12.0, 12.0",
    ]
    lines = []
    for line in scene.stdout.splitlines():
        if not line.startswith(":DATA."):
            continue
        line = line[len(":DATA."):]
        if line.startswith("CFG = FINISH"):
            lines += links
        lines.append(line)
    check(lines and lines[-1].startswith("CFG = FINISH"), "the scene script ends its scene")
    script = os.path.join(program.dir, "project.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    project = os.path.join(program.dir, "hall.qxp")
    save = subprocess.run([os.path.join(BIN, "lvtool"), "xql", "save", script, project], capture_output=True,
                          text=True, timeout=60)
    check(save.returncode == 0, "lvtool xql save: " + save.stdout + save.stderr)
    return project


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def main():
    with Display() as display, Program("hotspot_picture", config="auto play mode = 0\n") as program:  # a still scene: its frames settle
        shutil.copytree(os.path.join(BIN, "Hotspot"), program.path("Hotspot"))
        program.set_profile('[Settings]\n"AutoStitch"=dword:00000000\n"AutoPreview"=dword:00000000\n')
        project = make_project(program)
        program.start(display, project)
        view = wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        wait_for(lambda: program.presents() >= 2, what="frames of the project")
        wait_for_settled_frames(program)
        shot = crop(display.screenshot(os.path.join(program.dir, "view.png")), view["rect"])
        w, h = shot.size
        green = [(x, y) for y in range(h) for x in range(w) if near(shot.getpixel((x, y)), GREEN)]
        yellow = [(x, y) for y in range(h) for x in range(w) if near(shot.getpixel((x, y)), SPOT_YELLOW)]
        check(near(shot.getpixel((w // 2, h // 2)), GREEN), "the solid link fills the view's centre: %r"
              % (shot.getpixel((w // 2, h // 2)),))
        check(len(green) > w * h // 100, "the solid link covers its area: %d pixels" % len(green))
        check(len(yellow) > 50, "the spot picture shows: %d yellow pixels" % len(yellow))
        spot_y = sum(y for _, y in yellow) / len(yellow)
        spot_x = sum(x for x, _ in yellow) / len(yellow)
        check(spot_y < h / 2 and abs(spot_x - w / 2) < w / 20, "the spot lies above the centre: (%d, %d) of %dx%d"
              % (spot_x, spot_y, w, h))
        display.xdotool("windowfocus", "--sync", program.x_window(display, "^Lumivex$")[-1])
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok (%d solid, %d spot pixels)" % (len(green), len(yellow)))


if __name__ == "__main__":
    main()
