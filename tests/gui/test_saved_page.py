"""The web page saved from the program's window, in headless Chromium: over a loaded pair
a hotspot is placed (Insert, a URL, OK, a click in the view); F9's Options then choose
"Save HTML" and the JavaScript viewer's page ("  JPEG JScript" in "Output Format"), and
OK keeps them; Ctrl+S's save prompt offers the set's name with the page format's
extension, and Save writes the panorama picture and its page under the name typed. Served from
127.0.0.1, the page loads without console errors and without asking another host, the
script viewer draws the panorama in its canvas, and the hotspot is there: its link with
the URL, its picture loaded and drawn where the viewer puts the hotspot."""
import os
import re
import sys
import time

from PIL import Image, ImageStat

from hotspots import insert, start_on_pair
from lvgui import Display, Program, check, image_dialog_file_box, wait_for, wait_for_settled_frames

sys.path.insert(0, os.path.join(os.environ.get("LV_SOURCE_DIR", ""), "data", "viewer", "tests"))
from browser import Browser, PageServer  # noqa: E402

URL = "http://127.0.0.1/next.html"


def centre(rect):
    return str(rect[0] + rect[2] // 2), str(rect[1] + rect[3] // 2)


def click(display, window):
    display.xdotool("mousemove", "--sync", *centre(window["rect"]))
    display.xdotool("click", "1")


def place_hotspot(display, program, view, frame):
    insert(program, display, frame)
    url = wait_for(lambda: program.window(id=1197, shown=True), what="the URL box")
    display.xdotool("windowfocus", "--sync", program.x_window(display, "^Hotspot 1$")[-1])
    click(display, url)
    display.xdotool("key", "ctrl+a")
    display.xdotool("type", URL)
    wait_for(lambda: program.window(id=1197)["value"] == URL, what="the URL to be typed")
    display.key("Return")
    wait_for(lambda: not program.window(id=184, shown=True), what="the hotspot dialog to close")
    x, y, w, h = view["rect"]
    display.press_move_release(x + w // 2, y + h // 2)
    wait_for_settled_frames(program)


def choose_script_page(display, program, frame):
    display.xdotool("windowfocus", "--sync", frame)
    display.key("F9")
    wait_for(lambda: program.window(label="Options", shown=True), what="the Options sheet after F9")
    display.xdotool("windowfocus", "--sync", program.x_window(display, "^Options$")[-1])
    save_html = program.window(id=1155, shown=True)
    check(save_html.get("checked") is False, "Save HTML starts on: %r" % save_html)
    click(display, save_html)
    wait_for(lambda: program.window(id=1155).get("checked"), what="Save HTML to be checked")
    formats = program.window(id=1194, shown=True)
    check(formats["items"][2].strip() == "JPEG JScript", "the output formats: %r" % formats["items"])
    # The wheel over the list takes its next item, as the user's wheel does.
    display.xdotool("mousemove", "--sync", *centre(formats["rect"]))
    for _ in range(2 - formats["selection"]):
        display.xdotool("click", "5")
        time.sleep(0.1)
    wait_for(lambda: program.window(id=1194)["selection"] == 2, what="the JavaScript viewer's page to be chosen")
    click(display, program.window(id=1, label="OK", shown=True))
    wait_for(lambda: not program.window(label="Options", shown=True), what="OK to close the sheet")
    stored = program.read_profile()
    check(re.search(r'"SaveFormat"=dword:0+2\b', stored) and re.search(r'"SaveHTML"=dword:0+1\b', stored),
          "OK did not keep the page format and Save HTML: %s" % stored)


def save_with_prompt(display, program, frame, folder):
    display.xdotool("windowfocus", "--sync", frame)
    display.key("ctrl+s")
    dialog = wait_for(lambda: program.window(id=110, shown=True), what="the save prompt after Ctrl+S")
    check(dialog["label"] == "Save", "the prompt's caption: %r" % dialog["label"])
    box = wait_for(lambda: image_dialog_file_box(program), what="the file box")
    # The offered name takes the page format's extension (a set named like a picture
    # gives no name of its own).
    check(box.get("value") == "Panorama.jpg", "the prompt offers %r for the script page" % box.get("value"))
    display.xdotool("windowfocus", "--sync", program.x_window(display, "^Save$")[-1])
    click(display, box)
    display.xdotool("key", "ctrl+a")
    name = os.path.join(folder, "web.jpg")
    display.xdotool("type", name)
    wait_for(lambda: (image_dialog_file_box(program) or {}).get("value") == name, what="the name typed")
    display.key("Return")
    page = os.path.join(folder, "web.html")
    wait_for(lambda: not program.window(id=110, shown=True) and os.path.exists(page) and
             os.path.exists(os.path.join(folder, "web.jpg")), timeout=30, what="web.html and web.jpg")
    time.sleep(0.3)  # the page's last lines
    with open(page, encoding="latin-1") as f:
        return f.read()


def check_in_browser(folder):
    # The pair is of one colour: so is the panorama picture, whatever its tone corrections.
    with Image.open(os.path.join(folder, "web.jpg")) as picture:
        colour = tuple(round(c) for c in ImageStat.Stat(picture.convert("RGB")).mean)
    server = PageServer(folder)
    browser = Browser()
    try:
        check(browser.navigate(server.url("web.html")), "the saved page did not load")
        state = "(() => { const v = window.QXRview && QXRview.viewers[0]; if (!v) return null;" \
                " return {loaded: v.loaded, failed: !!v.failed, w: v.width, h: v.height," \
                " links: v.links.map(l => ({url: l.url, picture: l.picture.complete && l.picture.naturalWidth > 0}))," \
                " boxes: v.linkBoxes().map(b => [b.x, b.y, b.w, b.h])}; })()"
        end = time.time() + 8
        viewer = browser.evaluate(state)
        while time.time() < end and not (viewer and viewer["loaded"] and all(l["picture"] for l in viewer["links"])):
            browser.pump(0.05)
            viewer = browser.evaluate(state)
        check(viewer is not None, "no script viewer on the saved page")
        check(viewer["loaded"] and not viewer["failed"], "the viewer did not load the panorama: %r" % viewer)
        check([l["url"] for l in viewer["links"]] == [URL], "the page's hotspots: %r" % viewer["links"])
        check(viewer["links"][0]["picture"], "the hotspot's picture did not load")
        canvas = "document.querySelector('canvas')"
        pixel = lambda x, y: tuple(browser.evaluate(
            "Array.from(%s.getContext('2d').getImageData(%d, %d, 1, 1).data)" % (canvas, x, y))[:3])
        # The panorama shows in the canvas, away from the hotspot.
        check(all(abs(a - b) <= 8 for a, b in zip(pixel(4, 4), colour)),
              "the canvas does not show the panorama (%s): %s" % (colour, pixel(4, 4)))
        # The hotspot shows on the panorama where the viewer puts it (one box in view at the
        # start: the click was in the middle of the view).
        boxes = [b for b in viewer["boxes"] if b[0] + b[2] > 0 and b[0] < viewer["w"]]
        check(boxes, "the hotspot is not in view: %r" % viewer["boxes"])
        x, y, w, h = boxes[0]
        inside = pixel(int(x + w / 2), int(y + h / 2))
        check(any(abs(a - b) > 40 for a, b in zip(inside, colour)),
              "no hotspot drawn in its box %r: %s" % (boxes[0], inside))
        browser.pump(0.3)
        check(not browser.errors(), "console errors: %s" % browser.errors())
        base = "http://127.0.0.1:%d/" % server.port
        others = [u for u in browser.requested() if not (u.startswith(base) or u.startswith(("data:", "blob:")))]
        check(not others, "the page asked another host for %s" % others)
    finally:
        browser.close()
        server.close()


def main():
    with Display() as display, Program("saved_page", config="auto play mode = 0\n") as program:
        view = start_on_pair(display, program, '"Trace"=dword:00000001\n"SaveHTML"=dword:00000000\n'
                             '"SaveFormat"=dword:00000000\n')
        frame = program.x_window(display, "^Lumivex$")[-1]
        place_hotspot(display, program, view, frame)
        choose_script_page(display, program, frame)
        html = save_with_prompt(display, program, frame, os.path.join(program.dir, "pair"))
        check("QXRview.js" in html and "setLink(" in html and URL in html,
              "the saved page is not the script viewer's with the hotspot:\n" + html)
        check_in_browser(os.path.join(program.dir, "pair"))
        program.exit_by_keys(display)
    print("ok")


if __name__ == "__main__":
    main()
