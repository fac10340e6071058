"""The main frame: menu 128 (labels with their key texts, ids, the three checked View
items), the keys that detach the menu and hide the bars, the size presets and the status
bar's size pane, and what the frame keeps for the next start: its rectangle and the dock
layout; a saved rectangle too small to use gives the default 792 x 546 view, centred.
The main bar paints its own border: highlight above and left, shadow below and right,
the button face inside."""
from lvgui import Display, Program, check, crop, wait_for

FILE = [("&New  panorama...\tCtrl+N", 33001), ("&Load panorama...\tCtrl+L", 33002),
        ("&Save panorama...\tCtrl+S", 33010), None, ("&Scanners and Cameras...\tCtrl+I", 43100), None,
        ("&Open project...\tCtrl+O", 33003), ("Save &project...\tCtrl+P", 33011), None,
        ("Print ...", 57607), ("Print Setup ...", 57606), ("Print Preview ...", 57609), None,
        ("Recent File", 57616), None, ("E&xit\tAlt+X", 57665)]
VIEW = [("Menu Bar\tCtrl+1", 4004), ("Main Toolbar\tCtrl+2", 4001), ("Status Bar\tCtrl+3", 4000), None,
        ("400*300\tAlt+1", 31001), ("640*480\tAlt+2", 31002), ("800*600\tAlt+3", 31003), None,
        ("&Fullscreen\tAlt+Enter", 4008)]
EDIT = [("Stitching\tSpace", 33019), ("Hotspot\tInsert", 33030), ("Preview\tF12", 33014), None,
        ("&Undo\tCtrl+Z", 32706), ("&Redo\tCtrl+Y", 32707)]
OPTIONS = [("&Panorama\tF9", 33018), ("&Screen\tF10", 40022)]
HELP = [("&Contents\tF1", 57671), ("&About...\tF2", 57664), None, ("Panorama &Info\tF3", 33017)]
MENU = [("&File", FILE), ("&View", VIEW), ("&Edit", EDIT), ("&Options", OPTIONS), ("&Help", HELP)]
CONFIG = "intro show = 0\nauto play mode = 0\n"


def frame_of(program):
    return wait_for(lambda: program.window(type="CMainWnd", shown=True), what="the main frame")


def shown(program, **match):
    window = program.window(**match)
    return bool(window and window["shown"])


def status_panes(program):
    return program.window(id=4000)["panes"]


def check_menu(program):
    menus = program.probe("menus")["menus"]
    check([m["title"] for m in menus] == [t for t, _ in MENU], "menu titles: %r" % [m["title"] for m in menus])
    for (title, expected), menu in zip(MENU, menus):
        # Separators have no label; the Language submenu may follow the View items.
        got = [(i["label"], i["id"]) if i["label"] else None for i in menu["items"]][:len(expected)]
        check(got == expected, "%s: %r" % (title, got))
    view = {i["id"]: i for i in menus[1]["items"]}
    check(all(view[i]["checked"] for i in (4004, 4001, 4000)), "the three View items are not checked")
    recent = {i["id"]: i for i in menus[0]["items"]}[57616]
    check(not recent["enabled"], "the empty recent-file place is not greyed")


def keys_hide_and_restore(program, display):
    frame = program.x_window(display, "^Lumivex$")[-1]
    display.xdotool("windowfocus", "--sync", frame)
    display.key("ctrl+1")
    wait_for(lambda: program.probe("menus")["menus"] == [], what="the menu to be detached")
    display.key("ctrl+1")
    wait_for(lambda: len(program.probe("menus")["menus"]) == 5, what="the menu to come back")
    for key, bar in (("ctrl+2", 4001), ("ctrl+3", 4000)):
        display.key(key)
        wait_for(lambda: not shown(program, id=bar), what="bar %d hidden by %s" % (bar, key))
        view = {i["id"]: i for i in program.probe("menus")["menus"][1]["items"]}
        check(not view[bar]["checked"], "View item %d still checked" % bar)
        display.key(key)
        wait_for(lambda: shown(program, id=bar), what="bar %d shown again" % bar)
    display.key("alt+3")
    wait_for(lambda: frame_of(program)["rect"][2:] == [800, 600], what="the frame at 800 x 600")
    wait_for(lambda: status_panes(program)[0] == " 800 x 600", what="pane 0 reading the size")


def check_main_bar_border(program, display):
    bar = crop(display.screenshot(program.path("main-bar.png")), program.window(id=4001)["rect"])
    pixels = bar.load()
    w, h = bar.size

    def colours(points):
        return {pixels[x, y] for x, y in points}
    # The corners, where the two lines meet, belong to neither side.
    top, left = colours((x, 0) for x in range(1, w - 1)), colours((0, y) for y in range(1, h - 1))
    bottom, right = colours((x, h - 1) for x in range(1, w - 1)), colours((w - 1, y) for y in range(1, h - 1))
    inside = colours([(x, 1) for x in range(1, w - 1)] + [(1, y) for y in range(1, h - 1)])
    check(len(top) == 1 and top == left, "the bar's top and left edges: %r, %r" % (top, left))
    check(len(bottom) == 1 and bottom == right, "the bar's bottom and right edges: %r, %r" % (bottom, right))
    check(len(inside) == 1 and len(top | bottom | inside) == 3,
          "the border inside the frame: %r (frame %r, %r)" % (inside, top, bottom))
    check(sum(next(iter(top))) > sum(next(iter(bottom))), "the highlight is darker than the shadow")


def main():
    with Display() as display, Program("main_frame", config=CONFIG) as program:
        program.start(display)
        frame_of(program)
        check_menu(program)
        check_main_bar_border(program, display)
        keys_hide_and_restore(program, display)
        program.probe("command 31002")  # 640 x 480 about the centre
        wait_for(lambda: frame_of(program)["rect"][2:] == [640, 480], what="the frame at 640 x 480")
        program.probe("command 4002")  # the play bar hidden: a dock layout of its own
        wait_for(lambda: not shown(program, id=4002), what="the play bar hidden")
        placed = frame_of(program)["rect"]
        program.exit_by_keys(display)
        profile = program.read_profile()
        check("[Bars]" in profile and "Play Toolbar" in profile, "no dock layout kept: " + profile)

        program.start(display)
        check(frame_of(program)["rect"] == placed, "not the same rectangle: %r, %r" % (frame_of(program)["rect"], placed))
        check(not shown(program, id=4002) and shown(program, id=4001), "the dock layout was not restored")
        program.exit_by_keys(display)

        program.set_profile('[Window]\n"Left"=dword:00000064\n"Top"=dword:00000064\n'
                            '"Right"=dword:0000012c\n"Bottom"=dword:0000012c\n')
        program.start(display)
        frame = frame_of(program)
        view = program.window(type="ViewWindow")
        check(view["rect"][2:] == [792, 546], "the default view is %r" % view["rect"])
        x, y, w, h = frame["rect"]
        check(abs((x + w // 2) - 640) <= 1 and abs((y + h // 2) - 512) <= 1, "not centred: %r" % frame["rect"])
        program.exit_by_keys(display)

    with Display(size="800x600x24") as display, Program("main_frame_small", config=CONFIG) as program:
        program.start(display)
        frame_of(program)
        program.probe("command 31004")
        # The rectangle (-1, -1, 800, 600): x, y, width and height (-1, -1, 801, 601).
        wait_for(lambda: frame_of(program)["rect"] == [-1, -1, 801, 601], what="the frame at (-1, -1) to (800, 600)")
        program.exit_by_keys(display)
        profile = program.read_profile()
        check('"Left"=dword:ffffffff' in profile and '"Right"=dword:00000320' in profile
              and '"Bottom"=dword:00000258' in profile, "the rectangle kept: " + profile)
    print("ok")


if __name__ == "__main__":
    main()
