"""A panorama shown in the window: "Lumivex room.qxr" draws the batch job's output as
"lvtool view frame" draws it at the same size and camera (mean difference at most 2
levels), and the back-quote key turns on the overlay, whose text starts at (10, 10)."""
import os
import subprocess

from lvgui import BIN, Display, Program, check, crop, fail, mean_difference, wait_for, wait_for_settled_frames

SOURCE = os.environ.get("LV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def make_room(program):
    ring = os.path.join(program.dir, "ring")
    subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tools/ringgen/ringgen.py"), "--count", "12",
                    "--width", "320", "--height", "240", "--seed", "7", ring], check=True, capture_output=True)
    room = os.path.join(program.dir, "room.qxr")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LUMIVEX_PROFILE"] = os.path.join(program.dir, "batch-profile.ini")
    batch = subprocess.run([program.path("Lumivex"), "-o", room, os.path.join(ring, "IMG_0001#12.jpg")], env=env,
                           capture_output=True, text=True, timeout=60)
    check(batch.returncode == 0, "the batch job failed: " + batch.stderr)
    return room


def tool_frame(program, room, size):
    # The panorama module turns mip-maps off once it knows the main window; so does the tool.
    script = os.path.join(program.dir, "mipmap.txt")
    with open(script, "w") as f:
        f.write("RENDER.MIPMAP = 0\n")
    out = os.path.join(program.dir, "tool.png")
    run = subprocess.run([os.path.join(BIN, "lvtool"), "view", "frame", room, out, "--size", "%dx%d" % size,
                          "--script", script], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, "lvtool view frame failed: " + run.stdout + run.stderr)
    from PIL import Image
    return Image.open(out).convert("RGB")


def bright_pixels(image):
    return sum(1 for r, g, b in image.getdata() if r > 230 and g > 230 and b > 230)


def main():
    with Display() as display, Program("view_scene", config="auto play mode = 0\n") as program:  # a still scene: its frames settle
        room = make_room(program)
        program.start(display, room)
        view = wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        # The scene arrives through the FILE stream a few cycles after start-up; once it
        # is shown nothing changes, so no more frames come.
        wait_for(lambda: program.presents() >= 2, what="frames of the scene")
        wait_for_settled_frames(program)
        x, y, w, h = view["rect"]
        shot = crop(display.screenshot(os.path.join(program.dir, "window.png")), view["rect"])
        reference = tool_frame(program, room, (w, h))
        difference = mean_difference(shot, reference)
        if difference > 2.0:
            kept = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "gui_view_scene")
            os.makedirs(kept, exist_ok=True)
            shot.save(os.path.join(kept, "window.png"))
            reference.save(os.path.join(kept, "tool.png"))
            fail("the window differs from lvtool view frame by %.2f levels (both in %s)" % (difference, kept))
        corner = (x + 10, y + 10, 200, 14)
        before = bright_pixels(crop(shot, (10, 10, 200, 14)))
        frames = program.presents()
        windows = display.windows_named("^Lumivex$")
        display.xdotool("windowfocus", "--sync", windows[-1])
        display.key("grave")
        wait_for(lambda: program.presents() > frames, what="a frame after the key")
        after = bright_pixels(crop(display.screenshot(os.path.join(program.dir, "overlay.png")), corner))
        check(after > before + 20, "no overlay text at (10, 10): %d bright pixels, %d before" % (after, before))
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok (difference %.2f)" % difference)


if __name__ == "__main__":
    main()
