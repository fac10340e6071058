#!/usr/bin/python3
"""The script viewer QXRview.js in headless Chromium, on pages written by the engine's
own page writer and served from 127.0.0.1: the page of format 2 (with and without the
control panel), and of format 0 whose alternate content is the script viewer. Each page
loads without console errors and without asking anything of another host, draws the
panorama in a canvas of the page's size, turns on a drag (mouse, touch), on the arrow
keys and by itself, wraps across 360 degrees without a seam, stops at the ends of a
partial panorama, shows its loading progress, and follows a hotspot click (but never a
script address). The shown pixels are read back and traced to panorama columns.

Usage: browser_test.py <program folder> <viewer_page_writer>
"""
import os
import shutil
import subprocess
import sys
import time

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, PageServer  # noqa: E402
from panorama_fixture import check_continuous, column_of, make_panorama, ring_distance  # noqa: E402

PANO_W = 1600
VIEWER_FILES = ("QXRview.js", "panel.jpg", "slider.jpg", "hotspot.gif")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Page:
    """The viewer on the loaded page: canvas geometry and pixels."""

    def __init__(self, browser, index=0):
        self.b = browser
        self.canvas = "document.querySelectorAll('canvas')[%d]" % index
        box = self.b.evaluate("(() => { const c = %s; if (!c) return null; const r = c.getBoundingClientRect();"
                              " return [c.width, c.height, r.left, r.top]; })()" % self.canvas)
        self.present = box is not None
        self.w, self.h, self.left, self.top = box if box else (0, 0, 0, 0)

    def row(self, y):
        data = self.b.evaluate("Array.from(%s.getContext('2d').getImageData(0, %d, %d, 1).data)"
                               % (self.canvas, y, self.w))
        return [tuple(data[i:i + 3]) for i in range(0, len(data), 4)]

    def pixel(self, x, y):
        data = self.b.evaluate("Array.from(%s.getContext('2d').getImageData(%d, %d, 1, 1).data)"
                               % (self.canvas, x, y))
        return tuple(data[:3])

    def columns(self, y=10):
        return [column_of(p, PANO_W) for p in self.row(y)]

    def centre(self):
        return column_of(self.pixel(self.w // 2, 10), PANO_W)

    def at(self, x, y):
        """Page coordinates of a canvas point."""
        return self.left + x, self.top + y

    def wait_drawn(self, timeout=8):
        end = time.time() + timeout
        while time.time() < end:
            if self.centre() is not None:
                return True
            self.b.pump(0.05)
        return False


def near(value, expected, tolerance, message):
    check(value is not None and ring_distance(value, expected, PANO_W) <= tolerance,
          "%s: shows column %s, expected %.0f" % (message, None if value is None else round(value), expected))


def write_page(writer, folder, name, pano_height, *settings):
    make_panorama(os.path.join(folder, name + ".jpg"), PANO_W, pano_height)
    r = subprocess.run([writer, os.path.join(folder, name), "cw=%d" % PANO_W, "ch=%d" % pano_height] + list(settings),
                       capture_output=True, text=True, timeout=20)
    if r.returncode != 0:
        raise SystemExit("the page writer failed: " + r.stdout + r.stderr)
    with open(os.path.join(folder, name + ".html"), encoding="latin-1") as f:
        return f.read()


def wait_page(browser, timeout=6):
    """The viewer makes its canvas from its own script, which may run after the load event
    on a busy machine: look again for a while before calling the canvas missing."""
    end = time.time() + timeout
    page = Page(browser)
    while not page.present and time.time() < end:
        browser.pump(0.05)
        page = Page(browser)
    return page


def clean_load(browser, server, name, label):
    check(browser.navigate(server.url(name + ".html")), label + ": the page did not load")
    page = wait_page(browser)
    if not check(page.present, label + ": no canvas on the page"):
        return None
    check(page.wait_drawn(), label + ": the panorama was not drawn")
    return page


def check_quiet(browser, server, label):
    browser.pump(0.2)
    for e in browser.errors():
        failures.append("%s: %s" % (label, e))
    base = "http://127.0.0.1:%d/" % server.port
    for url in browser.requested():
        check(url.startswith(base) or url.startswith("blob:") or url.startswith("data:"),
              "%s: asked another host for %s" % (label, url))


def script_page(browser, server, folder, writer):
    label = "format 2"
    html = write_page(writer, folder, "ring", 275, "format=2", "panel=0", "width=400", "height=250", "angle=360",
                      "pos=90", "link=500,0,60,60,target.html,,Next room", "link=300,0,60,60,javascript:alert(1)",
                      "link=250,-40,40,40,door.html,Door")
    check("setPos(-600,0,0)" in html and "'hotspot.gif'" in html and "'Door.jpg'" in html,
          label + ": the writer's page is not the one expected:\n" + html)
    Image.new("RGB", (64, 64), (230, 0, 230)).save(os.path.join(folder, "Door.jpg"))
    with open(os.path.join(folder, "target.html"), "w") as f:
        f.write("<html><body>next room</body></html>\n")
    page = clean_load(browser, server, "ring", label)
    if page is None:
        return
    check((page.w, page.h) == (400, 250), "%s: the canvas is %dx%d, not the page's 400x250" % (label, page.w, page.h))
    s = 250 / 275
    near(page.centre(), 400, 10, label + ": setPos does not centre the view a quarter round")
    # The marker of a hotspot without a picture at its centre (white dot in a yellow
    # ring), the picture of an image hotspot filling its area.
    mx, my = round(200 + 100 * s), 125
    dot, ring = page.pixel(mx, my), page.pixel(mx + 10, my)
    check(min(dot) > 200, "%s: no hotspot marker dot at the hotspot's centre: %s" % (label, dot))
    check(ring[0] > 200 and ring[1] > 170 and ring[2] < 90, "%s: no hotspot marker ring: %s" % (label, ring))
    door = page.pixel(round(200 - 150 * s), round(125 - 40 * s))
    check(door[0] > 190 and door[1] < 60 and door[2] > 190, "%s: the hotspot picture is not drawn: %s" % (label, door))
    browser.mouse("mouseMoved", *page.at(mx, my), 0)
    check(browser.evaluate(page.canvas + ".title") == "Next room", label + ": the hotspot's text is not shown")
    # A script address is never followed.
    browser.click(*page.at(round(200 - 100 * s), 125))
    if browser.wait_event("Page.javascriptDialogOpening", timeout=1.5) is not None:
        failures.append(label + ": a hotspot ran script")
        browser.call("Page.handleJavaScriptDialog", accept=True)
    check(browser.evaluate("location.pathname") == "/ring.html", label + ": a javascript: hotspot was followed")
    # Drags follow the pointer; the arrow keys step a twentieth of the view.
    browser.drag(*page.at(300, 200), -150)
    near(page.centre(), 400 + 150 / s, 10, label + ": a mouse drag of 150 pixels to the left")
    browser.key("ArrowRight", 39)
    near(page.centre(), 400 + 170 / s, 10, label + ": the right arrow key")
    browser.touch_drag(*page.at(100, 200), 120)
    near(page.centre(), 400 + 50 / s, 10, label + ": a touch drag of 120 pixels to the right")
    # Across the seam of the ring: continuous, no dark columns.
    for _ in range(3):
        browser.drag(*page.at(390, 200), -300)
    seam = page.columns()
    check(any(c is not None and c > PANO_W - 150 for c in seam) and any(c is not None and c < 150 for c in seam),
          label + ": the drag did not bring the seam into view")
    failures.extend(check_continuous(seam, PANO_W, 1 / s, label + " across the seam"))
    check_quiet(browser, server, label)
    # A click (a press without a drag) on a hotspot follows its link.
    page = clean_load(browser, server, "ring", label)
    if page is None:
        return
    browser.click(*page.at(mx, my))
    followed = browser.wait_event("Page.frameNavigated", lambda p: p["frame"]["url"].endswith("/target.html"), 5)
    check(followed is not None, label + ": a click on the hotspot did not follow its link")
    check("/target.html" in server.requests, label + ": the hotspot's page was not asked for")


def applet_page(browser, server, folder, writer):
    label = "format 0 with AlterFormat 3"
    html = write_page(writer, folder, "applet", 334, "format=0", "alter=3", "panel=1", "angle=360")
    check("<applet  width=504 height=304 code='QXRview.class'>" in html and
          "createPanorama(504,304,'applet.jpg')" in html, label + ": the writer's page is not the one expected")
    page = clean_load(browser, server, "applet", label)
    if page is None:
        return
    check((page.w, page.h) == (504, 304), "%s: the canvas is %dx%d, not the applet's 504x304" % (label, page.w, page.h))
    s = 304 / 334
    near(page.centre(), 252 / s, 10, label + ": the view does not start at the panorama's left edge")
    browser.drag(*page.at(100, 150), 100)
    near(page.centre(), 152 / s, 10, label + ": a drag of 100 pixels to the right")
    browser.drag(*page.at(100, 150), 200)
    near(page.centre(), -48 / s, 10, label + ": a drag back across the ring's start")
    failures.extend(check_continuous(page.columns(), PANO_W, 1 / s, label + " across the seam"))
    check_quiet(browser, server, label)


def panel_page(browser, server, folder, writer):
    label = "format 2 with the panel"
    html = write_page(writer, folder, "hall", 231, "format=2", "panel=1", "angle=180", "move=1", "vel=100",
                      "title=Garden")
    check("createPanorama('panel.jpg','slider.jpg','hall.jpg','Garden','partial')" in html and
          "setVel(1.000,0,0)" in html, label + ": the writer's page is not the one expected")
    page = clean_load(browser, server, "hall", label)
    if page is None:
        return
    check((page.w, page.h) == (380, 210), "%s: the view is %dx%d, not 380x210" % (label, page.w, page.h))
    s = 210 / 231
    root = browser.evaluate("(() => { const r = document.querySelector('.qxrview').getBoundingClientRect();"
                            " return [r.width, r.height, r.left, r.top]; })()")
    check(root[:2] == [504, 304], "%s: the panel is %sx%s, not 504x304" % (label, root[0], root[1]))
    check(browser.evaluate("document.querySelector('.qxrview-title').textContent") == "Garden",
          label + ": the title is not shown in the panel")
    check(browser.evaluate("document.querySelector('.qxrview-slider').complete && "
                           "document.querySelector('.qxrview-slider').naturalWidth") == 16,
          label + ": the slider picture is not shown")
    knob = lambda: browser.evaluate("parseFloat(document.querySelector('.qxrview-slider').style.left)")
    check(knob() == 304 - 16, "%s: setVel(1) does not put the knob at the slider's right end: %s" % (label, knob()))
    # The automatic turn: a view width a second.
    c0 = page.centre()
    browser.pump(0.5)
    c1 = page.centre()
    moved = ((c1 - c0) % PANO_W) if None not in (c0, c1) else 0
    check(80 < moved < 400, "%s: the automatic turn moved %.0f panorama pixels in half a second" % (label, moved))
    # The slider's left half turns the other way; taking hold of the view stops the turn.
    browser.click(root[2] + 100 + 20, root[3] + 262 + 12)
    c2 = page.centre()
    browser.pump(0.4)
    c3 = page.centre()
    back = ((c2 - c3) % PANO_W) if None not in (c2, c3) else 0
    check(40 < back < 400, "%s: the slider's left half did not turn the view left (%.0f)" % (label, back))
    browser.mouse("mousePressed", *page.at(190, 100))
    browser.mouse("mouseReleased", *page.at(190, 100))
    c4 = page.centre()
    browser.pump(0.3)
    near(page.centre(), c4, 2, label + ": the view still turns after it was taken hold of")
    check(knob() == (304 - 16) / 2, "%s: the knob did not go back to the middle: %s" % (label, knob()))
    # The panel's right button steps like the arrow key.
    browser.click(root[2] + 418 + 12, root[3] + 262 + 12)
    near(page.centre(), c4 + 19 / s, 6, label + ": the panel's right button")
    # A partial panorama stops at its ends and shows no second copy.
    for _ in range(6):
        browser.drag(*page.at(20, 100), 350)
    near(page.columns()[0], 0, 6, label + ": the view does not stop at the panorama's left edge")
    for _ in range(6):
        browser.drag(*page.at(370, 100), -350)
    end = page.columns()
    near(end[-1], PANO_W, 6, label + ": the view does not stop at the panorama's right edge")
    failures.extend(check_continuous(end, PANO_W, 1 / s, label + " at its end"))
    check_quiet(browser, server, label)


def slow_page(browser, server, folder, writer):
    label = "a slowly loading panorama"
    write_page(writer, folder, "slow", 275, "format=2", "panel=0", "width=400", "height=250")
    browser.events.clear()
    browser.call("Page.navigate", url=server.url("slow.html"))
    page = None
    partial = False
    end = time.time() + 6
    while time.time() < end and not partial:
        browser.pump(0.05)
        if page is None or not page.present:
            page = Page(browser)
            continue
        bar = page.row(129)[100:302]
        lit = sum(1 for p in bar if min(p) > 150)
        partial = 10 < lit < 180
    check(partial, label + ": no partly filled progress bar while the panorama arrives")
    check(page is not None and page.wait_drawn(), label + ": the panorama was not drawn after loading")
    check_quiet(browser, server, label)


def local_file_page(browser, folder):
    """The preview opens the page from a file: the picture then loads without a web
    server (the browser keeps such pixels from scripts, so only the viewer's own state
    tells that it was drawn)."""
    label = "a page opened from a file"
    browser.events.clear()
    browser.call("Page.navigate", url="file://" + os.path.join(os.path.abspath(folder), "ring.html"))
    loaded = browser.evaluate("new Promise(done => { const end = Date.now() + 5000; (function wait() {"
                              " const v = window.QXRview && QXRview.viewers[0];"
                              " if (v && (v.loaded || v.failed) || Date.now() > end) done(!!(v && v.loaded));"
                              " else setTimeout(wait, 50); })(); })", awaiting=True)
    check(loaded, label + ": the panorama did not load")
    browser.pump(0.2)
    for e in browser.errors():
        failures.append("%s: %s" % (label, e))


def addresses_page(browser, server, folder):
    """The viewer itself keeps only web, mail and relative hotspot addresses, whatever a
    page hands it: script and data addresses in any spelling a browser would still run."""
    label = "hotspot addresses"
    make_panorama(os.path.join(folder, "addresses.jpg"), PANO_W, 275)
    cases = [("next.html", True), ("https://example.org/x", True), ("mailto:me@example.org", True),
             ("//example.org/y", True), ("javascript:alert(1)", False), (" JaVaScRiPt:alert(1)", False),
             ("java\\tscr\\nipt:alert(1)", False), ("\\u0001\\u001fjavascript:alert(1)", False),
             ("\\u2028javascript:alert(1)", False), ("\\u00a0javascript:alert(1)", False),
             ("\\ufeffjavascript:alert(1)", False), ("\\u0001\\u00a0javascript:x", True),
             ("vbscript:x", False), ("data:text/html,<b>x</b>", False)]
    calls = "".join("  <script>setLink(%d,0,40,40,'%s','hotspot.gif')</script>\n" % (100 + 60 * i, url)
                    for i, (url, _) in enumerate(cases))
    with open(os.path.join(folder, "addresses.html"), "w") as f:
        f.write("<html><head><script src='QXRview.js'></script></head><body>\n"
                "  <script>createPanorama(400,250,'addresses.jpg')</script>\n" + calls + "</body></html>\n")
    page = clean_load(browser, server, "addresses", label)
    if page is None:
        return
    kept = browser.evaluate("window.QXRview.viewers[0].links.map(l => l.url !== '')")
    check(kept == [ok for _, ok in cases], "%s: kept %s for %s" % (label, kept, [u for u, _ in cases]))
    check_quiet(browser, server, label)


def main():
    program, writer = sys.argv[1], sys.argv[2]
    folder = os.path.join(os.environ.get("LV_TEST_TMP", "/tmp"), "viewer_browser_test")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    # The page writer copies these beside the page from the program's folder; the test
    # puts the built ones there in any case.
    for f in VIEWER_FILES:
        if not os.path.exists(os.path.join(folder, f)):
            shutil.copy(os.path.join(program, f), folder)
    server = PageServer(folder, slow=("slow.jpg",))
    browser = Browser()
    try:
        for test in (script_page, applet_page, panel_page, slow_page):
            test(browser, server, folder, writer)
        for test in (addresses_page,):
            test(browser, server, folder)
        local_file_page(browser, folder)
    finally:
        browser.close()
        server.close()
    if failures:
        print("\n".join(failures))
        return 1
    print("script viewer: all pages checked in headless Chromium")
    return 0


if __name__ == "__main__":
    sys.exit(main())
