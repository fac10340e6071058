"""The scene tree pane: with "split screen" and "debug screen" on, the nodes of the batch
job's room.qxr are listed below "NODE" with the picture of their kind; the start-up's
":MAIN.FILE.LOAD" is recorded as "MAIN" > "FILE" > "LOAD" and a mouse move over the view as
"MAIN" > "MOUSE" > "MOVE"; selecting "LOAD" with the
overlay on draws the message monitor (yellow text at y 30); a right click hides a node
(its picture takes the hidden mark, the selection stays); "Scene Options" (40020) with a new field of view and
OK changes the picture, Cancel changes nothing."""
import os

from lvgui import Display, Program, check, crop, mean_difference, wait_for, wait_for_settled_frames
from test_view_scene import make_room

# The batch job makes the scene without the pane (batch mode has no tree window); the
# program then starts with it.
PANE = "split screen = 1\nsplit width = 160\ndebug screen = 1\n"


def tree_window(program):
    for w in program.windows():
        if "tree" in w and w["shown"]:
            return w
    return None


def item(tree, label):
    for it in tree["tree"]:
        if it["label"] == label:
            return it
    return None


def main_path(tree):
    """The items MAIN (top level), its FILE and that FILE's LOAD, None where missing."""
    found = [None, None, None]
    inside = False
    for it in tree["tree"]:
        if it["depth"] == 0:
            inside = it["label"] == "MAIN"
            if inside:
                found[0] = it
        elif inside and it["depth"] == 1:
            inside_file = it["label"] == "FILE"
            if inside_file:
                found[1] = it
        elif inside and it["depth"] == 2 and found[1] and not found[2] and it["label"] == "LOAD":
            found[2] = it
    return found


def visible(it):
    return it if it and it["rect"][2] > 0 else None


def centre(rect):
    return rect[0] + min(rect[2] // 2, 20), rect[1] + rect[3] // 2


def yellow_pixels(image):
    return sum(1 for r, g, b in image.getdata() if r > 200 and g > 200 and b < 80)


def settled_view(program, display, name):
    wait_for_settled_frames(program)
    view = program.window(type="ViewWindow")
    return crop(display.screenshot(os.path.join(program.dir, name)), view["rect"])


def click(display, rect, button=1):
    x, y = centre(rect)
    # (no --sync: it waits for a motion that never comes when the pointer is already there)
    display.xdotool("mousemove", str(x), str(y))
    display.xdotool("click", str(button))


def main():
    with Display() as display, Program("scene_tree", config="auto play mode = 0\n") as program:
        room = make_room(program)
        with open(program.path("Lumivex.ini")) as f:
            configuration = f.read()
        program.write("Lumivex.ini", PANE + configuration)
        program.start(display, room)
        wait_for(lambda: program.window(type="ViewWindow", shown=True), what="the view")
        def scene_listed():
            t = tree_window(program)
            return t if t and item(t, "LOAD") and t["tree"] and t["tree"][0]["label"] == "NODE" and \
                len(t["tree"]) > 1 and t["tree"][1]["depth"] == 1 else None
        tree = wait_for(scene_listed, what="the tree with the scene's nodes and the recorded paths")
        labels = [(it["label"], it["depth"]) for it in tree["tree"]]
        check(labels[0] == ("NODE", 0), "the first item is not NODE: %s" % labels)
        check(tree["tree"][0]["image"] == 7, "NODE's picture: %d" % tree["tree"][0]["image"])
        scene_items = [it for it in tree["tree"][1:] if it["depth"] >= 1 and it["label"] not in ("FILE", "LOAD")]
        check(scene_items and all(0 <= it["image"] < 16 for it in scene_items), "scene nodes: %s" % labels)
        check(all(main_path(tree)), "MAIN > FILE > LOAD is not recorded: %s" % labels)

        # A mouse move over the view is recorded as ":MAIN.MOUSE.MOVE".
        view = program.window(type="ViewWindow")
        vx, vy, vw, vh = view["rect"]
        for dx in (0, 40, 80):
            display.xdotool("mousemove", str(vx + vw // 2 + dx), str(vy + vh // 2))

        def mouse_move_recorded():
            inside = False
            mouse = False
            for it in tree_window(program)["tree"]:
                if it["depth"] == 0:
                    inside = it["label"] == "MAIN"
                elif inside and it["depth"] == 1:
                    mouse = it["label"] == "MOUSE"
                elif inside and mouse and it["depth"] == 2 and it["label"] == "MOVE":
                    return True
            return False
        wait_for(mouse_move_recorded, what="MAIN > MOUSE > MOVE among the recorded paths")

        # The overlay on, then the recorded LOAD selected: the monitor replaces the mode line.
        wait_for_settled_frames(program)
        windows = display.windows_named("^Lumivex$")
        display.xdotool("windowfocus", "--sync", windows[-1])
        display.key("grave")
        # MAIN and its FILE opened with the Right key, then LOAD selected.
        for level in (0, 1):
            it = wait_for(lambda: visible(main_path(tree_window(program))[level]), what="item %d on screen" % level)
            click(display, it["rect"])
            display.key("Right")
        load = wait_for(lambda: visible(main_path(tree_window(program))[2]), what="the LOAD item on screen")
        click(display, load["rect"])

        # The monitor is drawn again on every frame, so the frames never settle while it shows.
        def monitor_drawn():
            program.ensure_running("the monitor")
            view = program.window(type="ViewWindow")
            shot = crop(display.screenshot(os.path.join(program.dir, "monitor.png")), view["rect"])
            return yellow_pixels(crop(shot, (0, 28, shot.width, 16))) > 20
        wait_for(monitor_drawn, timeout=10, what="yellow monitor text at y 30")
        # NODE opened with the Right key shows the scene's nodes; selecting one ends the monitor.
        click(display, tree_window(program)["tree"][0]["rect"])
        display.key("Right")
        # A mesh (picture 3 or 4): hiding it shows in the picture.
        node = wait_for(lambda: next((it for it in tree_window(program)["tree"] if it["depth"] == 1 and visible(it)
                                      and it["image"] in (3, 4)), None), what="a mesh node on screen")
        click(display, node["rect"])
        wait_for(lambda: item(tree_window(program), node["label"])["selected"], what=node["label"] + " selected")

        # A right click on the first scene node hides it: its picture gains the hidden mark.
        node = item(tree_window(program), node["label"])
        click(display, node["rect"], button=3)
        hidden = wait_for(lambda: (lambda i: i if i and i["image"] == node["image"] + 8 else None)(
            item(tree_window(program), node["label"])), timeout=5,
            what="the hidden picture of %s (%s; now %s)" % (node["label"], node, item(tree_window(program), node["label"])))
        check(hidden["selected"], "the right click moved the selection")
        click(display, node["rect"], button=3)  # shown again
        wait_for(lambda: item(tree_window(program), node["label"])["image"] == node["image"], what="shown again")

        # Scene Options: Cancel leaves the picture, OK with a field of view of 30 changes it.
        before = settled_view(program, display, "before-options.png")
        for ok in (False, True):
            program.probe("command 40020")
            fov = wait_for(lambda: program.window(id=1114, shown=True), what="the Cameras page")
            click(display, fov["rect"])
            display.key("ctrl+a")
            display.xdotool("type", "30")
            button = program.window(id=1 if ok else 2, shown=True)
            click(display, button["rect"])
            wait_for(lambda: not program.window(id=1114, shown=True), what="the sheet to close")
            after = settled_view(program, display, "after-%s.png" % ("ok" if ok else "cancel"))
            difference = mean_difference(before, after)
            if ok:
                check(difference > 2.0, "OK with a new field of view left the picture (%.2f)" % difference)
            else:
                check(difference < 1.0, "Cancel changed the picture (%.2f)" % difference)
        display.xdotool("windowfocus", "--sync", windows[-1])
        display.key("alt+x")
        check(program.wait(10) == 0, "Alt+X: " + program.stderr)
    print("ok")


if __name__ == "__main__":
    main()
